// What the preprocessor hands on: where each line came from, and the ways
// later stages name those places.
#include "platform/d3dx9/Preprocessor.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace plat::d3dx9 {

namespace {

// A file name as a "#line" mark may quote it.
std::string Quotable(std::string name) {
    // A quote would end the name early, a backslash could start an escape and a line break would
    // split the mark, so C:\fx\a.fx is written C:/fx/a.fx.
    for (char& c : name) {
        if (c == '"' || c == '\\' || c == '\n') {
            c = '/';
        }
    }
    return name;
}

} // namespace

// The bracket stays open so that the caller can add a column or close it. A line outside the text
// falls back to the first file with the number unchanged.
std::string PreprocessedText::Where(size_t line) const {
    if (line == 0 || line > lines.size()) {
        return (files.empty() ? std::string() : files[0]) + "(" + std::to_string(line);
    }
    const Origin& origin = lines[line - 1];
    return files[origin.file] + "(" + std::to_string(origin.line);
}

std::string Relocated(const PreprocessedText& source, const std::string& message) {
    size_t end = 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) {
        ++end;
    }
    if (message.empty() || message[0] != '(' || end == 1 || end > 10) {
        return (source.files.empty() ? std::string() : source.files[0]) + message;
    }
    return source.Where(std::stoul(message.substr(1, end - 1))) + message.substr(end);
}

std::string WithLineMarks(std::string_view text, const PreprocessedText& source) {
    std::string marked;
    marked.reserve(text.size());
    const PreprocessedText::Origin* before = nullptr;
    size_t line = 0;
    size_t at = 0;
    // `<=` gives a text that ends in a line break its last, empty line, matching how the
    // preprocessor counts lines.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (at > 0) {
            marked += '\n';
        }
        if (line < source.lines.size()) {
            const PreprocessedText::Origin& origin = source.lines[line];
            // Origins a:4, b:1, b:2, a:5 get marks before the first, second and fourth lines; b:2
            // simply follows b:1.
            if (!before || before->file != origin.file || before->line + 1 != origin.line) {
                marked += "#line " + std::to_string(origin.line) + " \"" +
                          Quotable(source.files[origin.file]) + "\"\n";
            }
            before = &origin;
        }
        marked.append(text.substr(at, end - at));
        at = end + 1;
        ++line;
    }
    return marked;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return false;
    }
    char chunk[4096];
    size_t got = 0;
    // Chunks are added to what `text` already holds. A zero count means either the end or a
    // failure, which ferror tells apart.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace plat::d3dx9
