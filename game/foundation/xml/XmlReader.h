// Parsing XML text into a node tree, and the file forms of it.
#pragma once
#include "game/foundation/xml/XmlNode.h"

// Parses the text. With a tag, the result is the first element of that name
// (looked for among the top elements, and inside a declaration that does not
// match); without one, the invisible root. Every error but the unmatched-end-
// tag warning gives the empty reference; `results` (may be null) tells which.
XmlNodeRef XmlParseString(const char* text, const char* tag, XmlResults* results);
// As XmlParseString on the whole file; UTF-16 text is converted first.
XmlNodeRef XmlParseFile(const std::string& fileName, const char* tag, XmlResults* results);
// XmlParseFile that also logs what went wrong.
XmlNodeRef XmlOpenFile(const std::string& fileName, const char* tag);
