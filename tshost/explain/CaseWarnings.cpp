/*
 * Builds the warning lines for a case as plain strings: one from a single EventData value, the
 * others from how the model's mapping files are found on disk. The two functions share no state
 * and can be called in any order. An empty result means that there is nothing to warn about;
 * printing is left to the caller.
 */
#include "CaseWarnings.h"

#include "check/MappingAccount.h"
#include "check/MappingCheck.h"
#include "check/MappingRules.h"
#include "check/MisnamedFiles.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "norvik/plugin/HostParameters.h"

namespace Tshost::Explain {

using Check::FileAccess;
using Check::FileStatus;

std::string eventDataWarning(const std::u16string& name, const std::u16string& value) {
    if (name != Norvik::Parameters::kEventData.utf16())
        return {};
    const Norvik::Mapping::EecCut cut = Norvik::Mapping::cutEec(value);
    // "EC=12" warns and suggests "EC=12,". "EC=12," has its comma and passes, and so does a value
    // that ends right after the marker, as there is no code to quote back.
    if (!cut.marker || cut.comma || cut.afterMarker.empty())
        return {};
    const std::string after = Norvik::Text::toUtf8(cut.afterMarker);
    return "warning: EventData holds \"EC=" + after +
           "\" with no comma after the code: the code is then empty (write \"EC=" + after + ",\")";
}

std::vector<std::string> modelFileWarnings(const std::u16string& modelFile) {
    std::vector<std::string> warnings;
    if (std::string misnamed = Check::misnamedModelMessage(modelFile); !misnamed.empty())
        warnings.push_back("warning: " + std::move(misnamed));
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        const std::u16string fileName = Check::mappingFileOfModel(modelFile, kind);
        // An absent file is an ordinary empty table; one that is there and cannot be read is
        // met as check meets it.
        const FileAccess access = Check::fileAccessOf(fileName);
        // A missing file is reported only when a look-alike is there. Missing and Unreadable
        // exclude each other, so each kind adds at most one line here.
        if (access.status == FileStatus::Missing) {
            if (std::string lookAlike = Check::misnamedFileMessage(fileName, kind);
                !lookAlike.empty())
                warnings.push_back("warning: no such file '" + Norvik::Text::toUtf8(fileName) +
                                   "', but " + std::move(lookAlike));
        }
        if (access.status == FileStatus::Unreadable)
            warnings.push_back("warning: cannot read '" + Norvik::Text::toUtf8(fileName) +
                               "': " + access.why + ": " + Check::rulesOf(kind).question +
                               " answers only state 0 for this model");
    }
    return warnings;
}

} // namespace Tshost::Explain
