// The layer's own parser against the parser library's: with white space kept the trees are the
// same node for node; without it they differ by the text nodes that hold only white space, and
// by nothing else, and the parse reports the same problems at the same places either way.

#include "xml/CNorvikXercesErrorHandler.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlParseObserver.h"
#include "xml/XmlParserInput.h"
#include "xml/XmlParserSettings.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace XERCES_CPP_NAMESPACE;
using Norvik::Xml::XmlLoadOptions;
using Norvik::Xml::XmlPlace;
using Norvik::Xml::XmlProblemLevel;

// Xerces gives a null value for nodes that have none, elements among them; those become an empty
// string here, as the string constructor may not be given null.
std::string utf8(const XMLCh* text) {
    return text != nullptr ? Norvik::Text::toUtf8(std::u16string(text)) : std::string();
}

// The node type decides before the characters do: a CDATA section has its own type, so one that
// holds only spaces is not counted as white-space text and must stand in both trees.
bool onlyWhiteSpace(const DOMNode* node) {
    const XMLCh* const value = node->getNodeValue();
    return node->getNodeType() == DOMNode::TEXT_NODE && value != nullptr &&
           XMLChar1_0::isAllSpaces(value, XMLString::stringLen(value));
}

// Every node below `node`, one line each, indented by depth: kind, name, value, attributes.
void describeTree(const DOMNode* node, int depth, bool leaveOutWhiteSpace, std::string& out) {
    // The walk is depth first in document order, so two equal strings mean the same nodes, nesting
    // and order. The start node gets no line itself, which lets a document be passed with depth 0
    // for its root.
    for (const DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        // Skipping the node loses nothing beneath it, since a text node has no children.
        if (leaveOutWhiteSpace && onlyWhiteSpace(child))
            continue;
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        // For <r><answer a="1"/>x</r> the lines are "1 r", then indented by two spaces "1 answer
        // a=[1]" and "3 #text [x]"; the first number is the DOM node type.
        out += std::to_string(child->getNodeType()) + " " + utf8(child->getNodeName());
        // The brackets show where a value starts and ends, so a difference of a single space or
        // line end inside a text is seen.
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            out += " [" + utf8(child->getNodeValue()) + "]";
        // Nodes other than elements have no attribute map and return null. Attributes are written
        // in the map's own order, so the two parsers must agree on that order too.
        if (const DOMNamedNodeMap* attributes = child->getAttributes()) {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                const DOMNode* attribute = attributes->item(i);
                out += " " + utf8(attribute->getNodeName()) + "=[" +
                       utf8(attribute->getNodeValue()) + "]";
            }
        }
        out += '\n';
        describeTree(child, depth + 1, leaveOutWhiteSpace, out);
    }
}

// Turns each callback into one line of text, so that two parses are compared with a single ==, the
// order of the calls included. The views passed in are converted during the call, so no event
// refers to the parser's memory afterwards.
struct Watched final : Norvik::Xml::XmlParseObserver {
    std::vector<std::string> events;

    void elementStarted(const Norvik::Xml::XmlStartTag& tag, XmlPlace place, std::size_t depth,
                        std::u16string_view entity) override {
        std::string text = "element " + Norvik::Text::toUtf8(tag.name());
        for (std::size_t i = 0; i < tag.attributeCount(); ++i)
            text += " " + Norvik::Text::toUtf8(tag.attribute(i).name) + "=" +
                    Norvik::Text::toUtf8(tag.attribute(i).value);
        // The last part names the entity the element came from and is '' for an element written in
        // the document itself: with <!ENTITY e "<answer a='e'/>">, the reference gives "element
        // answer a=e at 4:49 depth 1 from 'e'".
        events.push_back(text + at(place) + " depth " + std::to_string(depth) + " from '" +
                         Norvik::Text::toUtf8(entity) + "'");
    }
    void elementEnded(XmlPlace place) override { events.push_back("end" + at(place)); }
    void commentRead(std::u16string_view text, XmlPlace place) override {
        events.push_back("comment [" + Norvik::Text::toUtf8(text) + "]" + at(place));
    }
    void textRead(XmlPlace place) override { events.push_back("text" + at(place)); }
    void instructionRead(std::u16string_view target, XmlPlace place) override {
        events.push_back("instruction " + Norvik::Text::toUtf8(target) + at(place));
    }
    void entityStarted(std::u16string_view name, XmlPlace place) override {
        events.push_back("entity " + Norvik::Text::toUtf8(name) + at(place));
    }
    void entityEnded(std::u16string_view name, XmlPlace place) override {
        events.push_back("entity end " + Norvik::Text::toUtf8(name) + at(place));
    }
    void problemReported(XmlProblemLevel level, XmlPlace place,
                         std::u16string_view message) override {
        // The level goes in as the number of its enumerator, so reordering the enum changes these
        // texts; the position test below looks for "problem 2".
        events.push_back("problem " + std::to_string(static_cast<int>(level)) + at(place) + " " +
                         Norvik::Text::toUtf8(message));
    }
    static std::string at(XmlPlace place) {
        return " at " + std::to_string(place.line) + ":" + std::to_string(place.column);
    }
};

struct Reading {
    bool gaveUp = false; ///< the parser ended the parse with an exception
    std::string tree;    ///< empty when no document with a root element resulted
};

// The parser library's own DOM parser with the layer's settings: the tree as it has always been.
Reading libraryParse(const std::vector<char>& prepared, bool leaveOutWhiteSpace) {
    // The size counts the terminating zero that the caller has appended. Input, error handler and
    // settings come from the layer, so what remains to be compared is the parser class that builds
    // the tree.
    const Norvik::Xml::XmlParserInput input(prepared.data(),
                                            static_cast<std::int32_t>(prepared.size()));
    MemoryManager* const memory = Norvik::Xml::XmlParserSettings::memoryManager();
    XercesDOMParser parser(nullptr, memory, nullptr);
    const std::unique_ptr<MemBufInputSource> source = input.makeSource(memory);
    Norvik::CNorvikXercesErrorHandler handler(nullptr, false);
    Norvik::Xml::XmlParserSettings settings(handler, input.contentLength());
    // The settings must be on the parser before parse() is called; set later, they would not
    // govern this tree.
    settings.applyTo(parser);
    Reading reading;
    try {
        parser.parse(*source);
    } catch (const OutOfMemoryException&) {
        // In Xerces this exception does not derive from XMLException, so it needs a handler of its
        // own. Both handlers leave the tree empty, as the layer's side does when its parse throws.
        reading.gaveUp = true;
        return reading;
    } catch (const XMLException&) {
        reading.gaveUp = true;
        return reading;
    }
    // The document belongs to the parser and dies with it at the end of this function, so it is
    // turned into text here and no node pointer leaves.
    const DOMDocument* const document = parser.getDocument();
    if (document != nullptr && document->getDocumentElement() != nullptr)
        describeTree(document, 0, leaveOutWhiteSpace, reading.tree);
    return reading;
}

Reading layerParse(const std::vector<char>& prepared, const XmlLoadOptions& options) {
    Reading reading;
    try {
        const Norvik::Xml::XmlDocument document = Norvik::Xml::parsePreparedXml(
            prepared.data(), static_cast<std::int32_t>(prepared.size()), options);
        // No white space is filtered out here, whatever the options say: a white-space node that
        // the layer should have dropped must show up as a difference. Only the library's tree is
        // filtered, in libraryParse.
        if (!document.empty())
            describeTree(document.get(), 0, false, reading.tree);
    } catch (const Norvik::Xml::XmlParseFailure&) {
        reading.gaveUp = true;
    }
    return reading;
}

// Both parsers on `content`, prepared as a file read from disk is.
void expectSameParse(const std::string& content) {
    // The preparation works on the buffer itself, so the content is copied into one that may be
    // changed. The zero is appended first and counted in the size; all four parses below then read
    // the same prepared bytes.
    std::vector<char> bytes(content.begin(), content.end());
    bytes.push_back('\0');
    Norvik::Xml::prepareXmlBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));

    const Reading library = libraryParse(bytes, false);
    Watched keptWatch;
    // The first option keeps the white space, the second is the observer. Each parse has an
    // observer of its own, since the events pile up in it.
    const Reading kept = layerParse(bytes, {true, &keptWatch, false});
    EXPECT_EQ(kept.gaveUp, library.gaveUp);
    EXPECT_EQ(kept.tree, library.tree) << "with white space kept, the trees must be the same";

    const Reading libraryLean = libraryParse(bytes, true);
    Watched leanWatch;
    const Reading lean = layerParse(bytes, {false, &leanWatch, false});
    EXPECT_EQ(lean.gaveUp, libraryLean.gaveUp);
    EXPECT_EQ(lean.tree, libraryLean.tree)
        << "without it, only the white-space text may be missing";
    // White-space text that is left out of the tree must still be reported to the observer, at the
    // same place. An observer that works out positions from these calls would otherwise depend on
    // the option.
    EXPECT_EQ(leanWatch.events, keptWatch.events);
}

// Binary mode keeps line ends and odd bytes as they are on disk. A file that cannot be opened
// reads as empty.
std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes must really be UTF-16, as the declaration says. About every second one is zero, so the
// content travels as a string with its length and not as a zero-terminated one.
std::string utf16Document() {
    return TestSupport::utf16FileBytes(
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>\n  <answer c=\"B\u00fcro\" state=\"1\"/>"
        u"\n  text \n</r>\n");
}

// Enough text between entries that the scanner hands it over in several pieces.
std::string longDocument() {
    std::string text = "<product_evidence>\n";
    for (int i = 0; i < 3000; ++i) {
        text += "  <answer product_class=\"C" + std::to_string(i) + "\" state=\"" +
                std::to_string(i % 7) + "\"/>";
        // The line end after the second alternative belongs to that alternative alone. Entry 5 is
        // followed by a line end, " \t  x" and 5 spaces, with the next entry on the same line;
        // entry 6 by 7 spaces and a line end. So runs of white space of many lengths, with and
        // without a letter before them, meet the borders between pieces.
        text += i % 5 == 0 ? "\n \t  x" + std::string(static_cast<std::size_t>(i % 37), ' ')
                           : std::string(static_cast<std::size_t>(1 + i % 41), ' ') + "\n";
    }
    return text + "</product_evidence>\n";
}

} // namespace

// Rows with broken documents count as much as the good ones: both parsers must stop at the same
// point with the same partial tree. In the row of nested entities, &f; stands for 1 + 10 + 100 +
// 1000 + 10000 + 100000 = 111111 expansions and a million letters if nothing stops it.
TEST(XmlDomParser, BuildsTheLibrarysTreeButForWhiteSpaceText) {
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"entries and the white space between them",
         "<r>\n  <answer a=\"1\"/>\n\t<answer a=\"2\">  </answer>\r\n</r>"},
        {"text between entries, with white space around it",
         "<r>\n  x  <answer a=\"1\"/> y\n<answer a=\"2\"/>\n</r>"},
        {"comments between entries", "<r>\n <!-- one -->\n <answer a=\"1\"/> <!--two--> </r>"},
        {"CDATA, also of white space only",
         "<r> <![CDATA[   ]]> <answer a=\"1\"/><![CDATA[ x ]]>  </r>"},
        {"character references to white space and to a letter",
         "<r>&#32;&#10;<answer a=\"1\"/>  &#120;  <answer a=\"2\"/>&#9;</r>"},
        {"text that white space from references or entities goes on",
         "<!DOCTYPE r [<!ENTITY s \"  \">]><r>x&#32;&#9;<answer a=\"1\"/>y&s;&s;</r>"},
        {"internal entities holding entries and white space",
         "<!DOCTYPE r [<!ENTITY e \"  <answer a='e'/>  \"><!ENTITY s \"   \">]>\n"
         "<r>\n  &e;\n  &s;<answer a=\"1\"/>&s;x&s;</r>"},
        {"a processing instruction between entries", "<r>\n <?p d?>\n <answer a=\"1\"/>\n</r>"},
        {"a root that is never closed", "<r>\n  <answer a=\"1\"/>\n  <answer a=\"2\"/>\n  "},
        {"a broken entry after good ones", "<r>\n <answer a=\"1\"/>\n <answer a=\"2\" \n</r>"},
        {"white space only, then the end", "<r>   \n   </r>"},
        {"the rewritten no-break space and the first parameter entity",
         "<!DOCTYPE r [%lp_ents;]>\n<r>\n <answer a=\"1&nbsp;2\"/>&nbsp;\n</r>"},
        {"UTF-16 with a byte-order mark", utf16Document()},
        {"no root element", "  \n  "},
        {"nested entities beyond the expansion limit",
         "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
         "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
         "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
         "<r>&f;</r>"},
        {"text handed over in pieces", longDocument()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectSameParse(row.content);
    }
}

TEST(XmlDomParser, BuildsTheLibrarysTreeForTheFuzzCorporaAndTheirFindings) {
    // Folders without files would let the loop pass with nothing compared, hence the count. A
    // folder that does not exist makes directory_iterator throw, which fails the test as well.
    std::size_t files = 0;
    for (const char* folder : {PEEC_XML_CORPUS, PEEC_FUZZ_REGRESSIONS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            expectSameParse(fileContent(entry.path()));
            ++files;
        }
    }
    EXPECT_GT(files, 0u) << "the corpora were not found";
}

// The bytes go to the parser without prepareXmlBytes, so the columns below can be counted directly
// in the text above them.
TEST(XmlDomParser, TellsTheObserverWhereElementsTextCommentsAndProblemsStand) {
    const std::string content = "<!DOCTYPE r [<!ENTITY e \"<answer a='e'/>\">]>\n"
                                "<r>\n  <!--tshost: accept duplicate-key-->\n"
                                "  <answer a=\"1\" b=\"x&amp;y\"><inner/></answer>&e;<?answer?>\n"
                                "  <answer a=\"2\" a=\"3\"/>\n</r>";
    std::vector<char> bytes(content.begin(), content.end());
    bytes.push_back('\0');
    Watched watched;
    const Norvik::Xml::XmlDocument document = Norvik::Xml::parsePreparedXml(
        bytes.data(), static_cast<std::int32_t>(bytes.size()), {false, &watched, false});
    ASSERT_FALSE(document.empty());
    const std::vector<std::string> expected = {
        "element r at 2:4 depth 0 from ''",
        "text at 3:3",
        "comment [tshost: accept duplicate-key] at 3:38",
        "text at 4:3",
        "element answer a=1 b=x&y at 4:29 depth 1 from ''",
        "element inner at 4:37 depth 2 from ''",
        "end at 4:37",
        "end at 4:46",
        "entity e at 4:49",
        "element answer a=e at 4:49 depth 1 from 'e'",
        "end at 4:49",
        "entity end e at 4:49",
        "instruction answer at 4:59",
        "text at 5:3",
    };
    // One event more than the list must exist, because the check after the loop reads it; the
    // assertion also keeps the loop inside the vector.
    ASSERT_GT(watched.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(watched.events[i], expected[i]) << "event " << i;
    // A search by rfind from position 0 can match only at the very start, so this tests a prefix.
    // Column and wording of the duplicate attribute's report are left open.
    EXPECT_EQ(watched.events[expected.size()].rfind("problem 2 at 5:", 0), 0u)
        << watched.events[expected.size()];
}
