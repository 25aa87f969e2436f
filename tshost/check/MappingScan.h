#pragma once

// What the checker learns from watching the plug-in's parse of a mapping file: every entry the
// plug-in's reader takes, the elements that look like entries and are none, the parse problems,
// and where each of them stands in the file.

#include "InvalidUtf8.h"
#include "MappingCheck.h"
#include "MappingRules.h"
#include "SourceCursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tshost::Check {

/// An attribute kept for the account of the file: one that the reader ignores, or any attribute
/// of an element that it ignores.
struct KeptAttribute {
    std::u16string name;
    std::u16string value;
    SourcePosition position;
    int slot = -1; ///< the attribute rule of that exact name, or -1
    int near = -1; ///< for another name: the rule whose name it is nearly, or -1
};

/// Why an element that looks like an entry is none.
enum class IgnoredWhy {
    Nested,     ///< an answer element below a child of the root
    FromEntity, ///< an answer element that an entity reference brought in
    LookAlike,  ///< a child of the root whose name is nearly answer
};

/// An element that its author probably meant as an entry and the reader ignores.
struct IgnoredElement {
    SourcePosition position;
    std::u16string name;
    IgnoredWhy why = IgnoredWhy::Nested;
    std::u16string context; ///< the element it sits in, the entity that brought it in
    std::vector<KeptAttribute> attributes;
};

/// One `answer` node that the plug-in's reader takes, read as the reader reads it.
struct ScannedEntry {
    std::u16string text;          ///< product_class, source_id or eec
    std::int32_t number = 0;      ///< event_id (events, extended error codes)
    std::int32_t state = 0;       ///< the answer
    SourcePosition position;      ///< where the node starts
    SourcePosition statePosition; ///< where its state attribute's name stands; else `position`
    std::u16string numberText; ///< event_id as written, kept only when it does not read as itself
    std::vector<KeptAttribute> unknown; ///< the attributes the reader ignores
    /// One bit per attribute rule (1 << slot): the attribute is missing or empty.
    std::uint8_t empty = 0;
};

/// A finding made during the pass, before the plug-in's table is known.
struct ScanFinding {
    SourcePosition position;
    Severity severity = Severity::Warning;
    FindingKind kind;
    std::string message;
    /// The entry it concerns, or -1.
    std::int64_t entry = -1;
    /// Whether it is about the entry's answer, which matters only while the entry is in the table.
    bool aboutState = false;
};

/// A warning, error or fatal error of the parser, in its own words.
struct ParseMessage {
    Severity severity = Severity::Error;
    ParserLevel level = ParserLevel::Error;
    SourcePosition position;
    std::u16string text;
};

struct ScanResult {
    std::vector<ScannedEntry> entries;
    std::vector<IgnoredElement> ignored;
    std::vector<ScanFinding> findings;
    std::vector<ParseMessage> messages;
    std::u16string rootName;
    bool rootStarted = false; ///< the root's start tag was complete
    bool rootEnded = false;
    bool fatal = false; ///< parsing stopped at a fatal error
    SourcePosition fatalPosition;
    std::int64_t answerTagsAfterFatal = -1; ///< "<answer" start tags after it; -1 when unknown
    std::vector<std::uint64_t> answerLinesAfterFatal; ///< the lines those tags start on
    bool fatalAtEnd = false;                          ///< it is where the file's content ends
    /// The bad byte behind a fatal error that the parser placed where its decoding block began.
    std::optional<InvalidUtf8> invalidUtf8;
    bool emptyFile = false; ///< the file has no bytes at all
    std::string encoding;   ///< the one its XML declaration names, as written; empty for none
};

} // namespace Tshost::Check
