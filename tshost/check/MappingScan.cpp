#include "MappingScan.h"

#include "CheckText.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "mapping/MappingFormat.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParserSettings.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace Tshost::Check {
namespace {

using XERCES_CPP_NAMESPACE::Attributes;
using XERCES_CPP_NAMESPACE::SAXParseException;

std::u16string_view viewOf(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// The canonical spelling of `number`, to tell whether a number attribute reads as itself.
std::u16string decimal(std::int32_t number) {
    std::u16string out;
    for (const char c : std::to_string(number))
        out += static_cast<char16_t>(c);
    return out;
}

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

enum class NumberForm { Plain, NotPlain, OutOfRange };

// Plain: an optional minus and ASCII digits that fit 32 bits, which the plug-in reads as
// written. Anything else it reads by its own rules, and the author may not have meant that.
NumberForm numberForm(std::u16string_view text) {
    std::size_t i = text.empty() || text[0] != u'-' ? 0 : 1;
    if (i == text.size())
        return NumberForm::NotPlain;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!isAsciiDigit(text[k]))
            return NumberForm::NotPlain;
    }
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    const std::u16string_view digits = text.substr(i);
    const std::u16string_view limit = text[0] == u'-' ? u"2147483648" : u"2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return NumberForm::OutOfRange;
    return NumberForm::Plain;
}

const char* numberFormProblem(NumberForm form) {
    return form == NumberForm::OutOfRange ? " is out of the 32-bit range"
                                          : " is not a plain decimal integer";
}

std::string attributeList(const MappingRules& rules) {
    std::string list;
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        if (i > 0)
            list += i + 1 == rules.attributeCount ? " and " : ", ";
        list += utf8(rules.attributes[i].name);
    }
    return list;
}

// What an answer of 0 costs in the field: the product walk warns for every answer-0 entry it
// passes, the exact lookups only for the entry they find.
std::string zeroConsequence(const MappingRules& rules) {
    if (rules.kind == MappingKind::Product)
        return "logs a warning on every lookup that passes it";
    return "logs a warning each time it is found";
}

// What the state number that the plug-in reads for `key` means, when it is no usable answer.
std::string stateMeaning(const MappingRules& rules, std::int32_t state, const std::string& key) {
    if (state == 0)
        return " for " + key + ", which is reserved for " + std::string(rules.none) + ", and " +
               zeroConsequence(rules);
    if (state < 0)
        return " for " + key + ", which is no state of " + std::string(rules.question);
    return {};
}

std::string emptyKeyConsequence(const MappingRules& rules, const AttributeRule& rule) {
    if (rule.role == AttributeRole::NumberKey)
        return "the plug-in reads event id 0, which only an EventId that is 0, empty or not a "
               "number matches";
    if (rules.kind == MappingKind::Product)
        return "the entry is stored under the empty product class, which only an empty or absent "
               "ProductClass matches";
    if (rules.kind == MappingKind::Event)
        return "the entry is stored under the empty source id, which only an empty or absent "
               "SourceId matches";
    return "the entry is stored under the empty code, which only event data without a code "
           "between EC= and a comma matches";
}

std::string unmatchedBy(const MappingRules& rules, std::u16string_view trimmed) {
    if (rules.kind == MappingKind::Eec)
        return "event data with EC=" + utf8(trimmed) + ", never finds it";
    if (rules.kind == MappingKind::Product)
        return "ProductClass " + shown(trimmed) + " never matches it";
    return "SourceId " + shown(trimmed) + " never matches it";
}

// Where each kind of mapping file keeps its attribute names, for "belongs in" hints.
const MappingRules* otherFileWith(const MappingRules& rules, std::u16string_view name) {
    for (const MappingKind kind : kAllMappingKinds) {
        const MappingRules& other = rulesOf(kind);
        if (other.kind != rules.kind && other.find(name) != nullptr)
            return &other;
    }
    return nullptr;
}

class ScanHandler final : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    ScanHandler(const MappingRules& rules, SourceCursor& cursor, ScanResult& result)
        : rules_(rules), cursor_(cursor), result_(result),
          answerName_(Norvik::mappingFormat(rules.kind).entryName) {}

    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* const locator) override {
        locator_ = locator;
    }

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const Attributes& attributes) override {
        SourcePosition at = follow();
        if (!tagFromSource_ && !entities_.empty())
            at = entities_.back().position; // point at the reference that brought it in
        const std::u16string_view name = viewOf(qname);
        const std::size_t level = open_.size();
        open_.emplace_back(name);
        if (level == 0) {
            startRoot(name, at);
            return;
        }
        const bool fromEntity = !entities_.empty();
        if (level == 1 && !fromEntity) {
            if (name == answerName_)
                readEntry(at, &attributes);
            else
                otherChildOfRoot(name, at);
            return;
        }
        if (name != answerName_)
            return;
        if (level == 1)
            add(at, "nested-answer",
                "answer element comes from entity &" + utf8(entities_.back().name) +
                    ";: the plug-in's tree holds it under an entity reference, not directly "
                    "under the root, and ignores it");
        else
            add(at, "nested-answer",
                "answer element inside <" + utf8(open_[level - 1]) +
                    "> is not a direct child of the root: the plug-in ignores it");
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        follow();
        open_.pop_back();
        if (open_.empty())
            result_.rootEnded = true;
    }

    void characters(const XMLCh* const, const XMLSize_t) override { follow(); }
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override { follow(); }
    void comment(const XMLCh* const, const XMLSize_t) override { follow(); }
    void startCDATA() override { follow(); }
    void endCDATA() override { follow(); }
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { follow(); }
    void endDTD() override { follow(); }

    // The plug-in's tree holds processing instructions and entity references as nodes named by
    // their target or entity; one named answer is taken as an entry without attributes.
    void processingInstruction(const XMLCh* const target, const XMLCh* const) override {
        const SourcePosition at = follow();
        if (atRootLevel() && viewOf(target) == answerName_)
            readNodeWithoutAttributes(at, "processing instruction <?answer?>");
    }

    void startEntity(const XMLCh* const name) override {
        const SourcePosition at = follow();
        if (atRootLevel() && viewOf(name) == answerName_)
            readNodeWithoutAttributes(at, "entity reference &answer;");
        entities_.push_back({std::u16string(viewOf(name)), at});
    }

    void endEntity(const XMLCh* const) override {
        follow();
        if (!entities_.empty())
            entities_.pop_back();
    }

    void warning(const SAXParseException& exception) override {
        record(Severity::Warning, exception);
    }
    void error(const SAXParseException& exception) override { record(Severity::Error, exception); }
    void fatalError(const SAXParseException& exception) override {
        record(Severity::Error, exception);
        result_.fatal = true;
        result_.fatalPosition = result_.messages.back().position;
        countAnswerTagsAfter(result_.fatalPosition);
    }
    void resetErrors() override {}

private:
    bool atRootLevel() const { return open_.size() == 1 && entities_.empty(); }

    SourcePosition locatorPosition() const {
        SourcePosition position;
        if (locator_ != nullptr) {
            position.line = locator_->getLineNumber();
            position.column = locator_->getColumnNumber();
        }
        return position;
    }

    // Brings the cursor up to the parser and answers where the construct just read began: the
    // last '<' passed, or where the previous one ended when none was passed (an element that
    // an entity reference brought in, for instance).
    SourcePosition follow() {
        const SourcePosition previous = cursor_.usable() ? cursor_.mark().position : last_;
        last_ = locatorPosition();
        tagFromSource_ = cursor_.advanceTo(last_, tagStart_);
        return tagFromSource_ ? tagStart_.position : previous;
    }

    // The position of attribute `name` in the start tag just read; the tag's own position when
    // the tag cannot be traced in the bytes.
    SourcePosition attributePosition(std::u16string_view name, const SourcePosition& tag) const {
        if (!tagFromSource_)
            return tag;
        const std::string wanted = utf8(name);
        const char* bytes = cursor_.bytes();
        const std::size_t end = cursor_.mark().offset;
        std::size_t i = tagStart_.offset + 1;
        auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        auto isNameEnd = [&](char c) { return isSpace(c) || c == '=' || c == '/' || c == '>'; };
        while (i < end && !isNameEnd(bytes[i]))
            ++i; // the element's name
        while (i < end) {
            while (i < end && isSpace(bytes[i]))
                ++i;
            const std::size_t start = i;
            while (i < end && !isNameEnd(bytes[i]))
                ++i;
            if (i == start)
                return tag;
            if (std::string_view(bytes + start, i - start) == wanted)
                return cursor_.positionOf(tagStart_, start);
            while (i < end && bytes[i] != '"' && bytes[i] != '\'')
                ++i;
            if (i == end)
                return tag;
            const char quote = bytes[i++];
            while (i < end && bytes[i] != quote)
                ++i;
            ++i;
        }
        return tag;
    }

    void add(const SourcePosition& at, const char* kind, std::string message,
             std::int64_t entry = -1, bool aboutState = false) {
        ScanFinding& finding = result_.findings.emplace_back();
        finding.position = at;
        finding.kind = kind;
        finding.message = std::move(message);
        finding.entry = entry;
        finding.aboutState = aboutState;
    }

    void record(Severity severity, const SAXParseException& exception) {
        ParseMessage& message = result_.messages.emplace_back();
        message.severity = severity;
        message.position.line = exception.getLineNumber();
        message.position.column = exception.getColumnNumber();
        message.text = std::u16string(viewOf(exception.getMessage()));
    }

    void countAnswerTagsAfter(const SourcePosition& position) {
        if (!cursor_.usable())
            return;
        SourceMark ignored;
        cursor_.advanceTo(position, ignored);
        const std::string_view rest(cursor_.bytes() + cursor_.mark().offset,
                                    cursor_.size() - cursor_.mark().offset);
        result_.fatalAtEnd = rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
        const std::string tag = "<" + utf8(answerName_);
        std::int64_t count = 0;
        for (std::size_t at = rest.find(tag); at != std::string_view::npos;
             at = rest.find(tag, at + 1)) {
            const std::size_t after = at + tag.size();
            if (after >= rest.size() || std::strchr(" \t\r\n/>", rest[after]) != nullptr)
                ++count;
        }
        result_.answerTagsAfterFatal = count;
    }

    void startRoot(std::u16string_view name, const SourcePosition& at) {
        result_.rootStarted = true;
        result_.rootName = std::u16string(name);
        if (name == rules_.rootName)
            return;
        for (const MappingKind kind : kAllMappingKinds) {
            const MappingRules& other = rulesOf(kind);
            if (other.rootName == name) {
                add(at, "root-name",
                    "root element <" + utf8(name) + "> belongs to the " +
                        std::string(other.fileName) + ": the plug-in reads its answer " +
                        "children as entries of the " + std::string(rules_.fileName) +
                        " all the same");
                return;
            }
        }
        add(at, "root-name",
            "root element <" + utf8(name) + "> is not <" + utf8(rules_.rootName) +
                ">: the plug-in does not check the name and reads its answer children all the "
                "same");
    }

    void otherChildOfRoot(std::u16string_view name, const SourcePosition& at) {
        const std::u16string folded = foldAsciiCase(name);
        const std::size_t colon = name.rfind(u':');
        const char* how = nullptr;
        if (folded == answerName_)
            how = "differs in case";
        else if (colon != std::u16string_view::npos &&
                 editDistance(foldAsciiCase(name.substr(colon + 1)), answerName_, 2) <= 2)
            how = "has a prefix";
        else if (editDistance(folded, answerName_, 2) <= 2)
            how = "is misspelt";
        if (how == nullptr) {
            ScanFinding& note = result_.findings.emplace_back();
            note.position = at;
            note.severity = Severity::Note;
            note.kind = "ignored-element";
            note.message = "element <" + utf8(name) + "> is not an entry: the plug-in ignores it";
            return;
        }
        add(at, "answer-look-alike",
            "element <" + utf8(name) + "> is not an entry: the plug-in reads only elements " +
                "named answer exactly, and this name " + how);
    }

    void readNodeWithoutAttributes(const SourcePosition& at, const std::string& what) {
        const auto index = static_cast<std::int64_t>(result_.entries.size());
        result_.entries.emplace_back().position = at;
        add(at, "answer-node",
            what + " is read as an entry without attributes: the plug-in stores it with " +
                "empty keys and state 0, which is reserved for " + std::string(rules_.none),
            index);
    }

    void readEntry(const SourcePosition& at, const Attributes* attributes) {
        const auto index = static_cast<std::int64_t>(result_.entries.size());
        ScannedEntry& entry = result_.entries.emplace_back();
        entry.position = at;

        std::u16string_view values[3];
        bool given[3] = {false, false, false};
        const XMLSize_t count = attributes->getLength();
        for (XMLSize_t i = 0; i < count; ++i) {
            const std::u16string_view name = viewOf(attributes->getQName(i));
            const AttributeRule* rule = rules_.find(name);
            if (rule == nullptr) {
                unknownAttribute(name, at, index);
                continue;
            }
            const auto slot = static_cast<std::size_t>(rule - rules_.attributes);
            given[slot] = true;
            values[slot] = viewOf(attributes->getValue(i));
        }
        for (std::size_t slot = 0; slot < rules_.attributeCount; ++slot) {
            const AttributeRule& rule = rules_.attributes[slot];
            const SourcePosition where = given[slot] ? attributePosition(rule.name, at) : at;
            switch (rule.role) {
            case AttributeRole::TextKey:
                entry.text = std::u16string(values[slot]);
                checkTextKey(rule, values[slot], given[slot], where, index);
                break;
            case AttributeRole::NumberKey:
                entry.number = Norvik::toInteger(values[slot]);
                checkNumberKey(rule, values[slot], given[slot], entry, where, index);
                break;
            case AttributeRole::State:
                entry.state = Norvik::toInteger(values[slot]);
                checkState(values[slot], given[slot], entry, where, index);
                break;
            }
        }
    }

    void unknownAttribute(std::u16string_view name, const SourcePosition& tag, std::int64_t index) {
        std::string hint;
        const std::u16string folded = foldAsciiCase(name);
        for (std::size_t i = 0; i < rules_.attributeCount && hint.empty(); ++i) {
            if (editDistance(folded, rules_.attributes[i].name, 2) <= 2)
                hint = " (did you mean " + utf8(rules_.attributes[i].name) + "?)";
        }
        if (hint.empty()) {
            if (const MappingRules* other = otherFileWith(rules_, name))
                hint = " (" + utf8(name) + " belongs in the " + std::string(other->fileName) + ")";
        }
        add(attributePosition(name, tag), "unknown-attribute",
            "unknown attribute " + utf8(name) + ": ignored, the plug-in reads only " +
                attributeList(rules_) + hint,
            index);
    }

    void checkTextKey(const AttributeRule& rule, std::u16string_view value, bool given,
                      const SourcePosition& at, std::int64_t index) {
        const std::string name = utf8(rule.name);
        if (value.empty()) {
            add(at, "key-missing",
                std::string(given ? "empty " : "missing ") + name + ": " +
                    emptyKeyConsequence(rules_, rule),
                index);
            return;
        }
        const std::u16string_view trimmed = Norvik::trimWhiteSpace(value);
        if (trimmed.size() != value.size()) {
            const bool leading = trimmed.empty() || trimmed.data() != value.data();
            const bool trailing =
                trimmed.empty() || trimmed.data() + trimmed.size() != value.data() + value.size();
            const char* where = leading && trailing ? "leading and trailing"
                                : leading           ? "leading"
                                                    : "trailing";
            add(at, "key-white-space",
                name + " " + inQuotes(value) + " has " + where +
                    " white space: the plug-in keeps it, so " + unmatchedBy(rules_, trimmed),
                index);
        }
        // Whether the collector can cut this code out of any event data at all.
        if (rules_.kind == MappingKind::Eec &&
            Norvik::extractEec(u"EC=" + std::u16string(value) + u",") != value)
            add(at, "eec-comma",
                name + " " + inQuotes(value) +
                    " contains a comma: the code cut out of EventData ends at the first comma, "
                    "so the plug-in never finds this entry",
                index);
    }

    void checkNumberKey(const AttributeRule& rule, std::u16string_view value, bool given,
                        ScannedEntry& entry, const SourcePosition& at, std::int64_t index) {
        const std::string name = utf8(rule.name);
        if (value.empty()) {
            add(at, "key-missing",
                std::string(given ? "empty " : "missing ") + name + ": " +
                    emptyKeyConsequence(rules_, rule),
                index);
            return;
        }
        if (value != decimal(entry.number))
            entry.numberText = std::u16string(value);
        const NumberForm form = numberForm(value);
        if (form != NumberForm::Plain)
            add(at, "number-format",
                name + " " + inQuotes(value) + numberFormProblem(form) + ": the plug-in reads " +
                    std::to_string(entry.number),
                index);
    }

    void checkState(std::u16string_view value, bool given, const ScannedEntry& entry,
                    const SourcePosition& at, std::int64_t index) {
        const std::int32_t state = entry.state;
        const std::string key = keyText(rules_.kind, entry.text, entry.number);
        if (value.empty()) {
            add(at, "state-missing",
                std::string(given ? "empty" : "missing") + " state: the plug-in reads 0" +
                    stateMeaning(rules_, 0, key),
                index, true);
            return;
        }
        const NumberForm form = numberForm(value);
        if (form != NumberForm::Plain) {
            add(at, "number-format",
                "state " + inQuotes(value) + numberFormProblem(form) + ": the plug-in reads " +
                    std::to_string(state) + stateMeaning(rules_, state, key),
                index, true);
            return;
        }
        if (state == 0)
            add(at, "state-zero",
                "state 0 is reserved for " + std::string(rules_.none) +
                    ": the plug-in answers 0 for " + key + " and " + zeroConsequence(rules_),
                index, true);
        else if (state < 0)
            add(at, "state-negative",
                "negative state " + std::to_string(state) + ": the plug-in answers " +
                    std::to_string(state) + " for " + key + ", which is no state of " +
                    std::string(rules_.question),
                index, true);
    }

    const MappingRules& rules_;
    SourceCursor& cursor_;
    ScanResult& result_;
    const std::u16string& answerName_;
    const XERCES_CPP_NAMESPACE::Locator* locator_ = nullptr;
    SourcePosition last_;
    SourceMark tagStart_;
    bool tagFromSource_ = false;
    std::vector<std::u16string> open_; ///< names of the open elements, the root first
    struct OpenEntity {
        std::u16string name;
        SourcePosition position; ///< of the reference
    };
    std::vector<OpenEntity> entities_; ///< entities being expanded, innermost last
};

} // namespace

ScanResult scanMappingFile(MappingKind kind, Norvik::XmlFileBytes& bytes) {
    using namespace XERCES_CPP_NAMESPACE;
    ScanResult result;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return result;
    const auto length = static_cast<std::int32_t>(bytes.size());
    result.emptyFile = bytes.size() == 1;
    Norvik::prepareXmlBytes(bytes.data(), length);
    // The cursor sees the bytes before the terminating zero, the parser all of them, as the
    // plug-in's parser does.
    SourceCursor cursor(bytes.data(), bytes.size() - 1);

    MemoryManager* const memory = Norvik::XmlParserSettings::memoryManager();
    auto reader = std::make_unique<SAX2XMLReaderImpl>(memory, nullptr);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                             static_cast<XMLSize_t>(length), "fake-id", false, memory);
    ScanHandler handler(rulesOf(kind), cursor, result);
    // The plug-in's parser settings, so that the scan meets what the plug-in's parser meets.
    Norvik::XmlParserSettings settings(handler, bytes.size());
    settings.applyTo(*reader);
    reader->setContentHandler(&handler);
    reader->setLexicalHandler(&handler);
    try {
        reader->parse(source);
    } catch (const XMLException& exception) {
        result.threw = true;
        result.exceptionText = utf8(viewOf(exception.getMessage()));
    } catch (...) {
        result.threw = true;
    }
    return result;
}

} // namespace Tshost::Check
