// Bytes of a mapping file through the byte edits, the parser and the tree walk the readers use.
// Checks, beyond "no crash, no leak": the edits against a plain second implementation, and the
// pattern rules of getChildren against each other on every node visited.

#include "FuzzSupport.h"

#include "common/StringFunctions.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlTree.h"

#include <xercesc/dom/DOMNode.hpp>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Norvik::Xml::XmlNode;
using Norvik::Xml::XmlNodeList;
using XERCES_CPP_NAMESPACE::DOMNode;

// The edits as the format describes them, written the slow and obvious way.
void referencePrepare(std::vector<char>& bytes) {
    const std::size_t length = bytes.size();
    if (length == 0 || bytes[length - 1] != '\0')
        return;
    const std::size_t end = std::strlen(bytes.data());
    auto matchesAt = [&](std::size_t at, const char* word) {
        const std::size_t n = std::strlen(word);
        return at + n <= end && std::memcmp(bytes.data() + at, word, n) == 0;
    };
    if (length > 9) {
        for (std::size_t at = 0; at < end; ++at) {
            if (matchesAt(at, "%lp_ents;")) {
                std::memset(bytes.data() + at, ' ', 9);
                break;
            }
        }
    }
    if (length > 6) {
        for (std::size_t at = 0; at < end; ++at) {
            if (matchesAt(at, "&nbsp;"))
                std::memcpy(bytes.data() + at, "&#160;", 6);
        }
    }
}

std::u16string nameOf(const XmlNode& node) {
    const char16_t* name = node.node()->getNodeName();
    return name == nullptr ? std::u16string() : std::u16string(name);
}

bool isText(const XmlNode& node) {
    return nameOf(node) == u"#text";
}

bool sameNodes(const XmlNodeList& a, const XmlNodeList& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].node() != b[i].node())
            return false;
    }
    return true;
}

XmlNodeList keep(const XmlNodeList& list, bool (*wanted)(const XmlNode&)) {
    XmlNodeList out;
    for (const XmlNode& node : list) {
        if (wanted(node))
            out.push_back(node);
    }
    return out;
}

bool notText(const XmlNode& node) {
    return !isText(node);
}

// What the patterns promise about one another, on the children of `node`.
void checkPatterns(const XmlNode& node) {
    const XmlNodeList all = Norvik::Xml::getChildren(node, u"");
    const XmlNodeList star = Norvik::Xml::getChildren(node, u"*");
    const XmlNodeList answers = Norvik::Xml::getChildren(node, u"answer");
    const XmlNodeList texts = Norvik::Xml::getChildren(node, u"#text");
    const XmlNodeList notAnswers = Norvik::Xml::getChildren(node, u"!answer");
    const XmlNodeList bang = Norvik::Xml::getChildren(node, u"!");
    const XmlNodeList bangStar = Norvik::Xml::getChildren(node, u"!*");
    const XmlNodeList bangText = Norvik::Xml::getChildren(node, u"!#text");

    Fuzz::check(sameNodes(all, star), "\"\" and \"*\" differ");
    Fuzz::check(sameNodes(bang, bangStar), "\"!\" and \"!*\" differ");
    Fuzz::check(sameNodes(keep(star, isText), texts),
                "\"#text\" is not the text children of \"*\"");
    Fuzz::check(sameNodes(keep(star, notText), keep(bang, notText)),
                "\"*\" and \"!\" give different elements");
    Fuzz::check(sameNodes(keep(bang, notText), bangText),
                "\"!#text\" is not the non-text of \"!\"");
    for (const XmlNode& child : answers)
        Fuzz::check(nameOf(child) == u"answer", "\"answer\" gave another name");
    for (const XmlNode& child : notAnswers)
        Fuzz::check(nameOf(child) != u"answer", "\"!answer\" gave an answer");
    Fuzz::check(answers.size() + keep(notAnswers, notText).size() == keep(star, notText).size(),
                "\"answer\" and \"!answer\" do not split the elements");
    // "!" takes a text child only when "*" takes it too.
    std::size_t at = 0;
    for (const XmlNode& text : keep(bang, isText)) {
        while (at < star.size() && star[at].node() != text.node())
            ++at;
        Fuzz::check(at < star.size(), "\"!\" gave a text child that \"*\" left out");
    }
    for (const XmlNode& text : keep(bang, isText)) {
        const char16_t* value = text.node()->getNodeValue();
        Fuzz::check(value != nullptr && !Norvik::Text::trimWhiteSpace(value).empty(),
                    "\"!\" gave a blank text child");
    }
}

void readAttributes(const XmlNode& node) {
    static const std::u16string names[] = {u"product_class", u"source_id", u"event_id",
                                           u"eec",           u"state",     u""};
    const bool element = node.node()->getNodeType() == DOMNode::ELEMENT_NODE;
    for (const std::u16string& name : names) {
        const std::u16string value = Norvik::Xml::getAttributeValue(node, name);
        if (!element || name.empty())
            Fuzz::check(value.empty(), "an attribute where there can be none");
        (void)Norvik::Text::toInteger(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 0x7FFFFFFF)
        return 0;
    // Without a zero at the end the edits must leave every byte alone.
    if (size > 0 && data[size - 1] != 0) {
        std::vector<char> raw(data, data + size);
        Norvik::Xml::prepareXmlBytes(raw.data(), static_cast<std::int32_t>(size));
        Fuzz::check(std::memcmp(raw.data(), data, size) == 0, "edits without a final zero byte");
    }

    // As readXmlFile hands them over: the bytes and one zero byte.
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    std::vector<char> expected = bytes;
    referencePrepare(expected);
    std::vector<char> prepared = bytes;
    Norvik::Xml::prepareXmlBytes(prepared.data(), static_cast<std::int32_t>(prepared.size()));
    Fuzz::check(prepared == expected, "prepareXmlBytes differs from the reference edits");

    XmlNodeList kept;
    {
        Norvik::Xml::XmlDocument document;
        try {
            document = Norvik::Xml::parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        } catch (const Norvik::Xml::XmlParseFailure&) {
            // No document: the edits must still be those of the reference.
        }
        Fuzz::check(bytes == expected, "parseXml edited the buffer differently");
        const XmlNode root = Norvik::Xml::getRootElement(document);
        Fuzz::check(document.empty() != root.valid(), "a document without a root element");
        if (!root.valid())
            return 0;

        // Breadth first over a bounded part of the tree, so deep or wide documents stay quick.
        std::deque<XmlNode> pending{root};
        std::size_t visited = 0;
        while (!pending.empty() && visited < 256) {
            const XmlNode node = pending.front();
            pending.pop_front();
            ++visited;
            checkPatterns(node);
            readAttributes(node);
            for (const XmlNode& child : Norvik::Xml::getChildren(node, u"*"))
                pending.push_back(child);
        }
        kept = Norvik::Xml::getChildren(root, u"answer");
    }
    // The handles alone keep the document alive.
    for (const XmlNode& node : kept)
        Fuzz::check(nameOf(node) == u"answer", "a kept handle lost its node");
    return 0;
}
