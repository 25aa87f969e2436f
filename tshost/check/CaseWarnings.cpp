/*
 * Builds warnings about input that would otherwise quietly yield an empty code or state 0: event
 * data whose code lacks its comma, and mapping files that exist but cannot be read. Neither
 * function keeps state, and an empty result means there is nothing to report.
 */
#include "CaseWarnings.h"

#include "MappingCheck.h"
#include "MappingRules.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "norvik/plugin/HostParameters.h"
#include "support/ReadableFile.h"

#include <filesystem>
#include <system_error>

namespace Tshost::Check {

std::string eventDataWarning(const std::u16string& name, const std::u16string& value) {
    if (name != Norvik::Parameters::kEventData.utf16())
        return {};
    constexpr std::u16string_view kMarker = u"EC=";
    // The first marker counts, and a comma anywhere after it ends the code: "EC=12" warns,
    // "EC=12,x" does not.
    const std::size_t marker = value.find(kMarker);
    if (marker == std::u16string::npos ||
        value.find(u',', marker + kMarker.size()) != std::u16string::npos)
        return {};
    const std::u16string after = value.substr(marker + kMarker.size());
    // With nothing after the marker there is no code to suggest.
    if (after.empty() || !Norvik::Mapping::extractEec(value).empty())
        return {};
    return "warning: EventData holds \"EC=" + Norvik::Text::toUtf8(after) +
           "\" with no comma after the code: the code is then empty (write \"EC=" +
           Norvik::Text::toUtf8(after) + ",\")";
}

std::vector<std::string> unreadableMappingFiles(const std::u16string& modelFile) {
    std::vector<std::string> warnings;
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        const std::string file = Norvik::Text::toUtf8(mappingFileName(modelFile, kind));
        // Taking the error code keeps exists() from throwing; a failed query counts as absent.
        std::error_code error;
        if (!std::filesystem::exists(file, error))
            continue; // an absent file is an ordinary empty table
        if (const auto why = Support::whyUnreadable(file))
            warnings.push_back("warning: cannot read '" + file + "': " + *why + ": " +
                               rulesOf(kind).question + " answers only state 0 for this model");
    }
    return warnings;
}

} // namespace Tshost::Check
