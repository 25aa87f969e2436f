/*
 * Offers attribute names at the cursor by reading the raw text, with no parse of the document. It
 * walks back from the cursor to the start of the word, makes sure that this is a name position
 * inside an answer element's start tag, and then filters the kind's attributes by what is typed
 * and what the tag already has. Any test that fails gives an empty list, not an error.
 */
#include "AttributeCompletion.h"

#include "MarkupSpans.h"
#include "check/MappingRules.h"
#include "common/StringFunctions.h"

namespace Tshost::Lsp {
namespace {

constexpr int kPropertyItem = 10;
constexpr std::string_view kAnswerOpen = "<answer";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `offset` of the tag that begins at `tagBegin` lies inside a quoted value.
bool insideValue(std::string_view text, std::size_t tagBegin, std::size_t offset) {
    // Holds the quote that is open, so the other sort does not close it: in "it's" the apostrophe
    // is part of the value.
    char quote = 0;
    for (std::size_t at = tagBegin; at < offset; ++at) {
        if (quote != 0 && text[at] == quote)
            quote = 0;
        else if (quote == 0 && (text[at] == '"' || text[at] == '\''))
            quote = text[at];
    }
    return quote != 0;
}

} // namespace

nlohmann::json attributeCompletions(std::string_view text, Norvik::Mapping::MappingKind kind,
                                    TextPosition position) {
    nlohmann::json items = nlohmann::json::array();
    const TextLines lines(text);
    const std::size_t offset = lines.offsetOf(position);
    // The name being typed, back to the white space before it.
    std::size_t wordBegin = offset;
    while (wordBegin > 0 && !isSpace(text[wordBegin - 1]) && text[wordBegin - 1] != '<' &&
           text[wordBegin - 1] != '"' && text[wordBegin - 1] != '\'' &&
           text[wordBegin - 1] != '=' && text[wordBegin - 1] != '>')
        --wordBegin;
    // A name needs white space before it: the word in `<answer` stops at '<' and one in `a="x"b`
    // at the quote, so both get nothing.
    if (wordBegin == 0 || !isSpace(text[wordBegin - 1]))
        return items;
    const std::optional<ByteSpan> tag = startTagAround(text, wordBegin - 1);
    // The character after `<answer` must be white space, or a longer name such as `<answers` would
    // pass.
    if (!tag || text.compare(tag->begin, kAnswerOpen.size(), kAnswerOpen) != 0 ||
        tag->begin + kAnswerOpen.size() >= text.size() ||
        !isSpace(text[tag->begin + kAnswerOpen.size()]) || wordBegin >= tag->end ||
        insideValue(text, tag->begin, wordBegin))
        return items;
    const Check::MappingRules& rules = Check::rulesOf(kind);
    const std::string_view typed = text.substr(wordBegin, offset - wordBegin);
    const TextPosition from = lines.positionOf(wordBegin);
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        const std::string name = Norvik::Text::toUtf8(rules.attributes[i].name);
        // With nothing typed the comparison is of zero characters, so each attribute that the tag
        // lacks is offered. The match is case-sensitive.
        if (name.compare(0, typed.size(), typed) != 0 || attributeIn(text, *tag, name))
            continue;
        // The edit runs from the start of the word to the cursor, so the typed letters are
        // replaced and not doubled.
        items.push_back(
            {{"label", name},
             {"kind", kPropertyItem},
             {"detail",
              rules.attributes[i].parameter.empty()
                  ? std::string("the answer: the state for this key")
                  : "matched against " + Norvik::Text::toUtf8(rules.attributes[i].parameter)},
             {"textEdit",
              {{"range",
                {{"start", {{"line", from.line}, {"character", from.character}}},
                 {"end", {{"line", position.line}, {"character", position.character}}}}},
               {"newText", name + "=\"\""}}}});
    }
    return items;
}

} // namespace Tshost::Lsp
