/*
 * Translates the parser's SAX events into entries, ignored elements and messages, each with its
 * place in the source bytes. Node events first call follow(), which moves the shared cursor to the
 * parser's position and leaves the tag's start in tagStart_ and tagFromSource_; attribute lookup
 * depends on both, so it must come before the next event. The stacks open_ and entities_ tell how
 * deep a node sits and whether an entity brought it in, and that decides which EntryRules method
 * receives it.
 */
#include "ScanHandler.h"

#include "CheckText.h"
#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Tshost::Check {
namespace {

using XERCES_CPP_NAMESPACE::Attributes;
using XERCES_CPP_NAMESPACE::SAXParseException;

} // namespace

// The handler keeps references to the cursor, the result and the format's entry name, so these
// must outlive it.
ScanHandler::ScanHandler(const MappingRules& rules, SourceCursor& cursor, ScanResult& result)
    : entries_(rules, result), cursor_(cursor), result_(result),
      answerName_(Norvik::Mapping::mappingFormat(rules.kind).entryName) {}

void ScanHandler::setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* const locator) {
    locator_ = locator;
}

void ScanHandler::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                               const Attributes& attributes) {
    SourcePosition at = follow();
    if (!tagFromSource_ && !entities_.empty())
        at = entities_.back().position; // point at the reference that brought it in
    const std::u16string_view name = viewOf(qname);
    // Taken before the push, so it is the number of ancestors: 0 for the root, 1 for its children.
    const std::size_t level = open_.size();
    open_.emplace_back(name);
    if (level == 0) {
        result_.rootStarted = true;
        result_.rootName = std::u16string(name);
        entries_.root(name, at);
        return;
    }
    const bool fromEntity = !entities_.empty();
    // A direct child written in the file itself goes to EntryRules whatever its name, since a name
    // close to the wanted one matters too. Deeper elements, and those from entities, matter only
    // with the exact name.
    if (level == 1 && !fromEntity) {
        if (name == answerName_) {
            readAttributes(attributes, at);
            entries_.answer(at, attributes_);
        } else {
            readAttributes(attributes, at);
            entries_.otherChild(name, at, attributes_);
        }
        return;
    }
    if (name != answerName_)
        return;
    readAttributes(attributes, at);
    // Level 1 is reached here only through an entity. Otherwise the parent is named: for root,
    // group, answer the level is 2 and open_[1] is "group".
    if (level == 1)
        entries_.answerFromEntity(at, entities_.back().name, attributes_);
    else
        entries_.answerInside(at, open_[level - 1], attributes_);
}

void ScanHandler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
    follow();
    // Undoes the push in startElement; once the root itself is gone the stack is empty and the
    // root counts as ended.
    open_.pop_back();
    if (open_.empty())
        result_.rootEnded = true;
}

// The text itself is not needed, but the cursor must pass it: an entity reference that follows has
// no '<' of its own and is placed where this text ended.
void ScanHandler::characters(const XMLCh* const, const XMLSize_t) {
    follow();
}

void ScanHandler::ignorableWhitespace(const XMLCh* const, const XMLSize_t) {
    follow();
}

void ScanHandler::comment(const XMLCh* const, const XMLSize_t) {
    follow();
}

void ScanHandler::startCDATA() {
    follow();
}

void ScanHandler::endCDATA() {
    follow();
}

void ScanHandler::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
    follow();
}

void ScanHandler::endDTD() {
    follow();
}

void ScanHandler::processingInstruction(const XMLCh* const target, const XMLCh* const) {
    const SourcePosition at = follow();
    if (atRootLevel() && viewOf(target) == answerName_)
        entries_.answerProcessingInstruction(at);
}

void ScanHandler::startEntity(const XMLCh* const name) {
    // The root-level test needs entities_ as it was before this reference, so the push comes last;
    // done earlier, atRootLevel() would be false for each reference.
    const SourcePosition at = follow();
    if (atRootLevel() && viewOf(name) == answerName_)
        entries_.answerEntityReference(at);
    entities_.push_back({std::u16string(viewOf(name)), at});
}

void ScanHandler::endEntity(const XMLCh* const) {
    follow();
    if (!entities_.empty())
        entities_.pop_back();
}

void ScanHandler::warning(const SAXParseException& exception) {
    record(ParserLevel::Warning, exception);
}

void ScanHandler::error(const SAXParseException& exception) {
    record(ParserLevel::Error, exception);
}

void ScanHandler::fatalError(const SAXParseException& exception) {
    // Must come first, as the fatal position is read back from the message it appends.
    record(ParserLevel::FatalError, exception);
    result_.fatal = true;
    result_.fatalPosition = result_.messages.back().position;
    countAnswerTagsAfter(result_.fatalPosition);
}

// Messages go into the result that the caller supplied for this scan, and nothing is kept here to
// reset.
void ScanHandler::resetErrors() {}

SourcePosition ScanHandler::locatorPosition() const {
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
SourcePosition ScanHandler::follow() {
    // Read before advanceTo moves the cursor. When the cursor is not usable, the parser's previous
    // position stands in for it.
    const SourcePosition previous = cursor_.usable() ? cursor_.mark().position : last_;
    last_ = locatorPosition();
    tagFromSource_ = cursor_.advanceTo(last_, tagStart_);
    return tagFromSource_ ? tagStart_.position : previous;
}

// The position of attribute `name` in the start tag just read; the tag's own position when
// the tag cannot be traced in the bytes.
SourcePosition ScanHandler::attributePosition(std::u16string_view name,
                                              const SourcePosition& tag) const {
    if (!tagFromSource_)
        return tag;
    // Attribute names are ASCII as a rule; those are compared as they stand, without a copy.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    // Only a name with other characters pays for a conversion; the bytes of the source are UTF-8
    // and the parser's names UTF-16.
    const std::string wanted = ascii ? std::string() : Norvik::Text::toUtf8(name);
    auto isWanted = [&](std::string_view text) {
        if (!ascii)
            return text == wanted;
        return text.size() == name.size() &&
               std::equal(text.begin(), text.end(), name.begin(),
                          [](char a, char16_t b) { return static_cast<char16_t>(a) == b; });
    };
    const char* bytes = cursor_.bytes();
    const std::size_t end = cursor_.mark().offset;
    // Walks the raw tag from just after its '<' up to the cursor. In <answer a="x" b="1"> the
    // search for b passes "answer", reads a, skips its value by the quotes and finds b 14 bytes
    // after the '<'.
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
        // No name begins here, as at '/' or '>', so the tag holds no further attributes.
        if (i == start)
            return tag;
        if (isWanted(std::string_view(bytes + start, i - start)))
            return cursor_.positionOf(tagStart_, start);
        while (i < end && bytes[i] != '"' && bytes[i] != '\'')
            ++i;
        if (i == end)
            return tag;
        // Only the same kind of quote ends the value, so the other kind, '=' or '>' inside it is
        // not mistaken for markup.
        const char quote = bytes[i++];
        while (i < end && bytes[i] != quote)
            ++i;
        ++i;
    }
    return tag;
}

// Each attribute of the start tag just read, with where its name stands.
void ScanHandler::readAttributes(const Attributes& attributes, const SourcePosition& tag) {
    attributes_.clear();
    const XMLSize_t count = attributes.getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        const std::u16string_view name = viewOf(attributes.getQName(i));
        attributes_.push_back({name, viewOf(attributes.getValue(i)), attributePosition(name, tag)});
    }
}

void ScanHandler::record(ParserLevel level, const SAXParseException& exception) {
    ParseMessage& message = result_.messages.emplace_back();
    // Errors and fatal errors share one severity; level keeps them apart.
    message.severity = level == ParserLevel::Warning ? Severity::Warning : Severity::Error;
    message.level = level;
    message.position.line = exception.getLineNumber();
    message.position.column = exception.getColumnNumber();
    message.text = std::u16string(viewOf(exception.getMessage()));
}

void ScanHandler::countAnswerTagsAfter(const SourcePosition& position) {
    // The count stays at -1 for unknown, whereas 0 means that the rest was searched and held no
    // such tag.
    if (!cursor_.usable())
        return;
    // A separate mark, so that tagStart_ keeps describing the last tag.
    SourceMark ignored;
    cursor_.advanceTo(position, ignored);
    const std::string_view rest(cursor_.bytes() + cursor_.mark().offset,
                                cursor_.size() - cursor_.mark().offset);
    // True as well when nothing at all is left after the error.
    result_.fatalAtEnd = rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
    const std::string tag = "<" + Norvik::Text::toUtf8(answerName_);
    std::int64_t count = 0;
    std::uint64_t line = cursor_.mark().position.line;
    std::size_t counted = 0;
    for (std::size_t at = rest.find(tag); at != std::string_view::npos;
         at = rest.find(tag, at + 1)) {
        const std::size_t after = at + tag.size();
        // The name must end here, so "<answer>" and "<answer/>" count but "<answers>" does not; a
        // tag cut off by the end of the content counts too.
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
