// The shader table's scripts: every top-level block of a ".shader" file
// registers an entry named by the line before its brace; an entry's block is
// parsed into passes (maps, blending, depth, alpha test, colour waves and
// texture-coordinate changes) when a level first uses it.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <strings.h>
#include <vector>

namespace Quorvane {
namespace {

// AddShaders and ParseShader cut the remembered line at the same length, so a name is formed alike
// when it is registered and when it is looked for.
constexpr size_t kRememberedLine = 1023;

// Cuts script text into lines: line ends skipped, "//" comments cut, leading
// blanks and tabs and trailing blanks removed.
class LineCutter {
public:
    explicit LineCutter(std::string text) : text_(std::move(text)) {}

    // The next line, or false at the end of the text.
    bool Next(std::string* line) {
        // Skipping a run of line ends makes "\r\n" one break and drops empty lines. A line holding
        // nothing but blanks or a comment still comes back, as an empty string, so callers test
        // for that.
        while (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
        if (at_ >= text_.size() || text_[at_] == '\0') {
            return false;
        }
        // npos is the largest size_t, so the minimum picks whichever end exists, and stays npos on
        // a last line without one.
        const size_t end = std::min(text_.find_first_of("\r\n", at_), text_.find('\0', at_));
        std::string raw =
            text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
        at_ = end == std::string::npos ? text_.size() : end + 1;
        // The comment goes before the trimming, so blanks in front of "//" are removed as well.
        // Without a comment, find gives npos and the whole line is kept.
        raw = raw.substr(0, raw.find("//"));
        const size_t first = raw.find_first_not_of(" \t");
        raw = first == std::string::npos ? std::string() : raw.substr(first);
        // On an empty string find_last_not_of gives npos, and npos + 1 wraps to 0, so nothing is
        // erased.
        raw.erase(raw.find_last_not_of(' ') + 1);
        *line = raw;
        return true;
    }

private:
    std::string text_;
    size_t at_ = 0;
};

// Splits at runs of white space, tabs included, so the keyword is word 0 however the line is
// spaced. Words are not empty, which lets callers read the first character of one.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool Same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A word that is not a number gives 0, as atof does, and parsing goes on.
float Number(const std::string& word) {
    return static_cast<float>(std::atof(word.c_str()));
}

// The whole file below the engine's current folder, or false.
bool ReadText(const std::string& name, std::string* text) {
    // Resolve works from the current folder and scripts are registered by bare file name, so the
    // folder must be "scripts" before AddShaders or ParseShader gets here.
    FILE* in = plat::OpenFile(QV.fileSystem.Resolve(name), "rb");
    if (!in) {
        return false;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        text->append(buffer, n);
    }
    std::fclose(in);
    return true;
}

// Cuts at the first dot, not the last, so "base/wall.old.tga" is stored as "base/wall". A longer
// name is shortened to fit the slot with its terminator.
void StoreMap(char* slot, const std::string& name) {
    const std::string cut = name.substr(0, name.find('.'));
    std::snprintf(slot, kShaderMapName, "%s", cut.c_str());
}

void ParseBlend(QVBSP_SHADERDEF* def, QVBSP_SHADERPASS* pass, const std::vector<std::string>& w) {
    if (w.size() == 3) {
        // The numbers are Direct3D blend factors, as GetGLOp returns them: 1 zero, 2 one, 3 source
        // colour, 5 and 6 source alpha and its inverse, 8 inverse destination alpha, 9 destination
        // colour.
        pass->srcBlend = QVBspEngine::GetGLOp(w[1].c_str());
        pass->dstBlend = QVBspEngine::GetGLOp(w[2].c_str());
        if (pass->srcBlend == 2 && pass->dstBlend == 2) {
            // Lines are applied in order, so a depthWrite line after this one turns depth writing
            // on again, while one before it is overridden.
            pass->depthWrite = 0;
            def->flags += QV_SHADER_ADDITIVE_PASS;
        }
        // Destination colour with inverse destination alpha is turned into zero with source
        // colour. That leaves source times destination, the same product that "filter" gives, and
        // needs no alpha in the target.
        if (pass->srcBlend == 9 && pass->dstBlend == 8) {
            pass->srcBlend = 1;
            pass->dstBlend = 3;
        }
    } else if (w.size() == 2 && Same(w[1], "filter")) {
        pass->srcBlend = 9;
        pass->dstBlend = 1;
    } else if (w.size() == 2 && Same(w[1], "blend")) {
        pass->srcBlend = 5;
        pass->dstBlend = 6;
        def->flags += QV_SHADER_BLEND_PASS;
    } else if (w.size() == 2 && Same(w[1], "add")) {
        pass->srcBlend = 2;
        pass->dstBlend = 2;
        pass->depthWrite = 0;
        def->flags += QV_SHADER_ADDITIVE_PASS;
    }
}

// rgbGen becomes 0 to 2 for the basic kinds and 3 to 7 for the waves; an unknown word leaves it as
// it was. The caller has made sure that w[1] exists.
void ParseRgbGen(QVBSP_SHADERPASS* pass, const std::vector<std::string>& w) {
    static const char* const kBasic[] = {"identity", "vertex", "lightingDiffuse"};
    static const char* const kWaves[] = {"sin", "Sawtooth", "inverseSawtooth", "square",
                                         "triangle"};
    for (uint8_t i = 0; i < 3; ++i) {
        if (Same(w[1], kBasic[i])) {
            pass->rgbGen = i;
        }
    }
    // The numbers need all seven words, the wave kind just three. "rgbGen wave square 0.5 0.4 0 2"
    // stores base 0.5, amplitude 0.4, phase 0 and frequency 2, and sets rgbGen to 3 + 3 = 6.
    if (Same(w[1], "wave") && w.size() >= 7) {
        pass->waveBase = Number(w[3]);
        pass->waveAmplitude = Number(w[4]);
        pass->wavePhase = Number(w[5]);
        pass->waveFrequency = Number(w[6]);
    }
    if (Same(w[1], "wave") && w.size() >= 3) {
        for (uint8_t i = 0; i < 5; ++i) {
            if (Same(w[2], kWaves[i])) {
                pass->rgbGen = static_cast<uint8_t>(3 + i);
            }
        }
    }
}

// Changes of different kinds add up over several lines: a scale and a scroll give flags 1 | 4 = 5.
// A second line of one kind replaces the numbers of the first, and a line with another number of
// words is ignored.
void ParseTcMod(QVBSP_SHADERPASS* pass, const std::vector<std::string>& w) {
    if (w[1] == "scale" && w.size() == 4) {
        pass->tcModFlags |= 1;
        pass->scaleS = Number(w[2]);
        pass->scaleT = Number(w[3]);
    } else if (Same(w[1], "scroll") && w.size() == 4) {
        pass->tcModFlags |= 4;
        pass->scrollS = Number(w[2]);
        pass->scrollT = Number(w[3]);
    } else if (Same(w[1], "rotate") && w.size() == 3) {
        pass->tcModFlags |= 2;
        pass->rotateSpeed = Number(w[2]);
    } else if (Same(w[1], "turb") && w.size() == 6) {
        pass->tcModFlags |= 8;
        pass->turbBase = Number(w[2]);
        pass->turbAmplitude = Number(w[3]);
        pass->turbPhase = Number(w[4]);
        pass->turbFrequency = Number(w[5]);
    }
}

// One line of a pass block of the wanted shader.
void ParsePassLine(QVBSP_SHADERDEF* def, int32_t passIndex, const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) {
        return;
    }
    QVBSP_SHADERPASS* pass = &def->passes[passIndex];
    const std::string& key = w[0];
    if (Same(key, "depthWrite")) {
        pass->depthWrite = 1;
    }
    if (Same(key, "depthFunc") && w.size() >= 2) {
        // The numbers are Direct3D comparisons: 2 less, 3 equal, 5 greater. Another word keeps the
        // value already set, which is the pass default unless an earlier line changed it.
        pass->depthFunc = Same(w[1], "equal")     ? 3
                          : Same(w[1], "less")    ? 2
                          : Same(w[1], "greater") ? 5
                                                  : pass->depthFunc;
    }
    if (Same(key, "blendFunc")) {
        ParseBlend(def, pass, w);
    }
    if (Same(key, "alphaFunc") && w.size() == 2) {
        pass->alphaFunc = Same(w[1], "GE128") ? uint8_t{2}
                          : Same(w[1], "GT0") ? uint8_t{1}
                                              : pass->alphaFunc;
    }
    if (Same(key, "rgbGen") && w.size() >= 2) {
        ParseRgbGen(pass, w);
    }
    const bool map = (Same(key, "map") || Same(key, "clampmap")) && w.size() >= 2;
    // A name starting with "$", such as "$lightmap", is no texture file, so the pass has no maps
    // of its own. It is still counted into numPasses below.
    if (map && w[1][0] == '$') {
        pass->numMaps = 0;
    } else if (map) {
        StoreMap(pass->maps[0], w[1]);
        pass->numMaps = 1;
    }
    if (Same(key, "animmap")) {
        pass->animFrequency = w.size() >= 2 ? static_cast<int32_t>(Number(w[1])) : 0;
        // A line without textures gives -1 or 0, which becomes 0. For "animmap 8 a.tga b.tga" the
        // frequency is 8, the count 2, and the slots receive "a" and "b".
        pass->numMaps = std::max<int32_t>(0, QVBspEngine::GetNumTextures(line.c_str()));
        for (int32_t m = 0; m < pass->numMaps; ++m) {
            char name[kShaderMapName] = {};
            QVBspEngine::GetAnimTex(m, line.c_str(), name, sizeof name);
            StoreMap(pass->maps[m], name);
        }
    }
    if (map || Same(key, "animmap")) {
        // numPasses reaches up to the last pass that names a map; passes before it are included
        // even when they have none.
        def->numPasses = std::max(def->numPasses, passIndex + 1);
    }
    if (Same(key, "tcMod") && w.size() >= 2) {
        ParseTcMod(pass, w);
    }
}

} // namespace

// The table order is that of the Direct3D blend factors, which start at 1, so the position plus
// one is the result: GL_DST_COLOR at 8 gives 9. An unknown name counts as GL_ONE.
int32_t QVBspEngine::GetGLOp(const char* name) {
    static const char* const kOps[] = {"GL_ZERO",      "GL_ONE",
                                       "GL_SRC_COLOR", "GL_ONE_MINUS_SRC_COLOR",
                                       "GL_SRC_ALPHA", "GL_ONE_MINUS_SRC_ALPHA",
                                       "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA",
                                       "GL_DST_COLOR", "GL_ONE_MINUS_DST_COLOR"};
    for (int32_t i = 0; i < 10; ++i) {
        if (strcasecmp(name, kOps[i]) == 0) {
            return i + 1;
        }
    }
    return 2;
}

// Counts words by their blanks and takes off the keyword and the frequency, so words must be
// parted by single blanks. The result is capped at the slots of a pass and can be -1 for a lone
// word.
long QVBspEngine::GetNumTextures(const char* line) {
    while (*line == ' ') {
        ++line;
    }
    long words = 1;
    for (; *line; ++line) {
        words += *line == ' ' ? 1 : 0;
    }
    return std::min(words - 2, static_cast<long>(kShaderMaps));
}

void QVBspEngine::GetAnimTex(long n, const char* line, char* out, size_t outSize) {
    while (*line == ' ') {
        ++line;
    }
    // Passes n + 2 blanks to reach texture n: for n = 1 in "animmap 8 a.tga b.tga" three are
    // skipped and the pointer stands on "b.tga". If the line ends first, the result is empty.
    for (long skipped = 0; skipped < n + 2 && *line; ++line) {
        skipped += *line == ' ' ? 1 : 0;
    }
    size_t length = 0;
    // Leaves room for the terminator, so outSize must be at least 1.
    while (line[length] && line[length] != ' ' && length + 1 < outSize) {
        ++length;
    }
    std::memcpy(out, line, length);
    out[length] = '\0';
}

// Finds names without parsing the blocks. A brace counts when it is the first character of its
// line, and the last other line before a brace at depth 0 is the name.
void QVBspEngine::AddShaders(const char* scriptFile) {
    std::string text;
    if (!ReadText(scriptFile, &text)) {
        return;
    }
    LineCutter lines(text);
    int32_t depth = 0;
    std::string remembered;
    for (std::string line; lines.Next(&line);) {
        if (!line.empty() && line[0] == '{') {
            // A refused name still has its braces counted, so the names after it are found
            // correctly.
            if (depth == 0 && !Register(remembered.c_str(), scriptFile)) {
                QV.LogMessage(QV_LOG_WARNING, "Shader %s ignored: the table holds 4096",
                              remembered.c_str());
            }
            ++depth;
        } else if (!line.empty() && line[0] == '}') {
            // Closing the outer block clears the remembered line, so text from inside it cannot
            // become the name of the next block.
            remembered = depth-- == 1 ? std::string() : remembered;
        } else if (!line.empty()) {
            remembered = line.substr(0, kRememberedLine);
        }
    }
}

void QVBspEngine::ParseShader(long entry) {
    QVBSP_SHADER& shader = shaders[entry];
    std::string text;
    // On failure the entry keeps its old definition and stays unloaded, so FindConvertShader tries
    // again at the next lookup.
    if (!ReadText(shader.scriptFile, &text)) {
        return;
    }
    delete shader.def;
    shader.def = new QVBSP_SHADERDEF{};
    // Set before the block is found: a name missing from the script leaves a loaded definition
    // with default passes and numPasses 0.
    shader.loaded = 1;
    QVBSP_SHADERDEF* def = shader.def;
    for (QVBSP_SHADERPASS& pass : def->passes) {
        SetPassDefaults(&pass);
    }
    LineCutter lines(text);
    int32_t depth = 0;
    int32_t pass = 0;
    bool wanted = false;
    std::string remembered;
    for (std::string line; lines.Next(&line);) {
        const std::vector<std::string> w = Words(line);
        if (depth == 1 && wanted && w.size() >= 2 && Same(w[0], "surfaceparm") &&
            Same(w[1], "sky")) {
            def->flags |= QV_SHADER_SKY;
        }
        // Runs before the braces are counted, so a line is judged at the depth it lies in. The
        // bound on pass keeps a ninth block from writing past the array.
        if (depth == 2 && wanted && pass < kShaderPasses) {
            ParsePassLine(def, pass, line);
        }
        if (!line.empty() && line[0] == '{') {
            if (depth == 0) {
                // The name must match exactly, upper and lower case included, unlike the keywords.
                wanted = remembered == shader.name;
                pass = 0;
            }
            ++depth;
        } else if (!line.empty() && line[0] == '}') {
            if (depth == 1) {
                wanted = false;
                pass = 0;
                remembered.clear();
            } else if (depth == 2 && wanted && ++pass == kShaderPasses + 1) {
                // The ninth pass to close takes the counter from 8 to 9 and logs this; a tenth
                // makes it 10, so the message is not repeated within the block.
                QV.LogMessage(QV_LOG_WARNING, "Shader %s: passes past 8 are ignored", shader.name);
            }
            --depth;
        } else if (!line.empty()) {
            remembered = line.substr(0, kRememberedLine);
        }
    }
}

// Returns the index of the entry, parsing its script if that has not been done, or -1 for an
// unknown name. After a hit the current folder is the start folder; after a miss it is unchanged.
long QVBspEngine::FindConvertShader(const char* name) {
    for (int32_t i = 0; i < shaderCount; ++i) {
        if (shaders[i].name && std::strcmp(shaders[i].name, name) == 0) {
            if (!shaders[i].loaded) {
                QV.fileSystem.GoStartPath();
                QV.fileSystem.ChangeDir("scripts");
                ParseShader(i);
            }
            QV.fileSystem.GoStartPath();
            return i;
        }
    }
    return -1;
}

void QVBspEngine::BuildShaders() {
    // Existing entries will be parsed again at their next use; their old definitions stay until
    // ParseShader replaces them.
    for (QVBSP_SHADER& shader : shaders) {
        shader.loaded = 0;
    }
    QV.fileSystem.ChangeDir("scripts");
    std::vector<std::string> scripts;
    std::error_code error;
    const std::string folder = plat::ResolvePath(QV.fileSystem.Resolve("."));
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = item.path().filename().string();
        if (file.size() > 7 && strcasecmp(file.c_str() + file.size() - 7, ".shader") == 0) {
            scripts.push_back(file);
        }
    }
    // Folder order is not specified, so sorting gives the scripts, and with them the names, a
    // repeatable order of registration.
    std::sort(scripts.begin(), scripts.end());
    for (const std::string& script : scripts) {
        AddShaders(script.c_str());
    }
    QV.fileSystem.ChangeDir("..");
}

} // namespace Quorvane
