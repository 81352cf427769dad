// Vertex layouts from text: flexible-vertex-format flags, vertex declarations
// in the declaration form and the older register form, and the built-in
// declarations of shaders.
#include "engine/core/QVEngine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {
namespace {

// The default format is position, normal and diffuse colour: 0x2 + 0x10 + 0x40 = 0x52, and 12 + 12
// + 4 = 28 bytes. The two constants have to change together.
constexpr long kDefaultFvf = 0x52;
constexpr long kDefaultFvfSize = 28;
constexpr size_t kMaxWord = 127;
constexpr int32_t kMaxTextureSets = 8;

// One table row: the word as it stands in the text, the value it stands for and the bytes it takes
// up in a vertex.
struct Named {
    const char* name;
    long value;
    long size;
};

// The texture keywords are not separate bits but a count held in bits 8 to 11, so D3DFVF_TEX3
// alone stands for three sets and its 24 bytes cover them all.
constexpr Named kFvfKeywords[] = {
    {"D3DFVF_XYZ", 0x2, 12},      {"D3DFVF_XYZB1", 0x6, 12},  {"D3DFVF_XYZB2", 0x8, 16},
    {"D3DFVF_XYZB3", 0xA, 20},    {"D3DFVF_XYZB4", 0xC, 24},  {"D3DFVF_XYZB5", 0xE, 28},
    {"D3DFVF_NORMAL", 0x10, 12},  {"D3DFVF_PSIZE", 0x20, 4},  {"D3DFVF_DIFFUSE", 0x40, 4},
    {"D3DFVF_SPECULAR", 0x80, 4}, {"D3DFVF_TEX1", 0x100, 8},  {"D3DFVF_TEX2", 0x200, 16},
    {"D3DFVF_TEX3", 0x300, 24},   {"D3DFVF_TEX4", 0x400, 32}, {"D3DFVF_TEX5", 0x500, 40},
    {"D3DFVF_TEX6", 0x600, 48},   {"D3DFVF_TEX7", 0x700, 56}, {"D3DFVF_TEX8", 0x800, 64},
    {"D3DFVF_UBYTE4", 0x1000, 4},
};

// Declaration types by name with their sizes; the position is the type.
constexpr Named kDeclTypes[] = {
    {"TYPE_FLOAT1", 0, 4},     {"TYPE_FLOAT2", 1, 8},     {"TYPE_FLOAT3", 2, 12},
    {"TYPE_FLOAT4", 3, 16},    {"TYPE_D3DCOLOR", 4, 4},   {"TYPE_UBYTE4", 5, 4},
    {"TYPE_SHORT2", 6, 4},     {"TYPE_SHORT4", 7, 8},     {"TYPE_UBYTE4N", 8, 4},
    {"TYPE_SHORT2N", 9, 4},    {"TYPE_SHORT4N", 10, 8},   {"TYPE_USHORT2N", 11, 4},
    {"TYPE_USHORT4N", 12, 8},  {"TYPE_UDEC3", 13, 4},     {"TYPE_DEC3N", 14, 4},
    {"TYPE_FLOAT16_2", 15, 4}, {"TYPE_FLOAT16_4", 16, 8},
};

// The size is 0 here and in the usages, because only an element's type moves the offset on.
constexpr Named kDeclMethods[] = {
    {"METHOD_DEFAULT", 0, 0},          {"METHOD_PARTIALU", 1, 0}, {"METHOD_PARTIALV", 2, 0},
    {"METHOD_CROSSUV", 3, 0},          {"METHOD_UV", 4, 0},       {"METHOD_LOOKUP", 5, 0},
    {"METHOD_LOOKUPPRESAMPLED", 6, 0},
};

constexpr Named kDeclUsages[] = {
    {"USAGE_POSITION", 0, 0},  {"USAGE_BLENDWEIGHT", 1, 0}, {"USAGE_BLENDINDICES", 2, 0},
    {"USAGE_NORMAL", 3, 0},    {"USAGE_PSIZE", 4, 0},       {"USAGE_TEXCOORD", 5, 0},
    {"USAGE_TANGENT", 6, 0},   {"USAGE_BINORMAL", 7, 0},    {"USAGE_TESSFACTOR", 8, 0},
    {"USAGE_POSITIONT", 9, 0}, {"USAGE_COLOR", 10, 0},      {"USAGE_FOG", 11, 0},
    {"USAGE_DEPTH", 12, 0},    {"USAGE_SAMPLE", 13, 0},
};

// The older form's register types.
constexpr Named kRegisterTypes[] = {
    {"FLOAT1", 0, 4},  {"FLOAT2", 1, 8},   {"FLOAT3", 2, 12},
    {"FLOAT4", 3, 16}, {"D3DCOLOR", 4, 4}, {"UBYTE4", 5, 4},
};

// Compares whole words and is case-sensitive, which works because Lines has already made the words
// upper case; a new table entry must be upper case too. The result points into a constant table,
// and null means the word is unknown.
template <size_t N> const Named* Lookup(const Named (&table)[N], const std::string& word) {
    const auto* found = std::find_if(std::begin(table), std::end(table),
                                     [&word](const Named& n) { return word == n.name; });
    return found == std::end(table) ? nullptr : found;
}

// The words of each line, upper case; lines end at a line feed.
std::vector<std::vector<std::string>> Lines(const char* text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream input(text);
    std::string line;
    while (std::getline(input, line)) {
        std::istringstream words(line);
        std::vector<std::string> upper;
        std::string word;
        while (words >> word) {
            // The character goes through unsigned char because toupper is undefined for negative
            // values, which a plain char above 127 can have.
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            upper.push_back(word);
        }
        // A blank line is kept as an empty list, so callers must test for that before they read
        // words[0].
        lines.push_back(std::move(upper));
    }
    return lines;
}

// The integer a word starts with, if it starts with one.
bool Number(const std::vector<std::string>& words, size_t index, long* out) {
    if (index >= words.size()) {
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(words[index].c_str(), &end, 10);
    // No digits were read if the end is still at the start of the word. "12abc" gives 12, while
    // "abc" fails and leaves the caller's value alone, which lets callers keep a default.
    if (end == words[index].c_str()) {
        return false;
    }
    *out = value;
    return true;
}

// Writes the elements of a declaration text in turn, refusing any past the
// room the caller gave.
class DeclWriter {
public:
    explicit DeclWriter(D3DVERTEXELEMENT9* elements) : elements_(elements) {}

    // The next element; null (refused) when there is no room for it and an
    // end marker after it.
    D3DVERTEXELEMENT9* Next() {
        // One place stays reserved for the end marker, so a text gets at most kMaxDeclElements - 1
        // elements. Once set, the refusal stays and Finish reports it.
        if (count_ + 1 >= kMaxDeclElements) {
            refused_ = true;
            return nullptr;
        }
        return &elements_[count_];
    }
    // Next only hands out the current place and this call claims it. A line that turns out
    // unusable is dropped by not calling it, and the next line then writes over the same place.
    void Keep() { ++count_; }
    // The marker is counted like an element, which is how Finish can tell that the text brought
    // its own.
    void End() {
        if (count_ < kMaxDeclElements) {
            elements_[count_++] = D3DDECL_END();
        } else {
            refused_ = true;
        }
    }
    // Ends the elements with the marker unless the text did.
    bool Finish() {
        // A refused text leaves an empty declaration, a lone marker at the front, rather than one
        // cut off partway.
        if (refused_) {
            elements_[0] = D3DDECL_END();
            return false;
        }
        // 0xFF is the stream number D3DDECL_END carries. The count is tested first so that an
        // empty declaration does not look at index -1; it simply gets its marker at index 0.
        // Next's reserve guarantees that index count_ still lies inside the array.
        if (count_ == 0 || elements_[count_ - 1].Stream != 0xFF) {
            elements_[count_] = D3DDECL_END();
        }
        return true;
    }
    bool Refused() const { return refused_; }

private:
    D3DVERTEXELEMENT9* elements_;
    int32_t count_ = 0;
    bool refused_ = false;
};

// Handles one line of the form type, method, usage, usage index. The stream and offset belong to
// the caller and carry over from line to line: two TYPE_FLOAT3 lines after DX_STREAM 0 land at
// offsets 0 and 12, and the next element starts at 24. The line must hold at least one word.
void ReadDeclarationLine(const std::vector<std::string>& words, DeclWriter& writer, WORD& stream,
                         long& offset) {
    long number = 0;
    if (words[0] == "DX_STREAM") {
        if (Number(words, 1, &number)) {
            stream = static_cast<WORD>(number);
        }
        // Offsets count from the start of a vertex within its own stream, so a new stream begins
        // at 0 again.
        offset = 0;
        return;
    }
    if (words[0] == "END") {
        writer.End();
        return;
    }
    D3DVERTEXELEMENT9* element = writer.Next();
    if (!element) {
        return;
    }
    element->Stream = stream;
    element->Offset = static_cast<WORD>(offset);
    // Only a known type moves the offset. A word that its table does not hold leaves the matching
    // field as the caller's array had it, so what the array contains beforehand matters.
    if (const Named* type = Lookup(kDeclTypes, words[0])) {
        element->Type = static_cast<BYTE>(type->value);
        offset += type->size;
    }
    if (const Named* method = words.size() > 1 ? Lookup(kDeclMethods, words[1]) : nullptr) {
        element->Method = static_cast<BYTE>(method->value);
    }
    if (const Named* usage = words.size() > 2 ? Lookup(kDeclUsages, words[2]) : nullptr) {
        element->Usage = static_cast<BYTE>(usage->value);
    }
    if (Number(words, 3, &number)) {
        element->UsageIndex = static_cast<BYTE>(number);
    }
    writer.Keep();
}

// Handles one line of the older form, in which REG has its type as the third word. The second word
// is not read.
void ReadRegisterLine(const std::vector<std::string>& words, DeclWriter& writer, WORD& stream,
                      long& offset) {
    long number = 0;
    if (words[0] == "STREAM") {
        if (Number(words, 1, &number)) {
            stream = static_cast<WORD>(number);
        }
    } else if (words[0] == "END") {
        writer.End();
    } else if (words[0] == "REG") {
        D3DVERTEXELEMENT9* element = writer.Next();
        if (!element) {
            return;
        }
        *element = {stream, static_cast<WORD>(offset), element->Type, 0, 0, 0};
        // Without a known type the element is not kept and the offset stays put, so the next REG
        // line takes the same place.
        if (const Named* type = words.size() > 2 ? Lookup(kRegisterTypes, words[2]) : nullptr) {
            element->Type = static_cast<BYTE>(type->value);
            offset += type->size;
            writer.Keep();
        }
    }
}

using BuiltInDecl = std::array<D3DVERTEXELEMENT9, 4 + kMaxTextureSets>;

// Builds one declaration for each count of texture sets, the one for n sets at index n - 1.
// Position, normal and a three-float colour take 36 bytes and each set adds 8: with three sets the
// coordinates lie at 36, 44 and 52, and a vertex is 60 bytes long.
std::array<BuiltInDecl, kMaxTextureSets> MakeBuiltInDecls() {
    std::array<BuiltInDecl, kMaxTextureSets> decls{};
    for (int32_t sets = 1; sets <= kMaxTextureSets; ++sets) {
        BuiltInDecl& decl = decls[static_cast<size_t>(sets - 1)];
        decl[0] = {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
        decl[1] = {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0};
        decl[2] = {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
        for (int32_t k = 0; k < sets; ++k) {
            decl[static_cast<size_t>(3 + k)] = {0,
                                                static_cast<WORD>(36 + 8 * k),
                                                D3DDECLTYPE_FLOAT2,
                                                D3DDECLMETHOD_DEFAULT,
                                                D3DDECLUSAGE_TEXCOORD,
                                                static_cast<BYTE>(k)};
        }
        // With eight sets the marker lands at index 11, the last of the 12 places; that is why the
        // array has four more than the number of sets.
        decl[static_cast<size_t>(3 + sets)] = D3DDECL_END();
    }
    return decls;
}

} // namespace

// Adds up flags and byte size from the first word of each line, skipping unknown words.
// D3DFVF_XYZ, D3DFVF_NORMAL and D3DFVF_TEX1 on three lines give 0x2 | 0x10 | 0x100 = 0x112 and 12
// + 12 + 8 = 32 bytes. Flags are ORed but sizes are added, so a keyword belongs in the text once.
long QVEngine::ParseFVF(const char* text, long* size) {
    // Only a null or zero-length text gets the default; one made of blank lines gives flags 0 and
    // size 0.
    if (!text || !*text) {
        *size = kDefaultFvfSize;
        return kDefaultFvf;
    }
    long flags = 0;
    *size = 0;
    for (const auto& words : Lines(text)) {
        if (words.empty()) {
            continue;
        }
        const std::string word = words[0].substr(0, kMaxWord);
        long extra = 0;
        if (word == "EXTRA") {
            // EXTRA 8 makes the vertex 8 bytes longer and sets the lowest flag bit. A missing or
            // negative number is ignored, so the size cannot shrink.
            if (Number(words, 1, &extra) && extra >= 0) {
                flags |= 0x1;
                *size += extra;
            }
        } else if (const Named* keyword = Lookup(kFvfKeywords, word)) {
            flags |= keyword->value;
            *size += keyword->size;
        }
    }
    return flags;
}

// Turns the text into elements closed by an end marker and returns false only when they do not
// fit. The array must have room for kMaxDeclElements entries.
bool QVEngine::ParseVertexDecl(const char* text, D3DVERTEXELEMENT9* elements) {
    const auto lines = text ? Lines(text) : decltype(Lines(text)){};
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::vector<std::string>& w) { return !w.empty(); });
    // A text without words, or a null array, counts as success, and nothing is written.
    if (first == lines.end() || !elements) {
        return true;
    }
    // The first word that is not blank settles the form for the whole text, so a declaration has
    // to open with DX_STREAM even for stream 0.
    const bool declarationForm = (*first)[0] == "DX_STREAM";
    if (!declarationForm) {
        // The message box holds up loading until the user closes it; after that the text is still
        // read, in the register form.
        MessageBoxA(hWnd, "Using DX8 or invalid declaration!", "Vertex Declaration",
                    kCompilerBoxStyle);
    }
    DeclWriter writer(elements);
    WORD stream = 0;
    long offset = 0;
    for (const auto& words : lines) {
        // After a refusal the remaining lines are passed over, as Finish will discard the result
        // anyway.
        if (words.empty() || writer.Refused()) {
            continue;
        }
        if (declarationForm) {
            ReadDeclarationLine(words, writer, stream, offset);
        } else {
            ReadRegisterLine(words, writer, stream, offset);
        }
    }
    if (!writer.Finish()) {
        LogMessage(QV_LOG_ERROR, "ParseVertexDecl: more than %d elements; declaration refused",
                   kMaxDeclElements - 1);
        return false;
    }
    return true;
}

const D3DVERTEXELEMENT9* QVEngine::GetVertexShaderDecl(long id) {
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // and the caller must not free it.
    static const auto decls = MakeBuiltInDecls();
    // Only the low four bits count: id 0x13 gives three sets, while 0 and 9 to 15 in those bits
    // give null.
    const long sets = id & 0xF;
    return sets >= 1 && sets <= kMaxTextureSets ? decls[static_cast<size_t>(sets - 1)].data()
                                                : nullptr;
}

// The count is in registers of four floats, unlike QVVertexShader::SetConstant, which takes a
// number of floats.
void QVEngine::SetVertexShaderConstant(long reg, const float* data, long count) {
    if (device) {
        device->SetVertexShaderConstantF(static_cast<UINT>(reg), data, static_cast<UINT>(count));
    }
}

} // namespace Quorvane
