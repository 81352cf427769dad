// A small, forgiving XML document tree: reference-counted element nodes with
// their attributes, texts, child elements and verbatim "clear" sections (CDATA,
// comments and the like), and the order in which they appeared. Names compare
// without regard to case; texts are single-byte.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum XmlError : int32_t {
    kXmlOk = 0,
    kXmlUnmatchedEndTagWarning = 1,
    kXmlNoData = 2,
    kXmlFirstTokenNotStartTag = 3,
    kXmlMissingStartTagName = 4,
    kXmlMissingEndTagName = 5,
    kXmlUnmatchedQuote = 6,
    kXmlUnmatchedEndTag = 7,
    kXmlUnexpectedToken = 8,
    kXmlInvalidTag = 9,
    kXmlNoElements = 10,
    kXmlFileNotFound = 11,
    kXmlFirstTagNotFound = 12,
    kXmlTooDeep = 13,
    kXmlTooLarge = 14,
};

// Documents come from devices on the local network: these bound what a
// reader accepts.
constexpr int kXmlMaxDepth = 256;
constexpr size_t kXmlMaxSize = 1 << 20;

struct XmlResults {
    int32_t error = kXmlOk;
    int32_t line = 0;
    int32_t column = 0;
};

const char* XmlErrorText(int32_t code);

struct XmlAttribute {
    std::string name;
    std::string value;
    bool hasValue = false; // false for an attribute written without a value
};

struct XmlClear {
    const char* opener = nullptr;
    std::string text;
    const char* closer = nullptr;
};

enum XmlContentKind : int32_t {
    kXmlChild = 0,
    kXmlAttributeKind = 1,
    kXmlText = 2,
    kXmlClear = 3,
    kXmlNone = 4,
};

class XmlNode;

// A counted reference to a node; the empty reference answers every accessor
// with 0, null or another empty reference.
class XmlNodeRef {
public:
    XmlNodeRef() = default;
    explicit XmlNodeRef(std::shared_ptr<XmlNode> node) : node_(std::move(node)) {}

    const XmlNode* operator->() const;
    const XmlNode& operator*() const { return *operator->(); }
    bool IsEmpty() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNodeRef& other) const { return node_ == other.node_; }

private:
    std::shared_ptr<XmlNode> node_;
};

struct XmlContents {
    int32_t kind = kXmlNone;
    XmlNodeRef child;
    const XmlAttribute* attribute = nullptr;
    const char* text = nullptr;
    const XmlClear* clear = nullptr;
};

class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    // Children still referenced elsewhere lose their parent.
    ~XmlNode();

    // Null for the invisible root of a parsed document.
    const char* Name() const { return hasName_ ? name_.c_str() : nullptr; }
    bool IsDeclaration() const { return declaration_; }
    const XmlNode* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    int TextCount() const { return static_cast<int>(texts_.size()); }
    int ClearCount() const { return static_cast<int>(clears_.size()); }
    int AttributeCount() const { return static_cast<int>(attributes_.size()); }
    int ElementCount() const;
    XmlNodeRef ChildByIndex(int i) const;
    const XmlAttribute* AttributeAt(int i) const;
    const XmlClear* ClearAt(int i) const;
    // The first text, or null.
    const char* Text() const;
    // The i-th item in document order.
    XmlContents Contents(int i) const;

    // Children whose whole name equals `name`.
    int CountChildren(const char* name) const;
    // From `index` on, the first child whose name, or the part after its first
    // ':', equals `name`; `index` moves past it.
    XmlNodeRef NextChild(const char* name, int& index) const;
    XmlNodeRef ChildAt(const char* name, int n) const;
    // From `index` on, the value of the first attribute of that name (null when
    // none, or when it has no value); `index` moves past it.
    const char* Attribute(const char* name, int& index) const;
    const char* AttributeOf(const char* name, int n) const;
    bool HasAttribute(const char* name) const;

    // The node as XML text, indented with tabs when `format` is set.
    std::string ToString(bool format) const;

private:
    friend class XmlReader;
    friend class XmlWriter;

    void SetName(std::string name, bool declaration);
    void AddChild(const std::shared_ptr<XmlNode>& child);
    void AddText(std::string text);
    void AddClear(XmlClear clear);
    void AddAttribute(XmlAttribute attribute);
    void AddOrder(size_t index, XmlContentKind kind);

    std::string name_;
    bool hasName_ = false;
    bool declaration_ = false;
    XmlNode* parent_ = nullptr;
    std::vector<std::shared_ptr<XmlNode>> children_;
    std::vector<std::string> texts_;
    std::vector<XmlClear> clears_;
    std::vector<XmlAttribute> attributes_;
    // index * 4 + kind for every child, attribute, text and clear section.
    std::vector<uint32_t> order_;
};

// Case-insensitive comparison of two names.
bool XmlNamesEqual(const char* a, const char* b);
