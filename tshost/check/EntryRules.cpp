/*
 * Turns what the scan meets in one mapping file into entries, ignored elements and worded
 * findings, appended to the ScanResult that the caller passes in. Nodes that count as entries go
 * through answer or answerWithoutAttributes; look-alikes and misplaced answers go through ignore,
 * and other children get a note. In answer the attributes are first sorted into the slots of the
 * rule table, then the slots are stored and checked in table order. The free helpers classify
 * numbers and build parts of messages. A finding about an entry carries that entry's index, which
 * is taken before the entry is appended.
 */
#include "EntryRules.h"

#include "CheckText.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "mapping/MappingFormat.h"
#include "support/NearName.h"

#include <algorithm>
#include <charconv>

using Norvik::Mapping::kAllMappingKinds;
using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

// Whether `text` is the canonical spelling of `number`: whether a number attribute reads as
// itself.
bool spells(std::u16string_view text, std::int32_t number) {
    // Twelve characters hold the longest result, "-2147483648", which has eleven; to_chars writes
    // no closing zero, so the end pointer marks the length. Leading zeros, a plus sign or white
    // space make the comparison fail: "007" does not spell 7.
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return std::equal(static_cast<const char*>(digits), end, text.begin(), text.end(),
                      [](char a, char16_t b) { return static_cast<char16_t>(a) == b; });
}

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

enum class NumberForm { Plain, NotPlain, OutOfRange };

// Plain: an optional minus and ASCII digits that fit 32 bits, which the plug-in reads as
// written. Anything else it reads by its own rules, and the author may not have meant that.
NumberForm numberForm(std::u16string_view text) {
    // i is the index of the first digit, after the minus if there is one. Empty text and a lone
    // "-" both leave i at the end, so they are not plain, and text[0] can be read further down.
    std::size_t i = text.empty() || text[0] != u'-' ? 0 : 1;
    if (i == text.size())
        return NumberForm::NotPlain;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!isAsciiDigit(text[k]))
            return NumberForm::NotPlain;
    }
    // Leading zeros would spoil the comparison by length, so they are skipped, but the last digit
    // stays: "-000" leaves "0", and "0002147483647" is still in range.
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    const std::u16string_view digits = text.substr(i);
    // The negative range reaches one further than the positive one, so "-2147483648" is plain
    // while "2147483648" is out of range.
    const std::u16string_view limit = text[0] == u'-' ? u"2147483648" : u"2147483647";
    // The digits are compared as text, so a number of any length can be judged without overflow.
    // With no leading zeros a longer text is a larger number, and at equal length the order of the
    // characters is the order of the values.
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return NumberForm::OutOfRange;
    return NumberForm::Plain;
}

// Both texts begin with a space because callers append them directly to the quoted value. Call it
// only for a form other than Plain, which would get the wording of NotPlain.
const char* numberFormProblem(NumberForm form) {
    return form == NumberForm::OutOfRange ? " is out of the 32-bit range"
                                          : " is not a plain decimal integer";
}

std::string attributeList(const MappingRules& rules) {
    std::string list;
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        // The separator goes before each name but the first, and the last one gets " and ": three
        // names read "a, b and c", two read "a and b".
        if (i > 0)
            list += i + 1 == rules.attributeCount ? " and " : ", ";
        list += Norvik::Text::toUtf8(rules.attributes[i].name);
    }
    return list;
}

// What the state number that the plug-in reads for `key` means, when it is no usable answer.
std::string stateMeaning(const MappingRules& rules, std::int32_t state, const std::string& key) {
    if (state == 0)
        return " for " + key + ", which is reserved for " + std::string(rules.none) + ", and " +
               std::string(rules.zeroConsequence);
    if (state < 0)
        return " for " + key + ", which is no state of " + std::string(rules.question);
    // A positive state adds nothing to the message here; whether it is too high for the question
    // depends on a count that this code does not have.
    return {};
}

// Completes the message of keyMissing after its colon. A number key falls back to event id 0,
// while for text and code keys the rule table supplies the wording.
std::string emptyKeyConsequence(const MappingRules& rules, const AttributeRule& rule) {
    if (rule.role == AttributeRole::NumberKey)
        return "the plug-in reads event id 0, which only an EventId that is 0, empty or not a "
               "number matches";
    return std::string(rules.emptyTextKey);
}

// Gives the clause that follows "the plug-in keeps it, so" in the white-space finding, and must
// therefore read on from there. It names the trimmed value, the one that the author probably
// expected to match.
std::string unmatchedBy(const AttributeRule& rule, std::u16string_view trimmed) {
    if (rule.role == AttributeRole::CodeKey)
        return "event data with EC=" + Norvik::Text::toUtf8(trimmed) + ", never finds it";
    return Norvik::Text::toUtf8(rule.parameter) + " " + shown(trimmed) + " never matches it";
}

// The attribute rule whose name `name` nearly is (a misspelling, another case), or -1.
int nearRule(const MappingRules& rules, std::u16string_view name) {
    // Only the given name is folded; the names in the rule table are compared as they stand, so
    // they must already be in folded form for a difference in case to cost no edits.
    const std::u16string folded = foldAsciiCase(name);
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        // The first rule within two edits wins, even if a later one is nearer, so the order of the
        // table decides between two close names.
        if (Support::editDistance(folded, rules.attributes[i].name, 2) <= 2)
            return static_cast<int>(i);
    }
    return -1;
}

// Where each kind of mapping file keeps its attribute names, for "belongs in" hints.
const MappingRules* otherFileWith(const MappingRules& rules, std::u16string_view name) {
    // The match is exact, unlike that of nearRule, and the file's own kind is passed over, so a
    // hint never sends the author back to the same file.
    for (const MappingKind kind : kAllMappingKinds) {
        const MappingRules& other = rulesOf(kind);
        if (other.kind != rules.kind && other.find(name) != nullptr)
            return &other;
    }
    return nullptr;
}

} // namespace

// All three members are references: the rules, the result and the format's entry name must outlive
// this object, and whatever is found appears in the caller's result at once.
EntryRules::EntryRules(const MappingRules& rules, ScanResult& result)
    : rules_(rules), result_(result),
      answerName_(Norvik::Mapping::mappingFormat(rules.kind).entryName) {}

void EntryRules::root(std::u16string_view name, const SourcePosition& at) {
    if (name == rules_.rootName)
        return;
    // The name is already known to differ from this file's own root name, so a match here is
    // another kind's root, which suggests that the files were swapped. Either finding leaves the
    // reading of the children unaffected.
    for (const MappingKind kind : kAllMappingKinds) {
        const MappingRules& other = rulesOf(kind);
        if (other.rootName == name) {
            add(at, FindingKind::RootName,
                "root element <" + Norvik::Text::toUtf8(name) + "> belongs to the " +
                    std::string(other.fileName) + ": the plug-in reads its answer " +
                    "children as entries of the " + std::string(rules_.fileName) + " all the same");
            return;
        }
    }
    add(at, FindingKind::RootName,
        "root element <" + Norvik::Text::toUtf8(name) + "> is not <" +
            Norvik::Text::toUtf8(rules_.rootName) +
            ">: the plug-in does not check the name and reads its answer children all the "
            "same");
}

// Copies the name and value into strings of their own, since a ScannedAttribute only holds views
// of text owned elsewhere. Both indices start at -1 for "none"; a known attribute then gets its
// slot, and an unknown one may get the slot of a similar name.
KeptAttribute EntryRules::keep(const ScannedAttribute& attribute) const {
    KeptAttribute kept{std::u16string(attribute.name), std::u16string(attribute.value),
                       attribute.position, -1, -1};
    // The slot is the distance from the start of the rule array, so find must return a pointer
    // into that same array. The second rule of the table gives slot 1.
    if (const AttributeRule* rule = rules_.find(attribute.name))
        kept.slot = static_cast<int>(rule - rules_.attributes);
    else
        kept.near = nearRule(rules_, attribute.name);
    return kept;
}

// Only records the element with copies of its attributes; the caller adds the finding. The context
// is the entity's or parent's name, or empty for a look-alike.
void EntryRules::ignore(const SourcePosition& at, std::u16string_view name, IgnoredWhy why,
                        std::u16string_view context,
                        const std::vector<ScannedAttribute>& attributes) {
    IgnoredElement& element = result_.ignored.emplace_back();
    element.position = at;
    element.name = std::u16string(name);
    element.why = why;
    element.context = std::u16string(context);
    for (const ScannedAttribute& attribute : attributes)
        element.attributes.push_back(keep(attribute));
}

void EntryRules::otherChild(std::u16string_view name, const SourcePosition& at,
                            const std::vector<ScannedAttribute>& attributes) {
    const std::u16string folded = foldAsciiCase(name);
    const std::size_t colon = name.rfind(u':');
    const char* how = nullptr;
    // The order of the tests decides the wording. "Answer" folds to the exact name and differs in
    // case. "x:answer" is itself two edits from "answer", so the prefix must be tested before the
    // spelling, or it would be called misspelt. The part after the last colon may be misspelt too
    // and still counts as a prefix case.
    if (folded == answerName_)
        how = "differs in case";
    else if (colon != std::u16string_view::npos &&
             Support::editDistance(foldAsciiCase(name.substr(colon + 1)), answerName_, 2) <= 2)
        how = "has a prefix";
    else if (Support::editDistance(folded, answerName_, 2) <= 2)
        how = "is misspelt";
    if (how == nullptr) {
        // Filled in by hand because add has no parameter for the severity, and this is the one
        // finding here that sets it to Note.
        ScanFinding& note = result_.findings.emplace_back();
        note.position = at;
        note.severity = Severity::Note;
        note.kind = FindingKind::IgnoredElement;
        note.message =
            "element <" + Norvik::Text::toUtf8(name) + "> is not an entry: the plug-in ignores it";
        return;
    }
    ignore(at, name, IgnoredWhy::LookAlike, {}, attributes);
    add(at, FindingKind::AnswerLookAlike,
        "element <" + Norvik::Text::toUtf8(name) +
            "> is not an entry: the plug-in reads only elements " +
            "named answer exactly, and this name " + how);
}

void EntryRules::answerFromEntity(const SourcePosition& at, std::u16string_view entity,
                                  const std::vector<ScannedAttribute>& attributes) {
    // Recorded as ignored and not as an entry, so it takes no index and the numbering of the real
    // entries stays as the plug-in's reader sees it.
    ignore(at, answerName_, IgnoredWhy::FromEntity, entity, attributes);
    add(at, FindingKind::NestedAnswer,
        "answer element comes from entity &" + Norvik::Text::toUtf8(entity) +
            ";: the plug-in's tree holds it under an entity reference, not directly under the "
            "root, and ignores it");
}

void EntryRules::answerInside(const SourcePosition& at, std::u16string_view parent,
                              const std::vector<ScannedAttribute>& attributes) {
    ignore(at, answerName_, IgnoredWhy::Nested, parent, attributes);
    add(at, FindingKind::NestedAnswer,
        "answer element inside <" + Norvik::Text::toUtf8(parent) +
            "> is not a direct child of the root: the plug-in ignores it");
}

void EntryRules::answerProcessingInstruction(const SourcePosition& at) {
    answerWithoutAttributes(at, "processing instruction <?answer?>");
}

void EntryRules::answerEntityReference(const SourcePosition& at) {
    answerWithoutAttributes(at, "entity reference &answer;");
}

void EntryRules::answer(const SourcePosition& at, const std::vector<ScannedAttribute>& attributes) {
    // Taken before the append, so it is the index of the new entry. The reference below is used
    // until the method ends, so nothing called from here may append another entry.
    const auto index = static_cast<std::int64_t>(result_.entries.size());
    ScannedEntry& entry = result_.entries.emplace_back();
    entry.position = at;

    // One place per rule, so a rule table may have at most three attributes. The values are views
    // that last only as long as the caller's attributes, and an attribute that is not given keeps
    // the tag's position for its finding.
    std::u16string_view values[3];
    bool given[3] = {false, false, false};
    SourcePosition positions[3] = {at, at, at};
    for (const ScannedAttribute& attribute : attributes) {
        const AttributeRule* rule = rules_.find(attribute.name);
        if (rule == nullptr) {
            unknownAttribute(attribute.name, attribute.position, index);
            entry.unknown.push_back(keep(attribute));
            continue;
        }
        const auto slot = static_cast<std::size_t>(rule - rules_.attributes);
        given[slot] = true;
        values[slot] = attribute.value;
        positions[slot] = attribute.position;
    }
    // Goes by the table and not by the order in the tag, so missing attributes are visited too.
    // The state's finding quotes the entry's key, so the table must list the key attributes before
    // the state, or the message would show a key not yet filled in.
    for (std::size_t slot = 0; slot < rules_.attributeCount; ++slot) {
        const AttributeRule& rule = rules_.attributes[slot];
        const SourcePosition& where = positions[slot];
        // Bit n marks slot n as empty, whether the attribute was missing or written as ""; only
        // given tells the two apart. With slots 0 and 2 empty the value is 1 | 4 = 5.
        if (values[slot].empty())
            entry.empty = static_cast<std::uint8_t>(entry.empty | 1u << slot);
        switch (rule.role) {
        case AttributeRole::TextKey:
        case AttributeRole::CodeKey:
            entry.text = std::u16string(values[slot]);
            checkTextKey(rule, values[slot], given[slot], where, index);
            break;
        case AttributeRole::NumberKey:
            // Must be stored before the check, which compares the written text with this number
            // and quotes it as what the plug-in reads.
            entry.number = Norvik::Text::toInteger(values[slot]);
            checkNumberKey(rule, values[slot], given[slot], entry, where, index);
            break;
        case AttributeRole::State:
            entry.state = Norvik::Text::toInteger(values[slot]);
            entry.statePosition = where;
            checkState(values[slot], given[slot], entry, where, index);
            break;
        }
    }
}

void EntryRules::answerWithoutAttributes(const SourcePosition& at, const std::string& what) {
    const auto index = static_cast<std::int64_t>(result_.entries.size());
    ScannedEntry& entry = result_.entries.emplace_back();
    entry.position = at;
    entry.statePosition = at;
    // Sets one bit for each slot, as if every attribute were missing: three attributes give 8 - 1
    // = 7. The single finding below then stands in for separate ones about each missing key and
    // the state.
    entry.empty = static_cast<std::uint8_t>((1u << rules_.attributeCount) - 1);
    add(at, FindingKind::AnswerNode,
        what + " is read as an entry without attributes: the plug-in stores it with " +
            "empty keys and state 0, which is reserved for " + std::string(rules_.none),
        index);
}

void EntryRules::unknownAttribute(std::u16string_view name, const SourcePosition& at,
                                  std::int64_t index) {
    std::string hint;
    // A near name in this file goes before an exact name in another one, so an attribute of
    // another kind that is within two edits of one of these gets the "did you mean" hint.
    if (const int near = nearRule(rules_, name); near >= 0)
        hint = " (did you mean " + Norvik::Text::toUtf8(rules_.attributes[near].name) + "?)";
    if (hint.empty()) {
        if (const MappingRules* other = otherFileWith(rules_, name))
            hint = " (" + Norvik::Text::toUtf8(name) + " belongs in the " +
                   std::string(other->fileName) + ")";
    }
    add(at, FindingKind::UnknownAttribute,
        "unknown attribute " + Norvik::Text::toUtf8(name) + ": ignored, the plug-in reads only " +
            attributeList(rules_) + hint,
        index);
}

void EntryRules::keyMissing(const AttributeRule& rule, bool given, const SourcePosition& at,
                            std::int64_t index) {
    add(at, FindingKind::KeyMissing,
        std::string(given ? "empty " : "missing ") + Norvik::Text::toUtf8(rule.name) + ": " +
            emptyKeyConsequence(rules_, rule),
        index);
}

void EntryRules::checkTextKey(const AttributeRule& rule, std::u16string_view value, bool given,
                              const SourcePosition& at, std::int64_t index) {
    // Spelt out only into a finding: most entries have none.
    const auto name = [&] { return Norvik::Text::toUtf8(rule.name); };
    if (value.empty()) {
        keyMissing(rule, given, at, index);
        return;
    }
    const std::u16string_view trimmed = Norvik::Text::trimWhiteSpace(value);
    if (trimmed.size() != value.size()) {
        // The pointer comparisons work because the trimmed text is a view into the value. For "
        // A1" the start differs and the end is the same, so the space is leading. A value of
        // nothing but white space counts as both, without relying on where the empty view points.
        const bool leading = trimmed.empty() || trimmed.data() != value.data();
        const bool trailing =
            trimmed.empty() || trimmed.data() + trimmed.size() != value.data() + value.size();
        const char* where = leading && trailing ? "leading and trailing"
                            : leading           ? "leading"
                                                : "trailing";
        add(at, FindingKind::KeyWhiteSpace,
            name() + " " + inQuotes(value) + " has " + where +
                " white space: the plug-in keeps it, so " + unmatchedBy(rule, trimmed),
            index);
    }
    // Whether the collector can cut this code out of any event data at all.
    if (rule.role == AttributeRole::CodeKey &&
        Norvik::Mapping::extractEec(u"EC=" + std::u16string(value) + u",") != value)
        add(at, FindingKind::EecComma,
            name() + " " + inQuotes(value) +
                " contains a comma: the code cut out of EventData ends at the first comma, "
                "so the plug-in never finds this entry",
            index);
}

void EntryRules::checkNumberKey(const AttributeRule& rule, std::u16string_view value, bool given,
                                ScannedEntry& entry, const SourcePosition& at, std::int64_t index) {
    const auto name = [&] { return Norvik::Text::toUtf8(rule.name); };
    if (value.empty()) {
        keyMissing(rule, given, at, index);
        return;
    }
    // A different test from the form below: "007" is plain and gets no finding, but does not spell
    // 7, so its written text is kept beside the number.
    if (!spells(value, entry.number))
        entry.numberText = std::u16string(value);
    const NumberForm form = numberForm(value);
    if (form != NumberForm::Plain)
        add(at, FindingKind::NumberFormat,
            name() + " " + inQuotes(value) + numberFormProblem(form) + ": the plug-in reads " +
                std::to_string(entry.number),
            index);
}

void EntryRules::checkState(std::u16string_view value, bool given, const ScannedEntry& entry,
                            const SourcePosition& at, std::int64_t index) {
    const std::int32_t state = entry.state;
    // Written only into a finding: most entries have none, and a million of them would pay.
    const auto key = [&] { return keyText(rules_, entry.text, entry.number); };
    if (value.empty()) {
        add(at, FindingKind::StateMissing,
            std::string(given ? "empty" : "missing") + " state: the plug-in reads 0" +
                stateMeaning(rules_, 0, key()),
            index, true);
        return;
    }
    // At most one finding comes out of this method. A state such as "abc" that reads as 0 is
    // reported for its form, with the meaning of 0 added, and does not reach the test for state 0;
    // "00" is plain and does.
    const NumberForm form = numberForm(value);
    if (form != NumberForm::Plain) {
        add(at, FindingKind::NumberFormat,
            "state " + inQuotes(value) + numberFormProblem(form) + ": the plug-in reads " +
                std::to_string(state) + stateMeaning(rules_, state, key()),
            index, true);
        return;
    }
    if (state == 0)
        add(at, FindingKind::StateZero,
            "state 0 is reserved for " + std::string(rules_.none) + ": the plug-in answers 0 for " +
                key() + " and " + std::string(rules_.zeroConsequence),
            index, true);
    // A negative state is no state of the question, as is one at or above its count: the
    // account reports both once it knows the count.
}

void EntryRules::add(const SourcePosition& at, FindingKind kind, std::string message,
                     std::int64_t entry, bool aboutState) {
    // The severity is left at the default of ScanFinding. An entry of -1 means that the finding
    // belongs to no entry, as for the root or an ignored element.
    ScanFinding& finding = result_.findings.emplace_back();
    finding.position = at;
    finding.kind = kind;
    finding.message = std::move(message);
    finding.entry = entry;
    finding.aboutState = aboutState;
}

} // namespace Tshost::Check
