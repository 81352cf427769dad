// The preprocessor shared by effect text, high-level shaders and assembly:
// #define (with arguments), #undef, #include, #if/#ifdef/#ifndef/#elif/
// #else/#endif, #line, #error, and #pragma (ignored); macros may also be given
// by the caller. Each line of the result remembers the file and line it came
// from, so that later messages name the place the author wrote.
#pragma once

#include "platform/d3dx9/EffectTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

struct PreprocessedText {
    struct Origin {
        uint32_t file = 0; // index into `files`
        int line = 1;
    };
    std::string text;
    std::vector<std::string> files;
    std::vector<Origin> lines; // one for each line of `text`

    // "name(line" for a line of `text` (from 1), what messages start with.
    std::string Where(size_t line) const;
};

struct PreprocessOptions {
    std::string name = "memory"; // how messages name the text
    // Where the text's own includes are looked for before the current folder
    // when no include handler is given; empty for the current folder only.
    std::string folder;
    const D3DXMACRO* defines = nullptr;
    ID3DXInclude* include = nullptr;
    bool semicolonComments = false; // assembly: ';' starts a comment
};

// Includes nest at most this deep.
constexpr int kMaxIncludeDepth = 16;

// The text preprocessed, or nothing with `errors` set to
// "name(line): error: what" for the first fault. Without an include handler an
// include must name a path that stays inside the including file's folder or
// the current folder.
std::optional<PreprocessedText> Preprocess(std::string_view text, const PreprocessOptions& options,
                                           std::string& errors);

// A message that starts "(line" about the preprocessed text, made to start
// with the name and line the text came from instead.
std::string Relocated(const PreprocessedText& source, const std::string& message);

// `text` (lined up with `source.text`) with "#line" marks wherever a line does
// not follow the one before it in the same file, for a compiler that reads
// them.
std::string WithLineMarks(std::string_view text, const PreprocessedText& source);

// A whole file read through the path resolver; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

} // namespace plat::d3dx9
