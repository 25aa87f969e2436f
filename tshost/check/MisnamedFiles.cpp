/*
 * Explains missing mapping files by looking through their folder for names that were probably
 * meant. The two entry points divide the cases: `misnamedModelMessage` speaks when none of a
 * model's files exists, `misnamedFileMessage` when the asked one is missing but a sibling is
 * there, so one absence is not told twice. Both sort what they find into lists from the strongest
 * likeness to the weakest and word just the first list that has names. An empty string means there
 * is nothing to tell, which includes a folder that cannot be opened.
 */
#include "MisnamedFiles.h"

#include "MappingCheck.h"
#include "MappingRules.h"
#include "common/StringFunctions.h"
#include "mapping/ModelFiles.h"
#include "support/NearName.h"
#include "support/SystemFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Tshost::Check {
namespace {

// Few enough names to read in one line; the rest are counted.
constexpr std::size_t kNamesShown = 4;

// Six names a to f give "'a', 'b', 'c', 'd' and 2 more". An empty list gives an empty string, so
// callers test for that first.
std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i)
        list += (i == 0 ? "'" : ", '") + names[i] + "'";
    if (names.size() > kNamesShown)
        list += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return list;
}

// Folds ASCII letters alone. The bytes of other characters in UTF-8 are all above 'z' and stay as
// they are, so the length never changes, and names that differ in the case of an accented letter
// do not fold to the same text.
std::string foldedUtf8(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

} // namespace

std::string misnamedModelMessage(const std::u16string& modelFile) {
    std::vector<std::string> expected;
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        const std::string file = Norvik::Text::toUtf8(mappingFileOfModel(modelFile, kind));
        std::error_code error;
        // One existing file ends the search, since the model name is then evidently right. The
        // error code keeps `exists` from throwing; a path that cannot be examined counts as
        // missing. Where the file system ignores case, a file in another case already counts as
        // existing here.
        if (std::filesystem::exists(Support::systemPath(file), error))
            return {};
        expected.push_back(std::filesystem::path(Support::systemPath(file)).filename().u8string());
    }
    const std::filesystem::path base =
        Support::systemPath(Norvik::Text::toUtf8(Norvik::Mapping::modelBaseNameOf(modelFile)));
    // Names are shown as the model was given: beside it, with its folder or without one.
    const std::filesystem::path shownFolder = base.parent_path();
    // The iterator needs a real folder, so an empty one becomes "."; `shownFolder` stays empty,
    // which keeps "./" out of the names in the message.
    const std::filesystem::path folder = shownFolder.empty() ? "." : shownFolder;
    std::vector<std::string> folded;
    for (const std::string& name : expected)
        folded.push_back(foldedUtf8(name));

    std::vector<std::string> caseTwins;
    std::vector<std::string> otherModels;
    std::error_code error;
    // A folder that cannot be opened sets `error` and the body never runs; an error while stepping
    // ends the loop and keeps the names met so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().u8string();
        const std::string foldedName = foldedUtf8(name);
        bool twin = false;
        for (const std::string& want : folded)
            twin = twin || foldedName == want;
        if (twin) {
            caseTwins.push_back((shownFolder / it->path().filename()).u8string());
            // A case twin may also end in a mapping suffix, and without this it would be listed as
            // another model's file too.
            continue;
        }
        for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
            const std::u16string_view suffix = Norvik::Mapping::mappingFormat(kind).suffix;
            const std::string suffix8 = Norvik::Text::toUtf8(std::u16string(suffix));
            // The size must exceed the suffix's, so a file named by the bare suffix, with no model
            // name before it, is passed over. The suffix is compared with its case, unlike the
            // whole names above.
            if (name.size() > suffix8.size() &&
                name.compare(name.size() - suffix8.size(), suffix8.size(), suffix8) == 0) {
                otherModels.push_back((shownFolder / it->path().filename()).u8string());
                break;
            }
        }
    }
    // Directory order is unspecified; sorting makes the message, and the choice of the names
    // shown, the same on each run.
    std::sort(caseTwins.begin(), caseTwins.end());
    std::sort(otherModels.begin(), otherModels.end());
    const std::string model = Norvik::Text::toUtf8(modelFile);
    if (!caseTwins.empty())
        return "none of the mapping files of '" + model + "' exists, but " + nameList(caseTwins) +
               (caseTwins.size() == 1 ? " differs" : " differ") +
               " from their names only in case: the plug-in opens the names it forms exactly, "
               "so every question answers only state 0";
    if (!otherModels.empty())
        return "none of the mapping files of '" + model + "' exists; its folder holds " +
               nameList(otherModels) +
               ", which belong to another model name: every question answers only state 0";
    return {};
}

std::string misnamedFileMessage(const std::u16string& fileName, Norvik::Mapping::MappingKind kind) {
    using Norvik::Mapping::kAllMappingKinds;
    using Norvik::Mapping::mappingFormat;
    const std::u16string& suffix = mappingFormat(kind).suffix;
    // The size test comes first because the subtraction after it would wrap around for a name
    // shorter than the suffix.
    if (fileName.size() < suffix.size() ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    // With the suffix "_products.xml", "pump_products.xml" leaves "pump", to which the loop below
    // adds each kind's suffix to find the siblings.
    const std::u16string base = fileName.substr(0, fileName.size() - suffix.size());
    // When none of the model's files is there, the model's own warning says it once.
    bool anyThere = false;
    for (const Norvik::Mapping::MappingKind other : kAllMappingKinds) {
        std::error_code error;
        anyThere = anyThere || std::filesystem::exists(
                                   Support::systemPath(base + mappingFormat(other).suffix), error);
    }
    std::error_code error;
    // The loop above counts the asked file as well, so `anyThere` may be true because of that file
    // alone; the second test then leaves with nothing to report.
    if (!anyThere || std::filesystem::exists(Support::systemPath(fileName), error))
        return {};
    const std::filesystem::path path = Support::systemPath(fileName);
    const std::filesystem::path shownFolder = path.parent_path();
    const std::filesystem::path folder = shownFolder.empty() ? "." : shownFolder;
    const std::string wanted = foldedUtf8(path.filename().u8string());
    const std::string suffix8 = foldedUtf8(Norvik::Text::toUtf8(suffix));

    std::vector<std::string> caseTwins;
    std::vector<std::string> nearNames;
    std::vector<std::string> strays;
    // All names are gathered before any is judged, because the test for strays asks about other
    // names in the same folder. Sorting them here also leaves the three lists below in order.
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().u8string());
    std::sort(names.begin(), names.end());
    const auto there = [&names](const std::string& folded) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return foldedUtf8(name) == folded; });
    };
    for (const std::string& name : names) {
        const std::string folded = foldedUtf8(name);
        const std::string shownName = (shownFolder / Support::systemPath(name)).u8string();
        if (folded == wanted) {
            // This test must precede the edit distance, as a twin is at distance 0 once folded and
            // would otherwise be called merely near.
            caseTwins.push_back(shownName);
        } else if (Support::editDistance(Norvik::Text::toUtf16(folded),
                                         Norvik::Text::toUtf16(wanted), 2) <= 2) {
            // The distance is taken over UTF-16, where an accented letter such as é is one unit
            // and not two bytes, so replacing it costs one edit.
            nearNames.push_back(shownName);
        } else if (folded.size() > suffix8.size() &&
                   folded.compare(folded.size() - suffix8.size(), suffix8.size(), suffix8) == 0) {
            // A table of this kind for a model that has no other table is one saved under
            // another model's name; beside a model of its own it is that model's.
            const std::string stem = folded.substr(0, folded.size() - suffix8.size());
            bool ownModel = false;
            for (const Norvik::Mapping::MappingKind other : kAllMappingKinds) {
                if (other != kind)
                    ownModel =
                        ownModel ||
                        there(stem + foldedUtf8(Norvik::Text::toUtf8(mappingFormat(other).suffix)));
            }
            if (!ownModel)
                strays.push_back(shownName);
        }
    }
    const std::string consequence = ": the plug-in opens the name it forms exactly, so " +
                                    std::string(rulesOf(kind).question) +
                                    " answers only state 0 for this model";
    // The return order is the order of likeness, so a twin hides near names and strays even when
    // they were found too.
    if (!caseTwins.empty())
        return nameList(caseTwins) + (caseTwins.size() == 1 ? " differs" : " differ") +
               " from its name only in case" + consequence;
    if (!nearNames.empty())
        return nameList(nearNames) + (nearNames.size() == 1 ? " is" : " are") + " nearly its name" +
               consequence;
    if (!strays.empty())
        return nameList(strays) + (strays.size() == 1 ? " holds" : " hold") +
               " this table for another model name, with no other mapping file of that name" +
               consequence;
    return {};
}

} // namespace Tshost::Check
