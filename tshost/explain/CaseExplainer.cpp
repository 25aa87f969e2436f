#include "CaseExplainer.h"

#include "check/CheckText.h"
#include "check/MappingAccount.h"
#include "check/MappingCheck.h"
#include "check/MappingRules.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "mapping/MappingFormat.h"
#include "mapping/MappingKindTraits.h"
#include "norvik/plugin/HostParameters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Norvik::Mapping::MappingKind;

namespace Tshost::Explain {

// The account and its findings are check's; explain reads them.
using namespace Tshost::Check;

namespace {

// Near keys beyond this many are not listed: they are meant as a hint, not a second table.
constexpr std::size_t kNearKeyLimit = 8;
// Nor are more elements that the account connects with a miss.
constexpr std::size_t kConnectionLimit = 8;

// The value the leaves hold for a parameter: the last one given.
std::optional<std::u16string> lastValue(const std::vector<CaseParameter>& parameters,
                                        std::u16string_view name) {
    std::optional<std::u16string> value;
    for (const CaseParameter& parameter : parameters) {
        if (parameter.name == name)
            value = parameter.value;
    }
    return value;
}

KeyPart textPart(const MappingRules& rules, std::size_t attribute,
                 const std::optional<std::u16string>& value) {
    KeyPart part;
    part.parameter = Norvik::Text::toUtf8(rules.attributes[attribute].parameter);
    part.given = value.has_value();
    part.value = Norvik::Text::toUtf8(value.value_or(u""));
    return part;
}

std::u16string nearForm(std::u16string_view text) {
    return foldLetterCase(Norvik::Text::trimWhiteSpace(text));
}

// How `entry` differs from `given` when their near forms are equal and they are not, under the
// rule of `Traits`.
template <class Traits>
std::string howDiffers(std::u16string_view entry, std::u16string_view given) {
    const bool sameTrimmed =
        Norvik::Text::trimWhiteSpace(entry) == Norvik::Text::trimWhiteSpace(given);
    if (sameTrimmed)
        return "differs only in surrounding white space";
    if (entry.size() == given.size() && foldAsciiCase(entry) == foldAsciiCase(given))
        return "differs only in case";
    if (entry.size() == given.size())
        return Traits::kIgnoresAsciiCase
                   ? "differs only in the case of non-ASCII letters, which the plug-in does not "
                     "fold: it ignores the case of ASCII letters only"
                   : "differs only in case";
    return "differs in case and surrounding white space";
}

// The key of a question as the scan writes an entry's: the text part and the number part.
struct AskedKey {
    std::u16string text;
    std::int32_t number = 0;
};

// Whether the look-up of `Traits`' kind for `asked` would stop at an entry with `text`.
template <class Traits> bool textMatches(std::u16string_view text, std::u16string_view asked) {
    if constexpr (Traits::kIgnoresAsciiCase)
        return Norvik::Text::equalsNoCase(text, asked);
    else
        return text == asked;
}

// A key of the table of `Traits`' kind as the scan writes an entry's: the text part and the
// number part (0 for a kind that has none).
struct KeyView {
    std::u16string_view text;
    std::int32_t number = 0;
};

template <class Traits> KeyView keyViewOf(const typename Traits::Table::Stored& key) {
    if constexpr (Norvik::Mapping::kKeyFieldCount<Traits> == 1)
        return {key, 0};
    else if constexpr (Norvik::Mapping::keyFieldIsNumber<Traits>(0))
        return {key.second, key.first};
    else
        return {key.first, key.second};
}

template <class Traits>
EntryReference referenceTo(const MappingAccount& account,
                           const typename Traits::Table::Entry& entry) {
    const KeyView key = keyViewOf<Traits>(entry.key);
    EntryReference reference;
    reference.file = account.summary.file;
    reference.line = account.lineOf(entry.filePosition);
    reference.key = keyText(rulesOf(Traits::kKind), key.text, key.number);
    reference.state = entry.value;
    return reference;
}

// The kind's answer rule itself, told what it meets: each answer-0 entry the product walk passes,
// and the entry that answers.
template <class Traits>
class ExplainingVisitor final
    : public Norvik::Mapping::AnswerVisitor<typename Traits::Table::Entry> {
    using Entry = typename Traits::Table::Entry;

public:
    ExplainingVisitor(const MappingAccount& account, QuestionExplanation& out)
        : account_(account), out_(out) {}

    void passedAnswerZero(const Entry& entry, std::size_t) override {
        out_.passedAnswerZero.push_back(referenceTo<Traits>(account_, entry));
    }
    void matched(const Entry& entry, std::size_t) override {
        out_.answer = referenceTo<Traits>(account_, entry);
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

bool isNumberRole(AttributeRole role) {
    return role == AttributeRole::NumberKey;
}

void takeMeant(const MappingRules& rules, const KeptAttribute& attribute, int slot,
               MeantKey& meant) {
    if (slot < 0 || attribute.value.empty())
        return;
    const AttributeRule& rule = rules.attributes[slot];
    if (isTextRole(rule.role) && !meant.hasText) {
        meant.text = attribute.value;
        meant.hasText = true;
    } else if (isNumberRole(rule.role) && !meant.hasNumber) {
        meant.number = Norvik::Text::toInteger(attribute.value);
        meant.hasNumber = true;
    } else {
        return;
    }
    if (attribute.slot < 0 && meant.misspelt == nullptr)
        meant.misspelt = &attribute;
}

MeantKey meantKeyOf(const MappingRules& rules, const std::vector<KeptAttribute>& attributes) {
    MeantKey meant;
    for (const KeptAttribute& attribute : attributes)
        takeMeant(rules, attribute, attribute.slot, meant);
    for (const KeptAttribute& attribute : attributes)
        takeMeant(rules, attribute, attribute.near, meant);
    return meant;
}

// The slot of the first attribute for which `wanted` holds, or -1.
template <class Wanted> int slotWhere(const MappingRules& rules, Wanted wanted) {
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        if (wanted(rules.attributes[i].role))
            return static_cast<int>(i);
    }
    return -1;
}

// Whether `meant` is the asked key, a part that the element lacks standing for any value as
// long as one part it has agrees.
template <class Traits>
bool meantMatches(const MappingRules& rules, const MeantKey& meant, const AskedKey& asked) {
    const bool numbered = slotWhere(rules, isNumberRole) >= 0;
    const bool textAgrees = meant.hasText && textMatches<Traits>(meant.text, asked.text);
    const bool numberAgrees = meant.hasNumber && meant.number == asked.number;
    if (!numbered)
        return textAgrees;
    return (textAgrees && (numberAgrees || !meant.hasNumber)) || (numberAgrees && !meant.hasText);
}

std::string lineText(const SourcePosition& position) {
    return "line " + std::to_string(position.line);
}

// Elements whose attributes spell the asked key and that the plug-in does not take as entries:
// nested, brought in by an entity, or named like an entry but not exactly.
template <class Traits>
void connectIgnored(const MappingAccount& account, const AskedKey& asked, std::size_t& connected,
                    std::vector<Reason>& reasons) {
    const MappingRules& rules = rulesOf(account.kind);
    for (const IgnoredElement& element : account.scan.ignored) {
        if (connected == kConnectionLimit)
            return;
        const MeantKey meant = meantKeyOf(rules, element.attributes);
        if (!meantMatches<Traits>(rules, meant, asked))
            continue;
        ++connected;
        const std::string at = lineText(element.position);
        const std::string name = Norvik::Text::toUtf8(element.name);
        const std::string context = Norvik::Text::toUtf8(element.context);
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
}

// Entries with a key attribute missing, empty or misspelt, whose key as meant is the one asked.
template <class Traits>
void connectKeyless(const MappingAccount& account, const AskedKey& asked, std::size_t& connected,
                    std::vector<Reason>& reasons) {
    const MappingRules& rules = rulesOf(account.kind);
    const int textSlot = slotWhere(rules, isTextRole);
    const int numberSlot = slotWhere(rules, isNumberRole);
    for (const ScannedEntry& entry : account.scan.entries) {
        if (connected == kConnectionLimit)
            return;
        if (entry.empty == 0)
            continue; // its keys are as written: a near key, if anything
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
        for (const KeptAttribute& attribute : entry.unknown)
            takeMeant(rules, attribute, attribute.near, meant);
        if (!meantMatches<Traits>(rules, meant, asked))
            continue;
        ++connected;
        const std::string at = lineText(entry.position);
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
        const int missing = textEmpty ? textSlot : numberSlot;
        reasons.push_back({"key-missing",
                           "the entry at " + at + " has no " +
                               Norvik::Text::toUtf8(rules.attributes[missing].name) +
                               ": the plug-in reads it as " +
                               keyText(rulesOf(account.kind), entry.text, entry.number),
                           entry.position.line});
    }
}

// The elements that the account knows were meant for the asked key and that the plug-in does
// not take as such: misplaced, misnamed, with a misspelt or missing key attribute; up to
// kConnectionLimit of them.
template <class Traits>
void connectMiss(const MappingAccount& account, const AskedKey& asked,
                 std::vector<Reason>& reasons) {
    std::size_t connected = 0;
    connectIgnored<Traits>(account, asked, connected, reasons);
    connectKeyless<Traits>(account, asked, connected, reasons);
}

// For a key that found its entry: the entries with the same key that can never answer it, and
// which entry wins over them and why.
template <class Traits>
void connectAnswer(const MappingAccount& account, const AskedKey& asked,
                   const EntryReference& answer, std::vector<Reason>& reasons) {
    const std::vector<ScannedEntry>& entries = account.scan.entries;
    std::size_t connected = 0;
    for (std::size_t i = 0; i < account.standing.size() && connected < kConnectionLimit; ++i) {
        const EntryStanding& standing = account.standing[i];
        const ScannedEntry& entry = entries[i];
        if (standing.fate == EntryFate::InTable || !textMatches<Traits>(entry.text, asked.text) ||
            entry.number != asked.number)
            continue;
        const ScannedEntry& winner = entries[static_cast<std::size_t>(standing.winner)];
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

// The reasons why the code that the leaf cuts out of `eventData` (as `cut`) is empty, when it
// is; answers the code that the text after the marker would give if a comma followed it.
std::optional<std::u16string> explainCodeCut(const std::optional<std::u16string>& eventData,
                                             const Norvik::Mapping::EecCut& cut,
                                             std::vector<Reason>& reasons) {
    if (!eventData) {
        reasons.push_back({"no-marker", "EventData is not given, so the code is empty"});
    } else if (!cut.marker) {
        reasons.push_back({"no-marker", "EventData holds no \"EC=\" marker, so the code is "
                                        "empty"});
    } else if (!cut.comma) {
        const std::string after = Norvik::Text::toUtf8(cut.afterMarker);
        reasons.push_back({"no-comma", "EventData holds \"EC=\" but no comma after the code, "
                                       "so the code is empty: the plug-in takes the code up "
                                       "to the next comma only (write \"EC=" +
                                           after + ",\")"});
        return std::u16string(cut.afterMarker);
    }
    return std::nullopt;
}

// The entries of the table whose keys are near the asked one, which no entry has: the same text
// with another number, the same number with a text that differs in case or white space only, and
// the code that EventData would give with a comma after it.
template <class Traits>
void addNearKeys(const MappingAccount& account, const AskedKey& asked,
                 const std::optional<std::u16string>& unterminated, QuestionExplanation& out) {
    const MappingRules& rules = rulesOf(Traits::kKind);
    const int textSlot = slotWhere(rules, isTextRole);
    const int numberSlot = slotWhere(rules, isNumberRole);
    const std::string textTerm(rules.attributes[textSlot].term);
    // An empty code is no code that EventData gives: no entry is near it.
    const bool textCounts =
        rules.attributes[textSlot].role != AttributeRole::CodeKey || !asked.text.empty();
    const std::u16string wanted = nearForm(asked.text);
    for (const auto& entry : tableOf<Traits>(account)) {
        if (out.nearKeys.size() >= kNearKeyLimit)
            break;
        const KeyView key = keyViewOf<Traits>(entry.key);
        std::string differs;
        if (unterminated && key.number == asked.number && key.text == *unterminated)
            differs = "the code that EventData gives with a comma after it";
        else if (numberSlot >= 0 && textCounts && key.text == asked.text)
            differs = "same " + textTerm + ", " + std::string(rules.attributes[numberSlot].term) +
                      " " + std::to_string(key.number);
        else if ((numberSlot < 0 || key.number == asked.number) && textCounts &&
                 nearForm(key.text) == wanted)
            // A key of one field has no other to tell this one from.
            differs =
                (numberSlot < 0 ? "" : textTerm + " ") + howDiffers<Traits>(key.text, asked.text);
        else
            continue;
        EntryReference near = referenceTo<Traits>(account, entry);
        near.differs = differs;
        out.nearKeys.push_back(near);
    }
}

// The key that the leaf of `Traits`' kind asks with for the case `parameters`, each field as the
// leaf takes it, and that leaf's look-up on the account's table with what it met; the near keys
// when nothing answered.
template <class Traits>
void explainLookUp(const MappingAccount& account, const std::vector<CaseParameter>& parameters,
                   QuestionExplanation& out, AskedKey& asked) {
    constexpr std::size_t kFields = Norvik::Mapping::kKeyFieldCount<Traits>;
    const MappingRules& rules = rulesOf(Traits::kKind);
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(Traits::kKind);
    // The values the leaf holds for the key's fields, in their order.
    std::u16string held[kFields];
    std::optional<std::u16string> unterminated;
    for (std::size_t i = 0; i < kFields; ++i) {
        const Norvik::Mapping::KeyField& field = format.keys[i];
        const std::optional<std::u16string> given = lastValue(parameters, field.parameter);
        KeyPart part = textPart(rules, i, given);
        held[i] = given.value_or(u"");
        if (field.number) {
            asked.number = Norvik::Text::toInteger(held[i]);
            part.number = asked.number;
        } else {
            if (field.cutsCode) {
                // The leaf's own cut, which also tells why a code came out empty.
                const Norvik::Mapping::EecCut cut = Norvik::Mapping::cutEec(held[i]);
                part.code = CodeRead{Norvik::Text::toUtf8(cut.code), cut.marker, cut.comma};
                unterminated = explainCodeCut(given, cut, out.reasons);
                held[i] = std::u16string(cut.code);
            }
            asked.text = held[i];
        }
        out.key.push_back(std::move(part));
    }
    out.lookedUp = keyText(rules, asked.text, asked.number);
    ExplainingVisitor<Traits> visitor(account, out);
    out.state =
        Traits::answer(searchOf<Traits>(account), Norvik::Mapping::keyProbe<Traits>(held), visitor)
            .state;
    if (!out.answer)
        addNearKeys<Traits>(account, asked, unterminated, out);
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
        if (finding.parserLevel != ParserLevel::None)
            parseLines.push_back({finding.file + ":" + std::to_string(finding.line) + ":" +
                                      std::to_string(finding.column),
                                  parserLevelName(finding.parserLevel), finding.message});
        const FindingKind kind = finding.kind;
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
        noDocument = noDocument || kind == FindingKind::ParserFailure ||
                     kind == FindingKind::EncodingUnavailable;
    }
    return noDocument;
}

template <class Traits>
QuestionExplanation explainWith(const MappingAccount& account,
                                const std::vector<CaseParameter>& parameters) {
    QuestionExplanation question;
    question.kind = Traits::kKind;
    question.question = rulesOf(Traits::kKind).question;
    question.file = account.summary.file;
    question.stateCount = static_cast<std::int64_t>(account.tableSize()) + 1;
    AskedKey asked;
    explainLookUp<Traits>(account, parameters, question, asked);
    const bool noDocument = addFileProblems(account, asked, question.reasons, question.parseLines);
    if (question.answer) {
        if (account.stateOutOfRange(question.answer->state))
            question.reasons.push_back(
                {"state-out-of-range",
                 "the entry at line " + std::to_string(question.answer->line) + " answers state " +
                     std::to_string(question.answer->state) + ", which " + question.question +
                     " does not have (its states are 0 to " +
                     std::to_string(question.stateCount - 1) +
                     "): the host takes it for none of them",
                 question.answer->line});
        connectAnswer<Traits>(account, asked, *question.answer, question.reasons);
    } else if (account.summary.status == FileStatus::Read && !noDocument) {
        question.reasons.push_back({"no-such-key", question.stateCount > 1
                                                       ? "no entry has the key " + question.lookedUp
                                                       : "the file holds no entries"});
        connectMiss<Traits>(account, asked, question.reasons);
    }
    return question;
}

} // namespace

QuestionExplanation explainQuestion(const MappingAccount& account,
                                    const std::vector<CaseParameter>& parameters) {
    return Norvik::Mapping::withKindTraits(account.kind, [&](auto traits) {
        return explainWith<decltype(traits)>(account, parameters);
    });
}

std::vector<QuestionExplanation> explainCase(const std::u16string& modelFile,
                                             const std::vector<CaseParameter>& parameters,
                                             const std::function<void()>& alongside) {
    // The files' parses are independent of each other and of the plug-in's (each keeps its own
    // memory budget and writes nothing), so each runs on a thread of its own meanwhile and a
    // command pays about the longest of them; each account goes on its thread once its question
    // is explained.
    std::vector<std::future<QuestionExplanation>> explained;
    for (const MappingKind kind : Norvik::Mapping::kAllMappingKinds)
        explained.push_back(std::async(std::launch::async, [kind, &modelFile, &parameters] {
            return explainQuestion(accountOf(kind, mappingFileOfModel(modelFile, kind)),
                                   parameters);
        }));
    if (alongside)
        alongside();
    std::vector<QuestionExplanation> questions;
    for (std::future<QuestionExplanation>& question : explained)
        questions.push_back(question.get());
    return questions;
}

} // namespace Tshost::Explain
