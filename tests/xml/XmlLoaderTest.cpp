/*
 * Checks the path from raw XML bytes to a document tree: first the edits made in place on a
 * buffer, then the parse of a buffer, then the loading of whole files. Results are judged mostly
 * by two things, the `v` attributes of the root's answers and the report lines the parse writes to
 * standard output. A StdoutRedirect captures those lines and has to start before the parse, with
 * `stop()` called to read them. Expected values come from tables written by hand or, where the
 * parser's own wording matters, from a plain parse of the same bytes. The tests share no fixture,
 * so each can run alone.
 */
#include "xml/XmlLoader.h"

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/ParseLines.h"
#include "support/StdoutRedirect.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlTree.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;
using Norvik::Xml::XmlDocument;
using TestSupport::TempDir;
using Tshost::Support::readParseLine;
using Tshost::Support::splitLines;
using Tshost::Support::StdoutRedirect;
using XmlTest::answersOf;
using XmlTest::attributeValues;
using XmlTest::parseText;

namespace {

// A missing node and a node without a value, such as an element, both come back as the empty
// string. A failed lookup therefore shows as a mismatch in the comparison and not as a crash.
std::u16string nodeValue(const Norvik::Xml::XmlNode& node) {
    const char16_t* value = node.node() == nullptr ? nullptr : node.node()->getNodeValue();
    return value == nullptr ? std::u16string() : std::u16string(value);
}

// Both edits keep the length, which is what lets them work in place: `%lp_ents;` is nine bytes and
// becomes nine spaces, `&nbsp;` is six bytes and becomes the six of `&#160;`. The rows also fix
// the conditions: the last byte of the buffer must be zero, and only bytes before the first zero
// are edited. The `s` suffix is needed because it keeps zero bytes inside a literal, where a plain
// C string would end at the first one.
TEST(PrepareXmlBytes, BlanksTheFirstParameterEntityAndEveryNbsp) {
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } rows[] = {
        {"first %lp_ents; only", "%lp_ents;x%lp_ents;\0"s, "         x%lp_ents;\0"s},
        {"every &nbsp;", "a&nbsp;b&nbsp;&nbsp;c\0"s, "a&#160;b&#160;&#160;c\0"s},
        {"both edits in one file", "<!DOCTYPE r [%lp_ents;]><r a='&nbsp;'>%lp_ents;&nbsp;</r>\0"s,
         "<!DOCTYPE r [         ]><r a='&#160;'>%lp_ents;&#160;</r>\0"s},
        {"text after a replacement is searched again", "&nbsp;nbsp;&&nbsp;\0"s,
         "&#160;nbsp;&&#160;\0"s},
        {"shortest buffer holding %lp_ents;", "%lp_ents;\0"s, "         \0"s},
        {"shortest buffer holding &nbsp;", "&nbsp;\0"s, "&#160;\0"s},
        {"bytes match exactly, case included", "&NBSP;&Nbsp;%LP_ENTS;%lp_ents\0"s,
         "&NBSP;&Nbsp;%LP_ENTS;%lp_ents\0"s},
        {"incomplete patterns", "&nbsp %lp_ents &nbsp\0"s, "&nbsp %lp_ents &nbsp\0"s},
        {"a zero byte early stops both edits", "<\0&nbsp;%lp_ents;\0"s, "<\0&nbsp;%lp_ents;\0"s},
        {"only bytes before the first zero", "&nbsp;\0&nbsp;%lp_ents;\0"s,
         "&#160;\0&nbsp;%lp_ents;\0"s},
        {"last byte not zero", "&nbsp;%lp_ents;"s, "&nbsp;%lp_ents;"s},
        {"zero byte inside but not last", "&nbsp;\0%lp_ents;"s, "&nbsp;\0%lp_ents;"s},
        {"a lone zero byte", "\0"s, "\0"s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's text is copied because the edit writes into the buffer. The size counts the
        // final zero where the row has one, since the edit depends on seeing it as the last byte.
        std::vector<char> buffer(row.input.begin(), row.input.end());
        Norvik::Xml::prepareXmlBytes(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // The whole buffer is compared, including what lies behind the first zero, so a write past
        // that point would show.
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), row.expected);
    }
}

TEST(PrepareXmlBytes, IgnoresNullAndNonPositiveLengths) {
    Norvik::Xml::prepareXmlBytes(nullptr, 10);
    char bytes[] = "&nbsp;";
    // The array does hold the pattern and a closing zero, so only the length given keeps the text
    // from being edited.
    Norvik::Xml::prepareXmlBytes(bytes, 0);
    Norvik::Xml::prepareXmlBytes(bytes, -1);
    EXPECT_STREQ(bytes, "&nbsp;");
}

// The edit works on bytes and knows nothing of XML structure, so it also rewrites the text inside
// CDATA. The parser resolves `&#160;` in attributes and text but takes it literally in a CDATA
// section, which is why the last check expects the six characters themselves.
TEST(ParseXml, NbspReadsBackAsNoBreakSpaceExceptInCdata) {
    StdoutRedirect output;
    const XmlDocument document =
        parseText("<r><answer v=\"1&nbsp;2\"/>x&nbsp;y<![CDATA[1&nbsp;2]]><!-- &nbsp; --></r>");
    EXPECT_EQ(output.stop(), "");
    ASSERT_FALSE(document.empty());
    const Norvik::Xml::XmlNode root = Norvik::Xml::getRootElement(document);

    const Norvik::Xml::XmlNodeList answers = Norvik::Xml::getChildren(root, u"answer");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Norvik::Xml::getAttributeValue(answers[0], u"v"), u"1\u00A02");
    const Norvik::Xml::XmlNodeList texts = Norvik::Xml::getChildren(root, u"#text");
    // The CDATA section is a node of its own kind and is not merged into the text before it, so
    // one text node remains.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(nodeValue(texts[0]), u"x\u00A0y");
    const Norvik::Xml::XmlNodeList cdata = Norvik::Xml::getChildren(root, u"#cdata-section");
    ASSERT_EQ(cdata.size(), 1u);
    EXPECT_EQ(nodeValue(cdata[0]), u"1&#160;2");
}

TEST(ParseXml, OnlyTheFirstParameterEntityReferenceIsBlanked) {
    // Blanked, the reference never reaches the parser, so its entity is not even looked for.
    StdoutRedirect once;
    // The declaration writes `% lp_ents` with a space and no semicolon, so it does not match the
    // pattern. The first match is the reference inside the DTD, which uses up the single
    // replacement and leaves both references in the content as they are.
    const XmlDocument blanked =
        parseText("<!DOCTYPE r [<!ENTITY % lp_ents SYSTEM \"lp.ent\">%lp_ents;]>"
                  "<r>%lp_ents;|%lp_ents;<answer v=\"1\"/></r>");
    EXPECT_EQ(once.stop(), "");
    ASSERT_EQ(attributeValues(answersOf(blanked), u"v"), std::vector<std::string>{"1"});
    const Norvik::Xml::XmlNodeList texts =
        Norvik::Xml::getChildren(Norvik::Xml::getRootElement(blanked), u"#text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(nodeValue(texts[0]), u"%lp_ents;|%lp_ents;");

    // The second reference reaches the parser, which reports its external entity.
    StdoutRedirect twice;
    const XmlDocument second =
        parseText("<!DOCTYPE r [<!ENTITY % lp_ents SYSTEM \"lp.ent\">%lp_ents;%lp_ents;]>"
                  "<r><answer v=\"1\"/></r>");
    const std::vector<std::string> lines = splitLines(twice.stop());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(readParseLine(lines[0])) << lines[0];
    EXPECT_NE(lines[0].find("lp.ent"), std::string::npos) << lines[0];
    // The report about the external entity does not stop the parse: the answer after the DTD is
    // still read.
    EXPECT_EQ(attributeValues(answersOf(second), u"v"), std::vector<std::string>{"1"});
}

TEST(ParseXml, FirstParameterEntityReferenceInContentBecomesSpaces) {
    // The reference in content is plain text to the parser: the first one becomes nine spaces.
    const XmlDocument document = parseText("<r>%lp_ents;|%lp_ents;</r>");
    const Norvik::Xml::XmlNodeList texts =
        Norvik::Xml::getChildren(Norvik::Xml::getRootElement(document), u"#text");
    ASSERT_EQ(texts.size(), 1u);
    // The blanks stay in the node's value, so the edit is visible to whoever reads text that
    // happens to hold the reference.
    EXPECT_EQ(nodeValue(texts[0]), u"         |%lp_ents;");
}

TEST(ParseXml, BufferWithoutFinalZeroIsParsedUnchanged) {
    std::string bytes = "<r><answer v=\"1\"/>x&nbsp;y<answer v=\"2\"/></r>";
    const std::string original = bytes;
    StdoutRedirect output;
    // `size()` leaves out the string's own terminator, so the last byte handed over is `>` and
    // neither edit is made.
    const XmlDocument document =
        Norvik::Xml::parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const std::vector<std::string> lines = splitLines(output.stop());
    EXPECT_EQ(bytes, original);
    // The undeclared entity is a fatal error: what came before it stays, the rest is gone.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nbsp"), std::string::npos) << lines[0];
    EXPECT_EQ(attributeValues(answersOf(document), u"v"), std::vector<std::string>{"1"});

    // Appending the zero makes it part of `size()`. This is the only difference from the first
    // parse, and it is enough for the entity to be replaced and the second answer to be reached.
    std::string terminated = original + '\0';
    const XmlDocument edited =
        Norvik::Xml::parseXml(terminated.data(), static_cast<std::int32_t>(terminated.size()));
    // The caller's own buffer is changed by the parse, so it has to be writable and cannot be
    // compared with the source text afterwards.
    EXPECT_EQ(terminated, "<r><answer v=\"1\"/>x&#160;y<answer v=\"2\"/></r>"s + '\0');
    EXPECT_EQ(attributeValues(answersOf(edited), u"v"), (std::vector<std::string>{"1", "2"}));
}

// Declarations that the parser's document tree refuses by throwing, with no call to the error
// handler: the reason leaves with the failure instead of vanishing into an empty document.
TEST(ParseXml, DeclarationTheDocumentTreeRefusesLeavesWithTheParsersReason) {
    using namespace XERCES_CPP_NAMESPACE;
    // A trailing space, a stray character and a version number that is well formed but refused
    // each take the same way out.
    const char* const versions[] = {"1.0 ", "1.0?", "1.7"};
    for (const char* version : versions) {
        SCOPED_TRACE(std::string("version \"") + version + "\"");
        const std::string text =
            "<?xml version=\"" + std::string(version) + "\"?>\n<r><answer v=\"1\"/></r>\n";
        std::u16string plain;
        try {
            // The reports are not used here; the call is made for the exception, whose message is
            // the reference for the loader's own failure.
            XmlTest::recordParseReports(text);
        } catch (const DOMException& exception) {
            plain = exception.getMessage();
        }
        // Without this check a parser that stopped throwing would leave nothing to compare the
        // loader's reason with.
        ASSERT_FALSE(plain.empty()) << "a plain parse throws";

        StdoutRedirect output;
        // An optional keeps "no failure was thrown" apart from a failure with an empty reason;
        // when unset it equals no string, so the comparison below fails.
        std::optional<std::u16string> reason;
        try {
            parseText(text);
        } catch (const Norvik::Xml::XmlParseFailure& failure) {
            reason = failure.reason();
        }
        EXPECT_EQ(output.stop(), "");
        EXPECT_EQ(reason, plain);
    }
}

// No bytes at all is a different case from an empty file, which gives the empty document too but
// with one report line, as the file tables show.
TEST(ParseXml, NoBufferGivesTheEmptyDocumentSilently) {
    char bytes[] = "<r/>";
    StdoutRedirect output;
    EXPECT_TRUE(Norvik::Xml::parseXml(nullptr, 5).empty());
    EXPECT_TRUE(Norvik::Xml::parseXml(bytes, 0).empty());
    EXPECT_TRUE(Norvik::Xml::parseXml(bytes, -1).empty());
    EXPECT_EQ(output.stop(), "");
}

TEST(ParseXml, DocumentDoesNotReferToTheBuffer) {
    std::string bytes = "<r><answer v=\"kept\"/></r>"s + '\0';
    const XmlDocument document =
        Norvik::Xml::parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Overwriting comes first so that a pointer kept into the buffer would read `x` characters
    // even if the memory were not released; `shrink_to_fit` is only a request.
    bytes.assign(bytes.size(), 'x');
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(attributeValues(answersOf(document), u"v"), std::vector<std::string>{"kept"});
}

// What a file gives through loadXmlFile: the `v` attributes of the root's answers (nothing for
// the empty document) and how many report lines appear.
struct FileCase {
    const char* name;
    std::string content;
    // Unset means the empty document is expected. A set value also demands a document that is not
    // empty, so the two cannot be confused.
    std::optional<std::vector<std::string>> answers;
    std::size_t reportLines;
};

TEST(LoadXmlFile, FileContentTable) {
    // A fatal error keeps the answers read before it, and gives the empty document only when no
    // root element was started. A missing external DTD costs no report line. In UTF-16 a zero byte
    // stands between the letters of `&nbsp;`, so the pattern is not found, the undeclared entity
    // reaches the parser and one line is reported.
    const FileCase rows[] = {
        {"plain", "<r><answer v=\"1\"/><answer v=\"2\"/></r>", {{"1", "2"}}, 0},
        {"empty file", "", std::nullopt, 1},
        {"only a prolog", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", std::nullopt, 1},
        {"fatal error before the root start tag", "<?xml version=\"1.0\"?><!DOCTYPE r [<!x>]><r/>",
         std::nullopt, 1},
        {"truncated after the root start tag",
         "<root>\n  <answer v=\"1\"/>\n  <answer v=\"2\"/>\n  <answer v=",
         {{"1", "2"}},
         1},
        {"broken end tag in the middle",
         "<root><answer v=\"1\"/><group></grop><answer v=\"2\"/></root>",
         {{"1"}},
         1},
        {"comments everywhere",
         "<!-- head --><r><!-- a --><answer v=\"1\"/><!-- b --></r><!-- tail -->",
         {{"1"}},
         0},
        {"external DTD that does not exist",
         "<!DOCTYPE r SYSTEM \"does-not-exist.dtd\"><r><answer v=\"1\"/></r>",
         {{"1"}},
         0},
        {"external DTD with a public id",
         "<!DOCTYPE r PUBLIC \"-//none//x\" \"/nowhere/x.dtd\"><r><answer v=\"1\"/></r>",
         {{"1"}},
         0},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBF<r><answer v=\"\xC3\xA9\"/></r>",
         {{"\xC3\xA9"}},
         0},
        {"UTF-16LE with byte-order mark",
         TestSupport::utf16FileBytes(u"<r>\n<answer v=\"\u00E9\U0001F600\"/>\n</r>\n"),
         {{"\xC3\xA9\xF0\x9F\x98\x80"}},
         0},
        {"UTF-16BE with byte-order mark and declaration",
         TestSupport::utf16FileBytes(
             u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><answer v=\"\u20AC\"/></r>",
             TestSupport::ByteOrder::BigEndian),
         {{"\xE2\x82\xAC"}},
         0},
        {"UTF-16 gets no &nbsp; edit",
         TestSupport::utf16FileBytes(u"<r><answer v=\"1\"/>&nbsp;</r>"),
         {{"1"}},
         1},
        {"encoding declared, no transcoding before the parser",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><answer v=\"\xE9\"/></r>",
         {{"\xC3\xA9"}},
         0},
    };
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.write("case.xml", row.content);
        StdoutRedirect output;
        const XmlDocument document = Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(path));
        const std::vector<std::string> lines = splitLines(output.stop());
        if (row.answers) {
            ASSERT_FALSE(document.empty());
            EXPECT_EQ(attributeValues(answersOf(document), u"v"), *row.answers);
        } else {
            EXPECT_TRUE(document.empty());
        }
        // An ASSERT leaves the whole test, so after a wrong count the remaining rows are not run.
        ASSERT_EQ(lines.size(), row.reportLines);
        for (const auto& line : lines)
            EXPECT_TRUE(readParseLine(line)) << line;
    }
}

// The zero byte put after a file's content must not reach the parser: a file that breaks off
// reports its own end, at its own length, exactly as a parse of the file's bytes alone does.
TEST(LoadXmlFile, ParseLinesAreThoseOfAPlainParseOfTheFileBytes) {
    // The last rows hold zero bytes that belong to the file. Only the one added after the content
    // may be left out: a zero inside the root must still end the parse with a report, just as it
    // does in the plain parse.
    const FileCase rows[] = {
        {"cut off inside an element's text", "<r><answer v=\"1\"/>abc", {{"1"}}, 1},
        {"cut off right after a start tag", "<r>\n<answer v=\"1\"/>\n<x>", {{"1"}}, 1},
        {"cut off inside a comment", "<r><answer v=\"1\"/><!-- cut", {{"1"}}, 1},
        {"cut off inside an attribute value", "<r><answer v=\"1\"/><answer v=\"2", {{"1"}}, 1},
        {"cut off inside a CDATA section", "<r><answer v=\"1\"/><![CDATA[x", {{"1"}}, 1},
        {"cut off inside the root's name", "<roo", std::nullopt, 1},
        {"text after the root", "<r><answer v=\"1\"/></r>\ntrailing", {{"1"}}, 1},
        {"cut off in a comment after the root", "<r><answer v=\"1\"/></r>\n<!-- x", {{"1"}}, 1},
        {"an empty file", "", std::nullopt, 1},
        {"a zero byte of its own at the end", "<r><answer v=\"1\"/></r>"s + '\0', {{"1"}}, 0},
        {"a zero byte of its own inside the root",
         "<r><answer v=\"1\"/>"s + '\0' + "<answer v=\"2\"/></r>",
         {{"1"}},
         1},
        {"a lone zero byte", "\0"s, std::nullopt, 1},
    };
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string plain;
        // The expected output is built from the parser's own reports on the same content, so the
        // rows need no copy of its messages.
        for (const XmlTest::ParseReport& report : XmlTest::recordParseReports(row.content))
            plain += XmlTest::reportLine(report);

        const std::string path = dir.write("case.xml", row.content);
        StdoutRedirect output;
        const XmlDocument document = Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(path));
        const std::string printed = output.stop();
        EXPECT_EQ(printed, plain);
        // The count is checked as well, since two empty outputs would also be equal.
        EXPECT_EQ(splitLines(printed).size(), row.reportLines);
        if (row.answers) {
            ASSERT_FALSE(document.empty());
            EXPECT_EQ(attributeValues(answersOf(document), u"v"), *row.answers);
        } else {
            EXPECT_TRUE(document.empty());
        }
    }
}

// At most one zero byte is taken off. `<r/>` with two zeros is six bytes and gives 5, because the
// first zero is part of the file and the parser has to see it.
TEST(ParsedLength, LeavesOutALastZeroByteOnly) {
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t parsed;
    } rows[] = {
        {"a file's bytes and their zero byte", "<r/>\0"s, 4},
        {"a last byte that is not zero", "<r/>"s, 4},
        {"two zero bytes: the first is the file's", "<r/>\0\0"s, 5},
        {"a lone zero byte", "\0"s, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Xml::parsedLength(row.bytes.data(),
                                            static_cast<std::int32_t>(row.bytes.size())),
                  row.parsed);
    }
    EXPECT_EQ(Norvik::Xml::parsedLength(nullptr, 3), 0);
    // With a length of 0 there is no last byte, so the answer must come before any look at the
    // data.
    EXPECT_EQ(Norvik::Xml::parsedLength("x", 0), 0);
}

TEST(LoadXmlFile, TreeHoldsNoCommentNodes) {
    TempDir dir;
    const std::string path = dir.write(
        "comments.xml", "<!-- head --><r><!-- a --><answer/><!-- b --><x>t<!-- c -->u</x></r>");
    const XmlDocument document = Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(path));
    ASSERT_FALSE(document.empty());
    auto* const dom = document.get();
    // The document node itself is wrapped below, because the comments before and after the root
    // are its children and would not be seen from the root element.
    ASSERT_NE(dom, nullptr);
    // Nothing but the root element at the top, and nothing but elements and joined text below.
    EXPECT_EQ(XmlTest::describe(Norvik::Xml::getChildren(Norvik::Xml::XmlNode(document, dom), u"")),
              std::vector<std::string>{"r"});
    const Norvik::Xml::XmlNode root = Norvik::Xml::getRootElement(document);
    EXPECT_EQ(XmlTest::describe(Norvik::Xml::getChildren(root, u"")),
              (std::vector<std::string>{"answer", "x"}));
    const Norvik::Xml::XmlNodeList x = Norvik::Xml::getChildren(root, u"x");
    ASSERT_EQ(x.size(), 1u);
    // The text on both sides of the comment forms one node, `tu`. Two nodes, `t` and `u`, would
    // mean the comment had split the text.
    EXPECT_EQ(XmlTest::describe(Norvik::Xml::getChildren(x[0], u"")),
              std::vector<std::string>{"#text:tu"});
}

// A path that cannot be opened as a file is not a failure: no exception leaves the loader. This
// differs from a file that opens and then cannot be read, which is reported through
// XmlParseFailure.
TEST(LoadXmlFile, PathsThatAreNoFileGiveTheEmptyDocumentSilently) {
    TempDir dir;
    const std::string rows[] = {
        dir.file("missing.xml"),
        dir.path(),
        dir.path() + "/missing/nested.xml",
        "",
    };
    for (const auto& path : rows) {
        SCOPED_TRACE("path '" + path + "'");
        StdoutRedirect output;
        EXPECT_TRUE(Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(path)).empty());
        EXPECT_EQ(output.stop(), "");
    }
}

// The system takes a name only up to its first zero character, which names another file: such a
// name is refused as one that cannot be opened, never cut at the zero.
TEST(LoadXmlFile, NameHoldingAZeroCharacterIsRefused) {
    TempDir dir;
    const std::u16string path =
        Norvik::Text::toUtf16(dir.write("m_events.xml", "<r><answer v=\"1\"/></r>"));
    // Shows first that the file can be read under its proper name, so the empty documents below
    // are due to the zero character and not to a missing file.
    ASSERT_EQ(attributeValues(answersOf(Norvik::Xml::loadXmlFile(path)), u"v"),
              std::vector<std::string>{"1"})
        << "the file itself is read";
    // The names are put together with single characters because a literal with a zero inside would
    // be cut there when appended as a C string.
    const struct {
        const char* name;
        std::u16string fileName;
    } rows[] = {
        {"a zero after the whole name", path + u'\0' + u"_products.xml"},
        {"a zero at the end", path + u'\0'},
        {"a zero alone", std::u16string(1, u'\0')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Norvik::Xml::ReadOnlyFile file;
        // The refusal is checked on the file class and again through the loader.
        EXPECT_FALSE(file.open(row.fileName));
        EXPECT_FALSE(file.isOpen());
        StdoutRedirect output;
        EXPECT_TRUE(Norvik::Xml::loadXmlFile(row.fileName).empty());
        EXPECT_EQ(output.stop(), "");
    }
}

TEST(LoadXmlFile, FileOfTwoGigabytesIsNotRead) {
    // A sparse file: a document at its start, zeros up to 0x7FFFFFFF bytes. Read, it would give
    // a root element; refused by its length, it gives nothing.
    TempDir dir;
    const std::string path = dir.write("huge.xml", "<r><answer v=\"1\"/></r>");
    // 0x7FFFFFFF is 2147483647, the largest std::int32_t. With the zero byte added after the
    // content, the length would no longer fit the type in which buffer lengths are passed to the
    // parser.
    std::filesystem::resize_file(path, 0x7FFFFFFF);
    StdoutRedirect output;
    EXPECT_TRUE(Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(path)).empty());
    EXPECT_EQ(output.stop(), "");
}

TEST(ReadXmlFile, ParsesAnOpenFileAndLeavesItOpen) {
    TempDir dir;
    const std::string path = dir.write("m.xml", "<r><answer v=\"&nbsp;\"/></r>");
    Norvik::Xml::ReadOnlyFile file;
    ASSERT_TRUE(file.open(Norvik::Text::toUtf16(path)));
    const XmlDocument document = Norvik::Xml::readXmlFile(file);
    // The caller keeps ownership: reading borrows the open file and does not close it.
    EXPECT_TRUE(file.isOpen());
    // `\xC2\xA0` is U+00A0 in UTF-8, which shows that the edit is also made when the file was
    // opened by the caller.
    EXPECT_EQ(attributeValues(answersOf(document), u"v"), std::vector<std::string>{"\xC2\xA0"});
}

} // namespace
