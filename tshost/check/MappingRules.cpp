/*
 * Joins two sources into one row per mapping kind: the mapping layer's format gives the names to
 * look for, and the wording kept here gives the phrases for messages. The rows are built together
 * on the first call to `rulesOf` and then shared by reference, and `find` looks up an attribute
 * within one row. Each row lists its key attributes in the format's order and state last.
 */
#include "MappingRules.h"

#include "common/StringFunctions.h"

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {

// The comparison is exact, case included, and stops at the filled slots. The pointer leads into
// this object's own array, so it lasts no longer than the object.
const AttributeRule* MappingRules::find(std::u16string_view name) const {
    for (std::size_t i = 0; i < attributeCount; ++i) {
        if (attributes[i].name == name)
            return &attributes[i];
    }
    return nullptr;
}

namespace {

// These views must point at text that outlives the rules, as the literals in `rulesOf` do, because
// `makeRules` copies the views and not the text.
struct Wording {
    std::string_view none;
    std::string_view fileName;
    std::string_view zeroConsequence;
    std::string_view emptyTextKey;
    /// The terms of the key's fields, in their order.
    std::string_view keyTerms[2];
};

// The names come from the mapping layer's own facts, so the checker looks for exactly what the
// plug-in reads; what they mean to a user is the checker's own.
MappingRules makeRules(MappingKind kind, const Wording& wording) {
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
    MappingRules rules{kind,
                       format.suffix,
                       format.rootName,
                       Norvik::Text::toUtf8(Norvik::Text::fromWide(format.questionId)),
                       wording.none,
                       wording.fileName,
                       wording.zeroConsequence,
                       wording.emptyTextKey,
                       {},
                       0};
    for (std::size_t i = 0; i < format.keyCount; ++i) {
        const Norvik::Mapping::KeyField& key = format.keys[i];
        // A numeric key is a NumberKey whatever `cutsCode` says; that flag decides between the two
        // text roles.
        const AttributeRole role = key.number     ? AttributeRole::NumberKey
                                   : key.cutsCode ? AttributeRole::CodeKey
                                                  : AttributeRole::TextKey;
        rules.attributes[rules.attributeCount++] = {key.attribute, role, key.parameter,
                                                    wording.keyTerms[i]};
    }
    // State follows the keys, so with two keys its slot is 2, the last of the three.
    rules.attributes[rules.attributeCount++] = {format.stateAttribute, AttributeRole::State, u"",
                                                ""};
    return rules;
}

} // namespace

const MappingRules& rulesOf(MappingKind kind) {
    // In the order of MappingKind.
    static const MappingRules rules[] = {
        makeRules(MappingKind::Product,
                  {"no product class",
                   "product mapping file",
                   "logs a warning on every lookup that passes it",
                   "the entry is stored under the empty product class, which only an empty or "
                   "absent ProductClass matches",
                   {"product class"}}),
        makeRules(MappingKind::Event,
                  {"no event",
                   "event mapping file",
                   "logs a warning each time it is found",
                   "the entry is stored under the empty source id, which only an empty or absent "
                   "SourceId matches",
                   {"source id", "event id"}}),
        makeRules(MappingKind::Eec,
                  {"no extended error code",
                   "extended-error-code mapping file",
                   "logs a warning each time it is found",
                   "the entry is stored under the empty code, which only event data without a "
                   "code between EC= and a comma matches",
                   {"event id", "code"}}),
    };
    // The kind's numeric value is the row index, so a new kind needs its row at the matching
    // place.
    return rules[static_cast<std::size_t>(kind)];
}

} // namespace Tshost::Check
