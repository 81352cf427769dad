/*
 * Holds a document tree that callers walk through XmlNodeRef. Each node keeps children, texts,
 * clear sections and attributes in separate vectors, and order_ records how they were mixed; the
 * Add methods extend both together, and Contents reads the order back. Children are held by
 * counted references while the parent link is a plain pointer, so the destructor has to cut it.
 * NextChild and Attribute resume from an index that the caller keeps.
 */
#include "game/foundation/xml/XmlNode.h"

#include <iterator>
#include <strings.h>

namespace {

const XmlNode& EmptyNode() {
    static const XmlNode empty;
    return empty;
}

// The part of a name after its first ':', or the whole name.
const char* LocalName(const char* name) {
    for (const char* c = name; *c; ++c) {
        if (*c == ':')
            return c + 1;
    }
    return name;
}

} // namespace

const char* XmlErrorText(int32_t code) {
    // In the order of the XmlError values, since the code is the index; a new code needs its text
    // at the same place.
    static const char* const kTexts[] = {
        "No error",
        "Warning: Unmatched end tag",
        "Error: No XML data",
        "Error: First token not start tag",
        "Error: Missing start tag name",
        "Error: Missing end tag name",
        "Error: Unmatched quote",
        "Error: Unmatched end tag",
        "Error: Unexpected token found",
        "Error: Invalid tag found",
        "Error: No elements found",
        "Error: File not found",
        "Error: First Tag not found",
        "Error: Nesting too deep",
        "Error: Document too large",
    };
    if (code < 0 || code >= static_cast<int32_t>(std::size(kTexts)))
        return "Unknown";
    return kTexts[code];
}

bool XmlNamesEqual(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

const XmlNode* XmlNodeRef::operator->() const {
    // An empty reference lands on a shared node without content, so chained lookups need no null
    // test.
    return node_ ? node_.get() : &EmptyNode();
}

// A child that a caller still refers to outlives this node, and its parent_ would otherwise
// dangle.
XmlNode::~XmlNode() {
    for (const auto& child : children_)
        child->parent_ = nullptr;
}

int XmlNode::ElementCount() const {
    return ChildCount() + TextCount() + ClearCount() + AttributeCount();
}

XmlNodeRef XmlNode::ChildByIndex(int i) const {
    if (i < 0 || i >= ChildCount())
        return {};
    return XmlNodeRef(children_[static_cast<size_t>(i)]);
}

const XmlAttribute* XmlNode::AttributeAt(int i) const {
    return i >= 0 && i < AttributeCount() ? &attributes_[static_cast<size_t>(i)] : nullptr;
}

const XmlClear* XmlNode::ClearAt(int i) const {
    return i >= 0 && i < ClearCount() ? &clears_[static_cast<size_t>(i)] : nullptr;
}

const char* XmlNode::Text() const {
    return texts_.empty() ? nullptr : texts_[0].c_str();
}

XmlContents XmlNode::Contents(int i) const {
    XmlContents contents;
    if (i < 0 || static_cast<size_t>(i) >= order_.size())
        return contents;
    const uint32_t entry = order_[static_cast<size_t>(i)];
    // Undoes AddOrder: entry 14 is index 3 of kind 2, the fourth text.
    const size_t index = entry / 4;
    contents.kind = static_cast<int32_t>(entry % 4);
    switch (contents.kind) {
    case kXmlChild:
        contents.child = XmlNodeRef(children_[index]);
        break;
    case kXmlAttributeKind:
        contents.attribute = &attributes_[index];
        break;
    case kXmlText:
        contents.text = texts_[index].c_str();
        break;
    default:
        contents.clear = &clears_[index];
        break;
    }
    return contents;
}

// Unlike in NextChild, a prefix counts as part of the name: a child "a:item" is not counted for
// "item", though ChildAt finds it.
int XmlNode::CountChildren(const char* name) const {
    int count = 0;
    for (const auto& child : children_)
        count += XmlNamesEqual(child->Name(), name) ? 1 : 0;
    return count;
}

XmlNodeRef XmlNode::NextChild(const char* name, int& index) const {
    for (int i = index < 0 ? 0 : index; i < ChildCount(); ++i) {
        const char* childName = children_[static_cast<size_t>(i)]->Name();
        if (childName && name &&
            (XmlNamesEqual(childName, name) || XmlNamesEqual(LocalName(childName), name))) {
            // Only a hit moves the index, to the place after it, so a loop can pass it back to get
            // the next match.
            index = i + 1;
            return XmlNodeRef(children_[static_cast<size_t>(i)]);
        }
    }
    return {};
}

XmlNodeRef XmlNode::ChildAt(const char* name, int n) const {
    // Matches are counted from 0, so n = 2 needs three hits; a miss or a negative n gives the
    // empty reference.
    int index = 0;
    XmlNodeRef found;
    for (int i = 0; i <= n; ++i) {
        found = NextChild(name, index);
        if (!found)
            break;
    }
    return found;
}

const char* XmlNode::Attribute(const char* name, int& index) const {
    for (int i = index < 0 ? 0 : index; i < AttributeCount(); ++i) {
        const XmlAttribute& attribute = attributes_[static_cast<size_t>(i)];
        if (XmlNamesEqual(attribute.name.c_str(), name)) {
            index = i + 1;
            return attribute.hasValue ? attribute.value.c_str() : nullptr;
        }
    }
    return nullptr;
}

const char* XmlNode::AttributeOf(const char* name, int n) const {
    int index = 0;
    const char* value = nullptr;
    for (int i = 0; i <= n; ++i) {
        // Attribute returns null both for a miss and for an attribute without a value. Only a miss
        // leaves the index unmoved, so the search goes on past valueless ones.
        const int before = index;
        value = Attribute(name, index);
        if (index == before)
            return nullptr;
    }
    return value;
}

bool XmlNode::HasAttribute(const char* name) const {
    for (const XmlAttribute& attribute : attributes_) {
        if (XmlNamesEqual(attribute.name.c_str(), name))
            return true;
    }
    return false;
}

void XmlNode::SetName(std::string name, bool declaration) {
    name_ = std::move(name);
    hasName_ = true;
    declaration_ = declaration;
}

void XmlNode::AddOrder(size_t index, XmlContentKind kind) {
    // Called before the item is stored, so the size passed in is the index it will get. Kinds 0 to
    // 3 fit the factor 4; the third text gives 2 * 4 + 2 = 10.
    order_.push_back(static_cast<uint32_t>(index * 4 + kind));
}

void XmlNode::AddChild(const std::shared_ptr<XmlNode>& child) {
    child->parent_ = this;
    AddOrder(children_.size(), kXmlChild);
    children_.push_back(child);
}

void XmlNode::AddText(std::string text) {
    AddOrder(texts_.size(), kXmlText);
    texts_.push_back(std::move(text));
}

void XmlNode::AddClear(XmlClear clear) {
    AddOrder(clears_.size(), kXmlClear);
    clears_.push_back(std::move(clear));
}

void XmlNode::AddAttribute(XmlAttribute attribute) {
    AddOrder(attributes_.size(), kXmlAttributeKind);
    attributes_.push_back(std::move(attribute));
}
