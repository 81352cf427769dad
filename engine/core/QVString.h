// Bounded operations on zero-terminated texts. Every destination is a caller
// buffer with its size in characters; a copy that does not fit leaves the
// destination empty, a formatted text is cut to fit.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

class QVString {
public:
    void Copy(char* destination, int32_t size, const char* source);
    void NCopy(char* destination, int32_t size, const char* source, int32_t count);
    void Cat(char* destination, int32_t size, const char* source);
    void Format(char* destination, int32_t size, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Drive ("C:"), folder with its trailing separator, name, extension with its
    // dot. A part that does not fit its buffer is left empty.
    void SplitPath(const char* path, char* drive, int32_t driveSize, char* folder,
                   int32_t folderSize, char* name, int32_t nameSize, char* extension,
                   int32_t extensionSize);
    void ToLower(char* text, int32_t size);
    void ToUpper(char* text, int32_t size);
    // Between the single-byte code page and wide characters.
    void ToUnicode(const char* text, wchar_t* destination, int32_t size);
    void ToASCII(const wchar_t* text, char* destination, int32_t size);
    // Each byte taken as an unsigned character value, without conversion.
    void string2wstring(std::wstring& out, const std::string& in);
};

// The text with every letter of the single-byte code page in upper case.
std::string UpperCased(std::string text);

} // namespace Quorvane
