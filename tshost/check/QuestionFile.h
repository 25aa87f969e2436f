#pragma once

#include <string>

namespace Tshost::Check {

/// The mapping file (UTF-8, as the plug-in names it) that answers the question `questionId` for
/// the model file `modelFile`; empty for a question no mapping file answers.
std::string mappingFileOfQuestion(const std::u16string& modelFile, const std::string& questionId);

} // namespace Tshost::Check
