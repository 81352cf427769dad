/*
 * Swaps five special characters for entity references and back, both ways through the one table
 * kEntities. XmlEscape and XmlEscapeAlloc build on XmlEscapeReuse, which first sizes its buffer
 * with XmlEscapedLength. A null text counts as empty when escaping and unescaping.
 */
#include "game/foundation/xml/XmlEscape.h"

#include <cstring>
#include <strings.h>

namespace {

struct Entity {
    char character;
    const char* reference;
};

constexpr Entity kEntities[] = {
    {'"', "&quot;"}, {'\'', "&apos;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"},
};

const char* ReferenceFor(char c) {
    for (const Entity& entity : kEntities) {
        if (entity.character == c)
            return entity.reference;
    }
    return nullptr;
}

} // namespace

void XmlEscape(const char* text, char* destination) {
    std::string escaped;
    XmlEscapeReuse(text, escaped);
    // The + 1 copies the terminator too: "a<b" becomes 6 characters and writes 7.
    std::memcpy(destination, escaped.c_str(), escaped.size() + 1);
}

size_t XmlEscapedLength(const char* text) {
    size_t length = 0;
    for (const char* c = text; c && *c; ++c) {
        const char* reference = ReferenceFor(*c);
        length += reference ? std::strlen(reference) : 1;
    }
    return length;
}

std::string XmlEscapeAlloc(const char* text) {
    std::string escaped;
    XmlEscapeReuse(text, escaped);
    return escaped;
}

void XmlEscapeReuse(const char* text, std::string& buffer) {
    buffer.clear();
    buffer.reserve(XmlEscapedLength(text));
    for (const char* c = text; c && *c; ++c) {
        const char* reference = ReferenceFor(*c);
        if (reference)
            buffer += reference;
        else
            buffer += *c;
    }
}

std::string XmlUnescape(const char* text, size_t length) {
    std::string out;
    if (!text)
        return out;
    const size_t size = strnlen(text, length);
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        bool replaced = false;
        for (const Entity& entity : kEntities) {
            const size_t n = std::strlen(entity.reference);
            // The bound keeps a reference cut off by the end from matching, so "&lt" stays as it
            // is. A replaced character is not scanned again: "&amp;lt;" becomes "&lt;".
            if (text[i] == '&' && i + n <= size &&
                strncasecmp(text + i, entity.reference, n) == 0) {
                out += entity.character;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}
