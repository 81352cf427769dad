/*
 * Bounded text work on buffers the caller supplies. Copy, NCopy and SplitPath reduce their input
 * to a view and let Store decide whether it fits. Cat and the case changes first measure the text
 * already in the buffer with BoundedLength, which stops at the buffer's end. No method keeps
 * state, so they may be called in any order.
 */
#include "engine/core/QVString.h"

#include "platform/win32/CodePage.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Quorvane {

std::string UpperCased(std::string text) {
    for (char& c : text) {
        // toupper is defined only for unsigned char values and EOF, so a negative char must be
        // cast first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

namespace {

// Stores `part` into the buffer, or an empty text when it does not fit.
void Store(std::string_view part, char* destination, int32_t size) {
    if (!destination || size <= 0) {
        return;
    }
    // The size includes the terminator: with size 4, "abc" fits, while "abcd" gives an empty text.
    if (part.size() >= static_cast<size_t>(size)) {
        destination[0] = '\0';
        return;
    }
    // A default-made view has a null data pointer, which memcpy must not get even for zero bytes.
    if (!part.empty()) {
        std::memcpy(destination, part.data(), part.size());
    }
    destination[part.size()] = '\0';
}

size_t BoundedLength(const char* text, int32_t size) {
    const void* end = std::memchr(text, '\0', static_cast<size_t>(size));
    // Without a terminator the result equals the size, which Cat uses to recognise an unterminated
    // buffer.
    return end ? static_cast<const char*>(end) - text : static_cast<size_t>(size);
}

} // namespace

void QVString::Copy(char* destination, int32_t size, const char* source) {
    Store(source ? source : "", destination, size);
}

void QVString::NCopy(char* destination, int32_t size, const char* source, int32_t count) {
    std::string_view text(source ? source : "");
    // A negative count means no limit. The cut comes before the fit test, so a long source can
    // still be stored when its first `count` characters fit.
    if (count >= 0 && text.size() > static_cast<size_t>(count)) {
        text = text.substr(0, static_cast<size_t>(count));
    }
    Store(text, destination, size);
}

void QVString::Cat(char* destination, int32_t size, const char* source) {
    if (!destination || size <= 0) {
        return;
    }
    const size_t used = BoundedLength(destination, size);
    const std::string_view text(source ? source : "");
    // With size 8 and 5 characters used, 2 more fit (7 < 8) but 3 do not, as the terminator needs
    // a place. On overflow the earlier text is dropped too.
    if (used == static_cast<size_t>(size) || used + text.size() >= static_cast<size_t>(size)) {
        destination[0] = '\0';
        return;
    }
    std::memcpy(destination + used, text.data(), text.size());
    destination[used + text.size()] = '\0';
}

void QVString::Format(char* destination, int32_t size, const char* format, ...) {
    if (!destination || size <= 0) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(destination, static_cast<size_t>(size), format, args);
    va_end(args);
}

void QVString::SplitPath(const char* path, char* drive, int32_t driveSize, char* folder,
                         int32_t folderSize, char* name, int32_t nameSize, char* extension,
                         int32_t extensionSize) {
    std::string_view rest(path ? path : "");
    std::string_view drivePart;
    // Any character before a colon counts as a drive; it need not be a letter.
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const size_t slash = rest.find_last_of("\\/");
    // For "C:\maps\a.b.txt" the last separator of the rest is at 5, so the folder is "\maps\" and
    // the file "a.b.txt", split at its last dot into "a.b" and ".txt".
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folderPart = rest.substr(0, nameStart);
    std::string_view file = rest.substr(nameStart);
    const size_t dot = file.find_last_of('.');
    const std::string_view extPart =
        dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    file = file.substr(0, file.size() - extPart.size());
    // The parts are views into `path`, so no output buffer may overlap it.
    Store(drivePart, drive, driveSize);
    Store(folderPart, folder, folderSize);
    Store(file, name, nameSize);
    Store(extPart, extension, extensionSize);
}

void QVString::ToLower(char* text, int32_t size) {
    const size_t length = BoundedLength(text, size);
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
}

void QVString::ToUpper(char* text, int32_t size) {
    const size_t length = BoundedLength(text, size);
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
}

void QVString::ToUnicode(const char* text, wchar_t* destination, int32_t size) {
    // Length -1 converts the terminator as well. A result of 0 means failure, such as a buffer too
    // small, and what was written may be unterminated.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, destination, size) == 0 && size > 0) {
        destination[0] = L'\0';
    }
}

void QVString::ToASCII(const wchar_t* text, char* destination, int32_t size) {
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, destination, size, nullptr, nullptr) == 0 &&
        size > 0) {
        destination[0] = '\0';
    }
}

void QVString::string2wstring(std::wstring& out, const std::string& in) {
    out.assign(in.size(), L'\0');
    for (size_t i = 0; i < in.size(); ++i) {
        // Going through unsigned char turns byte 0xE9 into 0x00E9 instead of a sign-extended
        // value.
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(in[i]));
    }
}

} // namespace Quorvane
