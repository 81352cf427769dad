// Feeds arbitrary text to the XML reader, then writes and walks what it read.
#include "game/foundation/xml/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Walk(const XmlNodeRef& node, int depth) {
    // The root is walked at depth 0, so a tree nested deeper than the limit plus one stops the run
    // here.
    if (depth > kXmlMaxDepth + 1)
        __builtin_trap();
    int index = 0;
    node->Attribute("a", index);
    node->ChildAt("b", 1);
    for (int i = 0; i < node->ElementCount(); ++i)
        node->Contents(i);
    for (int i = 0; i < node->ChildCount(); ++i)
        Walk(node->ChildByIndex(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlResults results;
    const XmlNodeRef root = XmlParseString(text.c_str(), nullptr, &results);
    if (root) {
        Walk(root, 0);
        // What ToString(false) writes goes back through the reader below. The second tree is not
        // compared with the first.
        const std::string plain = root->ToString(false);
        root->ToString(true);
        XmlParseString(plain.c_str(), nullptr, &results);
    }
    // The same text is read again with a name as second argument, whatever the first read gave.
    XmlParseString(text.c_str(), "root", &results);
    XmlErrorText(results.error);
    return 0;
}
