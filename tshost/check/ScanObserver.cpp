#include "ScanObserver.h"

#include "CheckText.h"
#include "InvalidUtf8.h"
#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"
#include "xml/XmlDeclaration.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Tshost::Check {
namespace {

using Norvik::Xml::XmlPlace;

SourcePosition positionOf(XmlPlace place) {
    return {place.line, place.column};
}

} // namespace

ScanObserver::ScanObserver(const MappingRules& rules, std::string_view content, ScanResult& result)
    : entries_(rules, result), content_(content), cursor_(content.data(), content.size()),
      result_(result), answerName_(Norvik::Mapping::mappingFormat(rules.kind).entryName) {
    result_.emptyFile = content.empty();
    result_.encoding = Norvik::Xml::declaredEncoding(content);
    // About as many entries as answer tags: room for them at once spares moving them all as the
    // list grows, and a peak of twice their memory.
    const std::string tag = "<" + Norvik::Text::toUtf8(answerName_);
    std::size_t tags = 0;
    for (std::size_t at = content.find(tag); at != std::string_view::npos;
         at = content.find(tag, at + tag.size()))
        ++tags;
    result_.entries.reserve(tags);
}

void ScanObserver::elementStarted(const Norvik::Xml::XmlStartTag& tag, const XmlPlace place,
                                  std::size_t, std::u16string_view) {
    SourcePosition at = follow(place);
    if (!tagFromSource_ && !entities_.empty())
        at = entities_.back().position; // point at the reference that brought it in
    const std::u16string_view name = tag.name();
    const std::size_t level = open_.size();
    open_.emplace_back(name);
    if (level == 0) {
        result_.rootStarted = true;
        result_.rootName = std::u16string(name);
        entries_.root(name, at);
        return;
    }
    const bool fromEntity = !entities_.empty();
    if (level == 1 && !fromEntity) {
        readAttributes(tag, at);
        if (name == answerName_)
            entries_.answer(at, attributes_);
        else
            entries_.otherChild(name, at, attributes_);
        return;
    }
    if (name != answerName_)
        return;
    readAttributes(tag, at);
    if (level == 1)
        entries_.answerFromEntity(at, entities_.back().name, attributes_);
    else
        entries_.answerInside(at, open_[level - 1], attributes_);
}

void ScanObserver::elementEnded(const XmlPlace place) {
    follow(place);
    if (open_.empty())
        return;
    open_.pop_back();
    if (open_.empty())
        result_.rootEnded = true;
}

void ScanObserver::commentRead(std::u16string_view, const XmlPlace place) {
    follow(place);
}

void ScanObserver::textRead(const XmlPlace place) {
    follow(place);
}

void ScanObserver::instructionRead(std::u16string_view target, const XmlPlace place) {
    const SourcePosition at = follow(place);
    if (atRootLevel() && target == answerName_)
        entries_.answerProcessingInstruction(at);
}

void ScanObserver::entityStarted(std::u16string_view name, const XmlPlace place) {
    SourcePosition at = follow(place);
    // The parser stands just after a reference in the document's own text, which is its name and
    // two delimiters long; one inside an entity stands where the outer reference does.
    const std::uint64_t length = name.size() + 2;
    if (!entities_.empty())
        at = entities_.back().position;
    else if (place.column > length)
        at = {place.line, place.column - length};
    if (atRootLevel() && name == answerName_)
        entries_.answerEntityReference(at);
    entities_.push_back({std::u16string(name), at});
}

void ScanObserver::entityEnded(std::u16string_view, const XmlPlace place) {
    follow(place);
    if (!entities_.empty())
        entities_.pop_back();
}

void ScanObserver::problemReported(Norvik::Xml::XmlProblemLevel level, const XmlPlace place,
                                   std::u16string_view text) {
    ParseMessage& message = result_.messages.emplace_back();
    message.level = level == Norvik::Xml::XmlProblemLevel::Warning ? ParserLevel::Warning
                    : level == Norvik::Xml::XmlProblemLevel::Error ? ParserLevel::Error
                                                                   : ParserLevel::FatalError;
    message.severity = message.level == ParserLevel::Warning ? Severity::Warning : Severity::Error;
    message.position = positionOf(place);
    message.text = std::u16string(text);
    if (message.level != ParserLevel::FatalError)
        return;
    result_.fatal = true;
    result_.fatalPosition = message.position;
    countAnswerTagsAfter(result_.fatalPosition);
}

void ScanObserver::finish() {
    if (!result_.fatal)
        return;
    const auto bad = findInvalidUtf8(content_);
    if (bad && !(bad->position < result_.fatalPosition))
        result_.invalidUtf8 = bad;
}

// Brings the cursor up to the parser at `place` and answers where the construct just read
// began: the last '<' passed, or where the previous one ended when none was passed (an element
// that an entity reference brought in, for instance).
SourcePosition ScanObserver::follow(const XmlPlace place) {
    const SourcePosition previous = cursor_.usable() ? cursor_.mark().position : last_;
    last_ = positionOf(place);
    tagFromSource_ = cursor_.advanceTo(last_, tagStart_);
    return tagFromSource_ ? tagStart_.position : previous;
}

// Where each attribute name of the start tag just read stands, in one pass over the tag's bytes;
// none when the tag cannot be traced in the bytes.
void ScanObserver::placeAttributeNames() {
    tagNames_.clear();
    if (!tagFromSource_)
        return;
    const char* bytes = cursor_.bytes();
    const std::size_t end = cursor_.mark().offset;
    std::size_t i = tagStart_.offset + 1;
    SourceMark walked = tagStart_;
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
            return;
        walked = {start, cursor_.positionOf(walked, start)};
        tagNames_.push_back({std::string_view(bytes + start, i - start), walked.position});
        while (i < end && bytes[i] != '"' && bytes[i] != '\'')
            ++i;
        if (i == end)
            return;
        const char quote = bytes[i++];
        while (i < end && bytes[i] != quote)
            ++i;
        ++i;
    }
}

// The position of attribute `name` in the start tag just read; the tag's own position when the
// tag cannot be traced in the bytes or does not spell the name (a default from the DTD).
SourcePosition ScanObserver::attributePosition(std::u16string_view name,
                                               const SourcePosition& tag) const {
    // Attribute names are ASCII as a rule; those are compared as they stand, without a copy.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    const std::string wanted = ascii ? std::string() : Norvik::Text::toUtf8(name);
    for (const PlacedName& placed : tagNames_) {
        const std::string_view text = placed.bytes;
        const bool same =
            ascii ? text.size() == name.size() &&
                        std::equal(text.begin(), text.end(), name.begin(),
                                   [](char a, char16_t b) { return static_cast<char16_t>(a) == b; })
                  : text == wanted;
        if (same)
            return placed.position;
    }
    return tag;
}

// Each attribute of the start tag just read, with where its name stands.
void ScanObserver::readAttributes(const Norvik::Xml::XmlStartTag& tag, const SourcePosition& at) {
    attributes_.clear();
    placeAttributeNames();
    const std::size_t count = tag.attributeCount();
    for (std::size_t i = 0; i < count; ++i) {
        const Norvik::Xml::XmlAttributeView attribute = tag.attribute(i);
        attributes_.push_back(
            {attribute.name, attribute.value, attributePosition(attribute.name, at)});
    }
}

void ScanObserver::countAnswerTagsAfter(const SourcePosition& position) {
    if (!cursor_.usable())
        return;
    SourceMark ignored;
    cursor_.advanceTo(position, ignored);
    const std::string_view rest(cursor_.bytes() + cursor_.mark().offset,
                                cursor_.size() - cursor_.mark().offset);
    result_.fatalAtEnd = rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
    const std::string tag = "<" + Norvik::Text::toUtf8(answerName_);
    std::int64_t count = 0;
    std::uint64_t line = cursor_.mark().position.line;
    std::size_t counted = 0;
    for (std::size_t at = rest.find(tag); at != std::string_view::npos;
         at = rest.find(tag, at + 1)) {
        const std::size_t after = at + tag.size();
        if (after >= rest.size() || std::strchr(" \t\r\n/>", rest[after]) != nullptr) {
            ++count;
            line += static_cast<std::uint64_t>(
                std::count(rest.begin() + static_cast<std::ptrdiff_t>(counted),
                           rest.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
            counted = at;
            result_.answerLinesAfterFatal.push_back(line);
        }
    }
    result_.answerTagsAfterFatal = count;
}

} // namespace Tshost::Check
