/*
 * Turns a question id into its mapping file's path by comparing it exactly with each kind's
 * question and taking the first match.
 */
#include "QuestionFile.h"

#include "MappingCheck.h"
#include "MappingRules.h"
#include "common/StringFunctions.h"

std::string Tshost::Check::mappingFileOfQuestion(const std::u16string& modelFile,
                                                 const std::string& questionId) {
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        if (rulesOf(kind).question == questionId)
            return Norvik::Text::toUtf8(mappingFileOfModel(modelFile, kind));
    }
    return {};
}
