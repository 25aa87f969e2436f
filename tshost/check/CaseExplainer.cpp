/*
 * Explains, for one set of case parameters, what the lookup in each mapping file gives and why:
 * the state and the entry behind it, or on a miss the near keys and the elements that seem meant
 * for the key. explainCase runs one task per mapping kind, and each builds an account of its file
 * and passes it to explainQuestion. That picks the kind's explainer from a table, which fills in
 * both the explanation and the asked key. The steps after it read both, so the explainer has to
 * come first: file problems, then either the entries that lost to the answer or the elements
 * connected with the miss. The account is read and not changed throughout, and reasons keep the
 * order in which they were found.
 */
#include "CaseExplainer.h"

#include "CheckText.h"
#include "MappingAccount.h"
#include "MappingCheck.h"
#include "MappingRules.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "mapping/ModelFiles.h"
#include "norvik/plugin/HostParameters.h"

#include <algorithm>
#include <future>
#include <iterator>

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

// Near keys beyond this many are not listed: they are meant as a hint, not a second table.
constexpr std::size_t kNearKeyLimit = 8;
// Nor are more elements that the account connects with a miss.
constexpr std::size_t kConnectionLimit = 8;

// The value the leaves hold for a parameter: the last one given.
std::optional<std::u16string> lastValue(const std::vector<CaseParameter>& parameters,
                                        std::u16string_view name) {
    // There is no early exit, so a later value overwrites an earlier one: A=1 followed by A=2
    // gives 2. An empty optional means that the name did not occur, which callers show differently
    // from a parameter given as "".
    std::optional<std::u16string> value;
    for (const CaseParameter& parameter : parameters) {
        if (parameter.name == name)
            value = parameter.value;
    }
    return value;
}

// `attribute` is a slot of the kind's rule table and must lie within it. The result is a string of
// its own, and a view of it passed straight to lastValue stays valid until that call returns.
std::u16string parameterName(const MappingRules& rules, std::size_t attribute) {
    return std::u16string(rules.attributes[attribute].parameter);
}

// A parameter that was not given and one given as "" both get the value ""; `given` alone tells
// them apart.
KeyPart textPart(const MappingRules& rules, std::size_t attribute,
                 const std::optional<std::u16string>& value) {
    KeyPart part;
    part.parameter = Norvik::Text::toUtf8(rules.attributes[attribute].parameter);
    part.given = value.has_value();
    part.value = Norvik::Text::toUtf8(value.value_or(u""));
    return part;
}

// The caller converts the number, so that the part shows the very number that the look-up used,
// while `value` keeps the text it was read from.
KeyPart numberPart(const MappingRules& rules, std::size_t attribute,
                   const std::optional<std::u16string>& value, std::int32_t number) {
    KeyPart part = textPart(rules, attribute, value);
    part.number = number;
    return part;
}

// The form in which near keys are compared: both sides must go through it. " Spooler " and
// "SPOOLER" come out equal, though an exact look-up holds them apart.
std::u16string nearForm(std::u16string_view text) {
    return foldLetterCase(Norvik::Text::trimWhiteSpace(text));
}

// How `entry` differs from `given` when their near forms are equal and they are not.
std::string howDiffers(MappingKind kind, std::u16string_view entry, std::u16string_view given) {
    // Trimmed but not folded, so equality here leaves white space as the one possible difference.
    // The tests run from the narrowest difference to the widest, and the last return takes what
    // none of them matched.
    const bool sameTrimmed =
        Norvik::Text::trimWhiteSpace(entry) == Norvik::Text::trimWhiteSpace(given);
    if (sameTrimmed)
        return "differs only in surrounding white space";
    // Compares the untrimmed texts, so that white space has to agree as well: "Spooler" and
    // "SPOOLER" stop here.
    if (entry.size() == given.size() && foldAsciiCase(entry) == foldAsciiCase(given))
        return "differs only in case";
    // Takes pairs such as "Ä" and "ä", which the ASCII folding above leaves unequal. For a product
    // this is the reason for the miss, so the text says more than it does for the other kinds.
    if (entry.size() == given.size())
        return kind == MappingKind::Product
                   ? "differs only in the case of non-ASCII letters, which the plug-in does not "
                     "fold: it ignores the case of ASCII letters only"
                   : "differs only in case";
    return "differs in case and surrounding white space";
}

// The key of a question as the scan writes an entry's: the text part and the number part.
struct AskedKey {
    // `text` is the product class, the source id or the cut code, depending on the kind. `number`
    // stays 0 for a product, whose key has no number.
    std::u16string text;
    std::int32_t number = 0;
};

// Whether the plug-in's look-up for `asked` would stop at an entry with `text`.
bool textMatches(MappingKind kind, std::u16string_view text, std::u16string_view asked) {
    // The product look-up ignores case and the other kinds compare code units exactly.
    // Explanations of misses and of losing entries both rest on this, so it has to agree with the
    // real look-ups.
    return kind == MappingKind::Product ? Norvik::Text::equalsNoCase(text, asked) : text == asked;
}

// The tables' entries share `filePosition` and `value` but not the shape of their keys, so the
// caller takes the key apart and passes text and number in that order.
template <class Entry>
EntryReference referenceTo(const MappingAccount& account, const Entry& entry,
                           std::u16string_view text, std::int32_t number) {
    EntryReference reference;
    reference.file = account.summary.file;
    reference.line = account.lineOf(entry.filePosition);
    reference.key = keyText(rulesOf(account.kind), text, number);
    reference.state = entry.value;
    return reference;
}

// The product walk itself, told what it passes.
class ExplainingVisitor final : public Norvik::Mapping::ProductWalk::Visitor {
public:
    // Holds references only, so the account and the explanation must outlive the walk. The results
    // are written into the explanation while the walk runs.
    ExplainingVisitor(const MappingAccount& account, QuestionExplanation& out)
        : account_(account), out_(out) {}

    // An entry that the walk goes past because it answers 0 is recorded in the order of the walk,
    // so a reader can see that it was met and did not end the search.
    void passedAnswerZero(const Norvik::Mapping::ProductMap::Entry& entry, std::size_t) override {
        out_.passedAnswerZero.push_back(referenceTo(account_, entry, entry.key, 0));
    }
    // Setting `answer` is what tells explainProduct, after the walk, that the key was found and no
    // near keys are needed.
    void matched(const Norvik::Mapping::ProductMap::Entry& entry, std::size_t) override {
        out_.answer = referenceTo(account_, entry, entry.key, 0);
    }

private:
    const MappingAccount& account_;
    QuestionExplanation& out_;
};

std::string attributeText(const KeptAttribute& attribute) {
    return Norvik::Text::toUtf8(attribute.name) + "=" + inQuotes(attribute.value);
}

// What an element that the reader does not take as meant would have given: for each key
// attribute, its value, or that of a misspelt attribute meant for it.
struct MeantKey {
    // A value counts only when its flag is set: an empty text or a 0 without the flag means that
    // the element does not say. `misspelt` points into the attribute list that was read, which
    // must outlive this object.
    std::u16string text;
    std::int32_t number = 0;
    bool hasText = false;
    bool hasNumber = false;
    const KeptAttribute* misspelt = nullptr; ///< the first misspelt attribute that stood in
};

// The product class, the source id and the code: the key attributes taken as text.
bool isTextRole(AttributeRole role) {
    return role == AttributeRole::TextKey || role == AttributeRole::CodeKey;
}

// Called with the attribute's own slot or with the slot of the name it resembles; a negative slot
// means there is none. The first value taken for a part stays, and an empty value counts as
// absent, so that another attribute can still supply the part.
void takeMeant(const MappingRules& rules, const KeptAttribute& attribute, int slot,
               MeantKey& meant) {
    if (slot < 0 || attribute.value.empty())
        return;
    const AttributeRule& rule = rules.attributes[slot];
    if (isTextRole(rule.role) && !meant.hasText) {
        meant.text = attribute.value;
        meant.hasText = true;
    } else if (rule.role == AttributeRole::NumberKey && !meant.hasNumber) {
        meant.number = Norvik::Text::toInteger(attribute.value);
        meant.hasNumber = true;
    } else {
        return;
    }
    // Reached only when the value was really taken, since the other paths have returned. A
    // negative own slot then means that the attribute got here by resemblance.
    if (attribute.slot < 0 && meant.misspelt == nullptr)
        meant.misspelt = &attribute;
}

MeantKey meantKeyOf(const MappingRules& rules, const std::vector<KeptAttribute>& attributes) {
    MeantKey meant;
    // Well-spelt attributes go first, wherever they stand in the tag. If a misspelt event id of 7
    // precedes event_id="99", this pass takes 99 and the next one finds the part filled, so 7 is
    // ignored and `misspelt` stays null.
    for (const KeptAttribute& attribute : attributes)
        takeMeant(rules, attribute, attribute.slot, meant);
    for (const KeptAttribute& attribute : attributes)
        takeMeant(rules, attribute, attribute.near, meant);
    return meant;
}

bool hasNumberKey(const MappingRules& rules) {
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        if (rules.attributes[i].role == AttributeRole::NumberKey)
            return true;
    }
    return false;
}

// The slot of the first attribute for which `wanted` holds, or -1.
template <class Wanted> int slotWhere(const MappingRules& rules, Wanted wanted) {
    // Slots are tried in rule order, so the first match is the one reported. Callers must test for
    // -1 before using the result as an index where a kind may lack the role.
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        if (wanted(rules.attributes[i].role))
            return static_cast<int>(i);
    }
    return -1;
}

// Whether `meant` is the asked key, a part that the element lacks standing for any value as
// long as one part it has agrees.
bool meantMatches(const MappingRules& rules, const MeantKey& meant, const AskedKey& asked) {
    // For the asked key SPOOLER/99, an element with just the source SPOOLER matches, and so does
    // one with just the number 99. SPOOLER/98 does not, as a part that is present and differs
    // rules the element out.
    const bool numbered = hasNumberKey(rules);
    const bool textAgrees = meant.hasText && textMatches(rules.kind, meant.text, asked.text);
    const bool numberAgrees = meant.hasNumber && meant.number == asked.number;
    if (!numbered)
        return textAgrees;
    // An element that gives neither part fails both halves, so a bare tag is not connected with
    // every question.
    return (textAgrees && (numberAgrees || !meant.hasNumber)) || (numberAgrees && !meant.hasText);
}

std::string lineText(const SourcePosition& position) {
    return "line " + std::to_string(position.line);
}

// The elements that the account knows were meant for the asked key and that the plug-in does
// not take as such: misplaced, misnamed, with a misspelt or missing key attribute.
void connectMiss(const MappingAccount& account, const AskedKey& asked,
                 std::vector<Reason>& reasons) {
    const MappingRules& rules = rulesOf(account.kind);
    // One count serves both loops, so the limit holds for their sum, and ignored elements take
    // their places before incomplete entries do.
    std::size_t connected = 0;
    for (const IgnoredElement& element : account.scan.ignored) {
        if (connected == kConnectionLimit)
            return;
        // No table entry exists for an ignored element, so its key is put together from the raw
        // attributes, misspelt ones included.
        const MeantKey meant = meantKeyOf(rules, element.attributes);
        if (!meantMatches(rules, meant, asked))
            continue;
        ++connected;
        const std::string at = lineText(element.position);
        const std::string name = Norvik::Text::toUtf8(element.name);
        const std::string context = Norvik::Text::toUtf8(element.context);
        // `context` depends on the case: it is the enclosing element's name for a nested entry and
        // the entity's name for one that came from an entity. A look-alike does not use it.
        switch (element.why) {
        case IgnoredWhy::Nested:
            reasons.push_back({"misplaced-entry",
                               "the entry at " + at + " has this key but sits inside <" + context +
                                   ">, not directly under the root: the plug-in ignores it",
                               element.position.line});
            break;
        case IgnoredWhy::FromEntity:
            reasons.push_back({"misplaced-entry",
                               "the entry at " + at + " has this key but comes from entity &" +
                                   context + ";: the plug-in ignores it",
                               element.position.line});
            break;
        case IgnoredWhy::LookAlike:
            reasons.push_back({"look-alike-element",
                               "element <" + name + "> at " + at +
                                   " has this key but is not an entry: the plug-in reads only "
                                   "elements named answer exactly",
                               element.position.line});
            break;
        }
    }
    // Every kind needs a text slot, because the shift below uses it unchecked. The number slot may
    // be -1, for a kind whose key is text alone, and is tested before each use as a shift.
    const int textSlot = slotWhere(rules, isTextRole);
    const int numberSlot =
        slotWhere(rules, [](AttributeRole role) { return role == AttributeRole::NumberKey; });
    for (const ScannedEntry& entry : account.scan.entries) {
        if (connected == kConnectionLimit)
            return;
        if (entry.empty == 0)
            continue; // its keys are as written: a near key, if anything
        // Bit i of `empty` stands for the attribute in slot i. With the text in slot 0 and the
        // number in slot 1, a value of 2 means that the text was given and the number was not.
        const bool textEmpty = (entry.empty & (1u << textSlot)) != 0;
        const bool numberEmpty = numberSlot >= 0 && (entry.empty & (1u << numberSlot)) != 0;
        MeantKey meant;
        if (!textEmpty) {
            meant.text = entry.text;
            meant.hasText = true;
        }
        if (numberSlot >= 0 && !numberEmpty) {
            meant.number = entry.number;
            meant.hasNumber = true;
        }
        // The parts that the entry does have are already in `meant`, and takeMeant does not
        // replace them, so a misspelt attribute can fill a gap but not contradict a value that was
        // read.
        for (const KeptAttribute& attribute : entry.unknown)
            takeMeant(rules, attribute, attribute.near, meant);
        if (!meantMatches(rules, meant, asked))
            continue;
        ++connected;
        const std::string at = lineText(entry.position);
        // A misspelling says more than a missing attribute, since it shows why the part is
        // missing, so it is reported instead of that and not besides it.
        if (meant.misspelt != nullptr) {
            const std::string meantName =
                Norvik::Text::toUtf8(rules.attributes[meant.misspelt->near].name);
            reasons.push_back({"misspelt-attribute",
                               "the entry at " + at + " has " + attributeText(*meant.misspelt) +
                                   ", not " + meantName + ": the plug-in ignores the attribute " +
                                   "and reads the entry as " +
                                   keyText(rulesOf(account.kind), entry.text, entry.number),
                               entry.position.line});
            continue;
        }
        // Had both parts been missing with nothing to stand in for them, meantMatches would have
        // failed above. So naming one attribute is enough, and the text is looked at first.
        const int missing = textEmpty ? textSlot : numberSlot;
        reasons.push_back({"key-missing",
                           "the entry at " + at + " has no " +
                               Norvik::Text::toUtf8(rules.attributes[missing].name) +
                               ": the plug-in reads it as " +
                               keyText(rulesOf(account.kind), entry.text, entry.number),
                           entry.position.line});
    }
}

// For a key that found its entry: the entries with the same key that can never answer it, and
// which entry wins over them and why.
void connectAnswer(const MappingAccount& account, const AskedKey& asked,
                   const EntryReference& answer, std::vector<Reason>& reasons) {
    // `standing` and `entries` run in parallel: the fate at index i is that of the entry at index
    // i, and `winner` is again an index into `entries`.
    const std::vector<ScannedEntry>& entries = account.scan.entries;
    std::size_t connected = 0;
    for (std::size_t i = 0; i < account.standing.size() && connected < kConnectionLimit; ++i) {
        const EntryStanding& standing = account.standing[i];
        const ScannedEntry& entry = entries[i];
        // Entries in the table have lost to nothing and are skipped before `winner` is read. The
        // text is compared as the look-up does it, so for a product a twin in other letters gets
        // through to the tests below.
        if (standing.fate == EntryFate::InTable ||
            !textMatches(account.kind, entry.text, asked.text) || entry.number != asked.number)
            continue;
        const ScannedEntry& winner = entries[static_cast<std::size_t>(standing.winner)];
        // With the winner at state 5 and this entry at 2, this reads "state 5, never 2". Equal
        // states are said to be so, which tells the reader that the loss changes nothing in the
        // answer.
        const std::string states = entry.state == standing.winnerState
                                       ? "the same state " + std::to_string(entry.state)
                                       : "state " + std::to_string(standing.winnerState) +
                                             ", never " + std::to_string(entry.state);
        if (standing.fate == EntryFate::Duplicate) {
            ++connected;
            reasons.push_back({"duplicate-dropped",
                               "the entry at " + lineText(entry.position) +
                                   " has the same key but is dropped: the entry at " +
                                   lineText(winner.position) +
                                   " comes first in the file and wins (" + states + ")",
                               entry.position.line});
        } else if (entry.text == asked.text && winner.position.line == answer.line) {
            // Limited to the spelling that was asked for and to the entry that gave the answer. If
            // "Spooler" is asked and the table has both "SPOOLER" and "Spooler", the first answers
            // and this explains why the exact match did not.
            ++connected;
            reasons.push_back(
                {"case-twin-wins",
                 shown(entry.text) + " at " + lineText(entry.position) +
                     " matches exactly but never answers: " + shown(winner.text) + " at " +
                     lineText(winner.position) +
                     " differs only in case and comes first in table order (by code units, "
                     "so capitals first), and the walk stops at the first class that equals "
                     "the one asked ignoring case (" +
                     states + ")",
                 entry.position.line});
        }
    }
}

void explainProduct(const MappingAccount& account, const std::vector<CaseParameter>& parameters,
                    QuestionExplanation& out, AskedKey& asked) {
    const MappingRules& rules = rulesOf(MappingKind::Product);
    const std::optional<std::u16string> given = lastValue(parameters, parameterName(rules, 0));
    // A class that was not given is looked up as "", so the walk runs in either case; the key part
    // added next keeps the difference visible.
    asked.text = given.value_or(u"");
    out.key.push_back(textPart(rules, 0, given));
    out.lookedUp = keyText(rules, asked.text, 0);
    ExplainingVisitor visitor(account, out);
    // The state comes from the walk's own result, with or without a match, so it does not depend
    // on what the visitor recorded.
    out.state = account.products.walk(asked.text, visitor).state;
    if (out.answer)
        return;
    // Near keys are gathered only on a miss, in table order, until the limit is reached.
    const std::u16string wanted = nearForm(asked.text);
    for (const auto& entry : account.products.table()) {
        if (out.nearKeys.size() < kNearKeyLimit && nearForm(entry.key) == wanted) {
            EntryReference near = referenceTo(account, entry, entry.key, 0);
            near.differs = howDiffers(MappingKind::Product, entry.key, asked.text);
            out.nearKeys.push_back(near);
        }
    }
}

void explainEvent(const MappingAccount& account, const std::vector<CaseParameter>& parameters,
                  QuestionExplanation& out, AskedKey& asked) {
    const MappingRules& rules = rulesOf(MappingKind::Event);
    const std::optional<std::u16string> source = lastValue(parameters, parameterName(rules, 0));
    const std::optional<std::u16string> idText = lastValue(parameters, parameterName(rules, 1));
    asked.text = source.value_or(u"");
    // An event id that was not given is converted from "" like any other text, so a number is
    // looked up in every case and is shown as such.
    asked.number = Norvik::Text::toInteger(idText.value_or(u""));
    out.key.push_back(textPart(rules, 0, source));
    out.key.push_back(numberPart(rules, 1, idText, asked.number));
    out.lookedUp = keyText(rules, asked.text, asked.number);
    // The key pair is (source id, event id), text first. On a miss `state` keeps its initial
    // value, and the search for near keys follows.
    if (const auto* entry = account.events.find({asked.text, asked.number})) {
        out.answer = referenceTo(account, *entry, entry->key.first, entry->key.second);
        out.state = entry->value;
        return;
    }
    const std::u16string wanted = nearForm(asked.text);
    for (const auto& entry : account.events) {
        if (out.nearKeys.size() >= kNearKeyLimit)
            break;
        // Asked for SPOOLER/99, the entry SPOOLER/98 is near by its source and "spooler"/99 by its
        // number, while "spooler"/98 differs in both and is passed over. The exact key cannot turn
        // up here, since the look-up has just failed to find it.
        std::string differs;
        if (entry.key.first == asked.text)
            differs = "same source id, event id " + std::to_string(entry.key.second);
        else if (entry.key.second == asked.number && nearForm(entry.key.first) == wanted)
            differs = "source id " + howDiffers(MappingKind::Event, entry.key.first, asked.text);
        else
            continue;
        EntryReference near = referenceTo(account, entry, entry.key.first, entry.key.second);
        near.differs = differs;
        out.nearKeys.push_back(near);
    }
}

void explainEec(const MappingAccount& account, const std::vector<CaseParameter>& parameters,
                QuestionExplanation& out, AskedKey& asked) {
    // The slots run the other way round from those of an event: the id is in slot 0 and the event
    // data in slot 1. The table's key pair is (number, code) as well, so `second` is passed before
    // `first` to referenceTo.
    const MappingRules& rules = rulesOf(MappingKind::Eec);
    const std::optional<std::u16string> idText = lastValue(parameters, parameterName(rules, 0));
    const std::optional<std::u16string> data = lastValue(parameters, parameterName(rules, 1));
    asked.number = Norvik::Text::toInteger(idText.value_or(u""));
    const std::u16string eventData = data.value_or(u"");
    // The leaf's own cut, which also tells why a code came out empty.
    const Norvik::Mapping::EecCut cut = Norvik::Mapping::cutEec(eventData);
    // `asked` outlives the local event data, so it takes a copy of the code.
    asked.text = std::u16string(cut.code);
    out.key.push_back(numberPart(rules, 0, idText, asked.number));
    // The part's value is the whole event data as given, and `code` holds what was cut from it,
    // with whether the marker and the comma were found.
    KeyPart codePart = textPart(rules, 1, data);
    codePart.code = CodeRead{Norvik::Text::toUtf8(cut.code), cut.marker, cut.comma};
    out.key.push_back(codePart);
    out.lookedUp = keyText(rules, asked.text, asked.number);

    // A code that the text after the marker would give if a comma followed it.
    std::optional<std::u16string> unterminated;
    // These reasons are added before the look-up and stay even if it succeeds, because an empty
    // code is still looked up and may have an entry of its own. At most one applies, and a code
    // ended by a comma adds none.
    if (!data) {
        out.reasons.push_back({"no-marker", "EventData is not given, so the code is empty"});
    } else if (!cut.marker) {
        out.reasons.push_back({"no-marker", "EventData holds no \"EC=\" marker, so the code is "
                                            "empty"});
    } else if (!cut.comma) {
        // "EC=12" has the marker but no comma, so the code looked up is empty while "12" is kept
        // here. An entry with the same id and the code "12" is then listed as a near key.
        unterminated = std::u16string(cut.afterMarker);
        out.reasons.push_back({"no-comma", "EventData holds \"EC=\" but no comma after the code, "
                                           "so the code is empty: the plug-in takes the code up "
                                           "to the next comma only (write \"EC=" +
                                               Norvik::Text::toUtf8(*unterminated) + ",\")"});
    }

    if (const auto* entry = account.eecs.find({asked.number, asked.text})) {
        out.answer = referenceTo(account, *entry, entry->key.second, entry->key.first);
        out.state = entry->value;
        return;
    }
    const std::u16string& code = asked.text;
    const std::u16string wanted = nearForm(code);
    for (const auto& entry : account.eecs) {
        if (out.nearKeys.size() >= kNearKeyLimit)
            break;
        // For id 7 and code "ab", the entry 8/"ab" is near by its code and 7/"AB" by its id and
        // folded code. An empty code is left out of both tests, as it would otherwise link every
        // entry whose code is empty or blank.
        std::string differs;
        if (unterminated && entry.key.first == asked.number && entry.key.second == *unterminated)
            differs = "the code that EventData gives with a comma after it";
        else if (!code.empty() && entry.key.second == code)
            differs = "same code, event id " + std::to_string(entry.key.first);
        else if (entry.key.first == asked.number && !code.empty() &&
                 nearForm(entry.key.second) == wanted)
            differs = "code " + howDiffers(MappingKind::Eec, entry.key.second, code);
        else
            continue;
        EntryReference near = referenceTo(account, entry, entry.key.second, entry.key.first);
        near.differs = differs;
        out.nearKeys.push_back(near);
    }
}

// What is wrong with the file as a whole, in the words of check's findings.
// The reasons that concern the file as a whole, and the parse lines with the parser's level of
// each; answers whether the plug-in got no document at all (the parser gave up, or cannot read
// the file's encoding here), which those reasons say.
bool addFileProblems(const MappingAccount& account, const AskedKey& asked,
                     std::vector<Reason>& reasons, std::vector<ParserMessage>& parseLines) {
    // Bytes read in another encoding than they were written in change only non-ASCII text, unless
    // they stop the parser: a key of ASCII alone reads alike either way.
    const bool asciiKey =
        std::all_of(asked.text.begin(), asked.text.end(), [](char16_t c) { return c < 0x80; });
    bool noDocument = false;
    for (const Finding& finding : account.findings) {
        // Parser messages are collected before the kind is looked at, so those that lead to no
        // reason below are still listed.
        if (finding.parserLevel != ParserLevel::None)
            parseLines.push_back({finding.file + ":" + std::to_string(finding.line) + ":" +
                                      std::to_string(finding.column),
                                  parserLevelName(finding.parserLevel), finding.message});
        const FindingKind kind = finding.kind;
        // Stays unset for findings about single entries, which are skipped. An encoding mismatch
        // that is no error is left out for the key SPOOLER but reported for "Gerät", whose bytes
        // may have been read as other letters.
        std::string kindName;
        if (kind == FindingKind::FileMissing || kind == FindingKind::MisnamedFile ||
            kind == FindingKind::FileUnreadable || kind == FindingKind::EncodingUnavailable)
            kindName = nameOf(kind);
        else if (kind == FindingKind::ContentStopsEarly || kind == FindingKind::ParserFailure)
            kindName = "file-cut-short";
        else if (kind == FindingKind::EncodingMismatch &&
                 (finding.severity == Severity::Error || !asciiKey))
            kindName = nameOf(kind);
        else
            continue;
        std::string where = finding.file;
        if (finding.line != 0)
            where += ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column);
        reasons.push_back({kindName, where + ": " + finding.message, finding.line});
        // Content that stops early shares its reason name with a parser failure but does not set
        // this flag, so a key that is missing from such a file is still reported as missing.
        noDocument = noDocument || kind == FindingKind::ParserFailure ||
                     kind == FindingKind::EncodingUnavailable;
    }
    return noDocument;
}

// How each kind's question is explained, in the order of the mapping kinds.
using Explainer = void (*)(const MappingAccount&, const std::vector<CaseParameter>&,
                           QuestionExplanation&, AskedKey&);
// Indexed by the numeric value of the mapping kind, so a change in the order of the kinds has to
// be made here too.
constexpr Explainer kExplainers[] = {explainProduct, explainEvent, explainEec};
// Catches a kind added without an explainer, but compares just the counts, so a wrong order would
// still compile.
static_assert(std::size(kExplainers) == std::size(Norvik::Mapping::kAllMappingKinds));

} // namespace

QuestionExplanation explainQuestion(const MappingAccount& account,
                                    const std::vector<CaseParameter>& parameters) {
    const MappingKind kind = account.kind;
    QuestionExplanation question;
    question.kind = kind;
    question.question = rulesOf(kind).question;
    question.file = account.summary.file;
    // The states are 0 plus one for each entry in the table: three entries give four states, 0 to
    // 3. The messages below use this count, and a value of 1 means an empty table.
    question.stateCount = static_cast<std::int64_t>(account.tableSize()) + 1;
    AskedKey asked;
    kExplainers[static_cast<std::size_t>(kind)](account, parameters, question, asked);
    // Runs whether or not the key was found, since a file that was cut short or misread can matter
    // to an answer too.
    const bool noDocument = addFileProblems(account, asked, question.reasons, question.parseLines);
    if (question.answer) {
        // The state is what the entry says and is reported unchanged; this reason adds that the
        // host cannot use it. With three entries, a state of 7 gets this note.
        if (account.stateOutOfRange(question.answer->state))
            question.reasons.push_back(
                {"state-out-of-range",
                 "the entry at line " + std::to_string(question.answer->line) + " answers state " +
                     std::to_string(question.answer->state) + ", which " + question.question +
                     " does not have (its states are 0 to " +
                     std::to_string(question.stateCount - 1) +
                     "): the host takes it for none of them",
                 question.answer->line});
        connectAnswer(account, asked, *question.answer, question.reasons);
    } else if (account.summary.status == FileStatus::Read && !noDocument) {
        // If the file was not read or gave no document, the file's own reasons explain the miss,
        // and saying that no entry has the key would mislead.
        question.reasons.push_back({"no-such-key", question.stateCount > 1
                                                       ? "no entry has the key " + question.lookedUp
                                                       : "the file holds no entries"});
        // Also done for an empty table: entries that are all nested or misnamed leave it empty,
        // and they are what the reader needs to hear of.
        connectMiss(account, asked, question.reasons);
    }
    return question;
}

// The results come in the order of the mapping kinds, whichever task ends first. `alongside` may
// be empty; otherwise it runs on the calling thread while the files are being parsed.
std::vector<QuestionExplanation> explainCase(const std::u16string& modelFile,
                                             const std::vector<CaseParameter>& parameters,
                                             const std::function<void()>& alongside) {
    // ModelNetFile given again among the parameters replaces the model, as it does in the plug-in.
    const std::u16string model =
        lastValue(parameters, Norvik::Parameters::kModelNetFile.utf16()).value_or(modelFile);
    const std::u16string baseName = Norvik::Mapping::modelBaseNameOf(model);
    // The files' parses are independent of each other and of the plug-in's (each keeps its own
    // memory budget and writes nothing), so each runs on a thread of its own meanwhile and a
    // command pays about the longest of them; each account goes on its thread once its question
    // is explained.
    std::vector<std::future<QuestionExplanation>> explained;
    // The tasks refer to `baseName` and `parameters`, so both must outlive them. Should something
    // throw before the results are fetched, the futures, declared later, are destroyed first, and
    // each waits for its task. The kind is captured by value because the loop variable changes.
    for (const MappingKind kind : Norvik::Mapping::kAllMappingKinds)
        explained.push_back(std::async(std::launch::async, [kind, &baseName, &parameters] {
            // The account is a temporary that ends with this statement, so an explanation must not
            // keep pointers or views into it.
            return explainQuestion(
                accountOf(kind, Norvik::Mapping::mappingFileNameFromBaseName(baseName, kind)),
                parameters);
        }));
    if (alongside)
        alongside();
    std::vector<QuestionExplanation> questions;
    // get() waits for its task and rethrows what the task threw, in which case no partial list is
    // returned.
    for (std::future<QuestionExplanation>& question : explained)
        questions.push_back(question.get());
    return questions;
}

} // namespace Tshost::Check
