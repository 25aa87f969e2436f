#pragma once

#include "xml/XmlNode.h"

#include <functional>
#include <string>
#include <string_view>

namespace Norvik::Xml {

/// The root element of `document`; the empty handle when the document is empty or has no root.
XmlNode getRootElement(const XmlDocument& document);

/// The direct children of `node` that match `pattern`, in document order; empty for an invalid
/// handle. Patterns: "" or "*" every child, a name the children of that name, "!name" every
/// child of another name. Text children are left out when the parser flagged them ignorable and
/// they hold only white space; with "!" they are taken only when they hold more than white space
/// and are not flagged.
XmlNodeList getChildren(const XmlNode& node, const std::u16string& pattern);

/// Calls `visit` with each child that `getChildren(node, pattern)` answers, in the same order,
/// without building the list: one pass over a large document instead of two.
void forEachChild(const XmlNode& node, const std::u16string& pattern,
                  const std::function<void(const XmlNode&)>& visit);

/// The value of the attribute `name` of the element at `node`; empty text when the handle is
/// invalid or not an element, the name is empty, or the attribute is absent.
std::u16string getAttributeValue(const XmlNode& node, const std::u16string& name);

/// `getAttributeValue` without the copy: the text as the document holds it, valid as long as the
/// document lives.
std::u16string_view getAttributeView(const XmlNode& node, const std::u16string& name);

} // namespace Norvik::Xml
