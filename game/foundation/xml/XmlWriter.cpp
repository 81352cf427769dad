/*
 * Turns a node tree back into XML text, with tabs and line breaks when formatting is on. Write
 * puts out one element's tags and WriteContent its content, and the two call each other down the
 * tree while appending to one shared string. A node without a name, such as the parse root, writes
 * its content only.
 */
#include "game/foundation/xml/XmlEscape.h"
#include "game/foundation/xml/XmlNode.h"

// Writes a node and its content in document order.
class XmlWriter {
public:
    XmlWriter(std::string& out, bool format) : out_(out), format_(format) {}

    void Write(const XmlNode& node, int depth) {
        if (!node.Name()) {
            WriteContent(node, depth, depth);
            return;
        }
        const bool hasContent =
            !node.children_.empty() || !node.texts_.empty() || !node.clears_.empty();
        Indent(depth);
        out_ += node.IsDeclaration() ? "<?" : "<";
        out_ += node.name_;
        // This space, or the one WriteAttribute leaves after each attribute, is always the last
        // character here. The branches below overwrite it, so `<a x="1" ` becomes `<a x="1">` or
        // `<a x="1"/>`; an attribute that did not end in a space would lose its last character.
        out_ += ' ';
        for (const XmlAttribute& attribute : node.attributes_)
            WriteAttribute(attribute);
        if (node.IsDeclaration()) {
            out_.back() = '?';
            out_ += '>';
            LineEnd();
            // A declaration has no end tag, and its child elements stay at its own depth, so the
            // document element is not indented under `<?xml ...?>`.
            WriteContent(node, depth, depth + 1);
            return;
        }
        if (!hasContent) {
            out_.back() = '/';
            out_ += '>';
            LineEnd();
            return;
        }
        out_.back() = '>';
        LineEnd();
        WriteContent(node, depth + 1, depth + 1);
        Indent(depth);
        out_ += "</" + node.name_ + ">";
        LineEnd();
    }

private:
    // An attribute without a value is written as its name alone.
    void WriteAttribute(const XmlAttribute& attribute) {
        if (attribute.name.empty())
            return;
        out_ += attribute.name;
        if (attribute.hasValue)
            out_ += "=\"" + XmlEscapeAlloc(attribute.value.c_str()) + "\"";
        out_ += ' ';
    }

    // Children at `depth`; texts and clear sections on their own lines at
    // `textDepth`, one level below their element.
    void WriteContent(const XmlNode& node, int depth, int textDepth) {
        // Each entry packs an index and a kind as index * 4 + kind: 9 means index 2 in the list of
        // kind 1. Going through the entries keeps children, texts and clear sections in their
        // mixed order.
        for (const uint32_t entry : node.order_) {
            const size_t index = entry / 4;
            switch (entry % 4) {
            case kXmlChild:
                Write(*node.children_[index], depth);
                break;
            case kXmlText:
                Indent(textDepth);
                out_ += XmlEscapeAlloc(node.texts_[index].c_str());
                LineEnd();
                break;
            case kXmlClear: {
                const XmlClear& clear = node.clears_[index];
                Indent(textDepth);
                // Written without escaping, since the reader keeps these sections verbatim too.
                out_ += std::string(clear.opener) + clear.text + clear.closer;
                LineEnd();
                break;
            }
            default:
                break;
            }
        }
    }

    void Indent(int depth) {
        if (format_)
            out_.append(static_cast<size_t>(depth), '\t');
    }

    void LineEnd() {
        if (format_)
            out_ += '\n';
    }

    std::string& out_;
    bool format_;
};

std::string XmlNode::ToString(bool format) const {
    std::string out;
    XmlWriter(out, format).Write(*this, 0);
    return out;
}
