// The five XML entity references: escaping text for the writer and replacing
// the references in text read.
#pragma once
#include <cstddef>
#include <string>

// Writes the escaped text and a terminator into `destination`, which holds at
// least XmlEscapedLength(text) + 1 characters.
void XmlEscape(const char* text, char* destination);
// Length of the escaped text.
size_t XmlEscapedLength(const char* text);
std::string XmlEscapeAlloc(const char* text);
// Escapes into `buffer`, reusing its storage.
void XmlEscapeReuse(const char* text, std::string& buffer);
// At most `length` characters of the text with the five references replaced
// (matched in any case); any other '&' stays as written.
std::string XmlUnescape(const char* text, size_t length);
