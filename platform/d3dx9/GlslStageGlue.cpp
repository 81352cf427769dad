/*
 * Rewrites a translated GLSL stage so that it links with the device's other stages. AddStageGlue
 * first renames the translated entry point, then hands the text to VertexGlue or PixelGlue, which
 * append a new main() that calls the renamed one and copies values to or from the shared varyings
 * around that call. The list of variables drives both: semantics choose the expressions, and
 * MakePlain strips the in or out qualifier from the matching declaration. Names in the list must
 * therefore match the text character for character.
 */
#include "platform/d3dx9/GlslStageGlue.h"

#include "platform/d3d9/gl/FixedFunctionGlsl.h"
#include "platform/d3d9/gl/GlVertexLayout.h"

#include <sstream>

namespace plat::d3dx9 {

namespace {

const char* kVertexUniforms = R"(uniform vec4 uViewport;
uniform vec4 uPoint; // size, minimum, maximum
)";

// The fog factor is the share of the pixel's own colour that stays: with start 10, end 50 and
// depth 20 the linear case gives (50 - 20) / (50 - 10) = 0.75. Mode 12 falls to the last branch,
// the squared exponential. Alpha passes through unchanged, so fog cannot alter the outcome of the
// alpha test.
const char* kPixelUniforms = R"(uniform vec4 uFog; // start, end, density
uniform vec4 uFogColour;
uniform int qvFog; // 0 none, 1 the vertex's factor, 10 + D3DFOG_* per pixel
vec4 qvFogged(vec4 c) {
    float d = abs(vDepth);
    float f = qvFog == 1 ? vFog
            : qvFog == 13 ? (uFog.y - d) / (uFog.y - uFog.x)
            : qvFog == 11 ? exp(-uFog.z * d)
            : exp(-(uFog.z * d) * (uFog.z * d));
    return qvFog == 0 ? c : vec4(mix(uFogColour.rgb, c.rgb, clamp(f, 0.0, 1.0)), c.a);
}
uniform float uAlphaRef; // 0..255
uniform int qvAlphaFunc; // D3DCMP_*, 0 without the test
uniform int qvPointSprite; // 1: texture coordinates are the point sprite's own
bool qvAlphaPasses(float a) {
    switch (qvAlphaFunc) {
    case 1: return false;
    case 2: return a < uAlphaRef;
    case 3: return a == uAlphaRef;
    case 4: return a <= uAlphaRef;
    case 5: return a > uAlphaRef;
    case 6: return a != uAlphaRef;
    case 7: return a >= uAlphaRef;
    default: return true;
    }
}
)";

// "TEXCOORD0" to "TEXCOORD7".
bool IsTexCoord(const std::string& semantic) {
    // The length is tested first, which makes semantic[8] valid to read and turns down
    // "TEXCOORD10".
    return semantic.size() == 9 && semantic.starts_with("TEXCOORD") && semantic[8] >= '0' &&
           semantic[8] <= '7';
}

std::string TypeName(unsigned components) {
    // GLSL has no vec1, so a single component is spelt float.
    return components == 1 ? "float" : "vec" + std::to_string(components);
}

// A vec4 of a value with fewer components, padded with 0 and a last 1.
std::string Widen(const StageVariable& v) {
    switch (v.components) {
    case 1:
        return "vec4(" + v.name + ", 0.0, 0.0, 1.0)";
    case 2:
        return "vec4(" + v.name + ", 0.0, 1.0)";
    case 3:
        return "vec4(" + v.name + ", 1.0)";
    default:
        return v.name;
    }
}

std::string Narrow(const std::string& value, unsigned components) {
    // Counts of 0 and of 4 or more leave the value whole; callers pass 0 for a value that is
    // already a float.
    static const char* kSwizzles[] = {"", ".x", ".xy", ".xyz", ""};
    return value + kSwizzles[components < 4 ? components : 4];
}

// Turns the interface declaration of `name` into a plain global.
bool MakePlain(std::string& glsl, const StageVariable& v) {
    const size_t at = glsl.find(" " + v.name + ";\n");
    if (at == std::string::npos) {
        return false;
    }
    // On the text's first line rfind gives npos, and npos + 1 wraps to 0, the start of the text. A
    // line like "layout(location = 0) in vec3 n;" ends up as "vec3 n;".
    const size_t begin = glsl.rfind('\n', at) + 1;
    const std::string line = glsl.substr(begin, at - begin);
    if (line.find(v.input ? "in " : "out ") == std::string::npos) {
        return false;
    }
    glsl.replace(begin, at - begin, TypeName(v.components));
    return true;
}

// The direction is part of the key because a stage can read and write the same semantic. The
// result points into `variables`, so it lasts only while that vector is unchanged.
const StageVariable* Find(const std::vector<StageVariable>& variables, const std::string& semantic,
                          bool input) {
    for (const StageVariable& v : variables) {
        if (v.semantic == semantic && v.input == input) {
            return &v;
        }
    }
    return nullptr;
}

std::string Output(const std::vector<StageVariable>& variables, const std::string& semantic,
                   const std::string& otherwise) {
    const StageVariable* v = Find(variables, semantic, false);
    return v ? Widen(*v) : otherwise;
}

bool VertexGlue(std::string& glsl, const std::vector<StageVariable>& variables,
                std::string& errors) {
    std::ostringstream main;
    // After the divide by w, x and y move by 1 / uViewport.z and 1 / uViewport.w, which is half a
    // pixel when these hold the width and height, as the clip range spans 2 units. Negating y puts
    // the top row first, and 2z - w takes depth 0 to -w and depth w to w.
    main << kVertexUniforms << plat::gld3d::VaryingBlock("out", "") << "void main() {\n    "
         << kTranslatedMain << "();\n"
         << "    vec4 qvClip = " << Output(variables, "POSITION0", "gl_Position") << ";\n"
         << "    gl_Position = vec4(qvClip.x + qvClip.w / uViewport.z, -qvClip.y + qvClip.w / "
            "uViewport.w, 2.0 * qvClip.z - qvClip.w, qvClip.w);\n"
         << "    vDiffuse = clamp(" << Output(variables, "COLOR0", "vec4(1.0)") << ", 0.0, 1.0);\n"
         << "    vSpecular = clamp(" << Output(variables, "COLOR1", "vec4(0.0)")
         << ", 0.0, 1.0);\n";
    // All eight sets are written, absent ones as zero, since whichever pixel stage is paired with
    // this one may read them.
    for (int n = 0; n < 8; ++n) {
        main << "    vTex[" << n
             << "] = " << Output(variables, "TEXCOORD" + std::to_string(n), "vec4(0.0)") << ";\n";
    }
    main << "    vFog = " << Output(variables, "FOG0", "vec4(1.0)") << ".x;\n"
         << "    vDepth = qvClip.w;\n";
    // Points are as large as the shader says, else as the state says.
    const StageVariable* size = Find(variables, "PSIZE0", false);
    main << "    gl_PointSize = clamp("
         << (size ? Narrow(size->name, size->components > 1 ? 1 : 0) : "uPoint.x")
         << ", uPoint.y, uPoint.z);\n";
    main << "}\n";
    // Inputs are skipped and keep their declarations as attributes. An output such as COLOR2 or
    // TEXCOORD8, or one whose declaration is not found, fails the whole stage.
    for (const StageVariable& v : variables) {
        const bool known = v.semantic == "POSITION0" || v.semantic == "COLOR0" ||
                           v.semantic == "COLOR1" || v.semantic == "FOG0" ||
                           v.semantic == "PSIZE0" || IsTexCoord(v.semantic);
        if (!v.input && (!known || !MakePlain(glsl, v))) {
            errors = "error: vertex output '" + v.semantic + "' cannot be passed on";
            return false;
        }
    }
    glsl += main.str();
    return true;
}

// The varying a pixel input reads, or "" for one the device does not give.
std::string PixelSource(const std::string& semantic) {
    if (semantic == "COLOR0") {
        return "vDiffuse";
    }
    if (semantic == "COLOR1") {
        return "vSpecular";
    }
    // gl_FragCoord lies on pixel centres, 0.5 for the first column, while VPOS counts whole
    // pixels, so 0.5 is taken off.
    if (semantic == "VPOS0") {
        return "vec4(gl_FragCoord.xy - 0.5, 0.0, 1.0)";
    }
    // The choice is made by a uniform while drawing, so turning point sprites on needs no second
    // program. "TEXCOORD3" reads vTex[3].
    if (IsTexCoord(semantic)) {
        return "(qvPointSprite != 0 ? vec4(gl_PointCoord, 0.0, 1.0) : vTex[" + semantic.substr(8) +
               "])";
    }
    return "";
}

bool PixelGlue(std::string& glsl, const std::vector<StageVariable>& variables,
               std::string& errors) {
    std::ostringstream main;
    main << plat::gld3d::VaryingBlock("in", "") << kPixelUniforms << "void main() {\n";
    // Inputs must be filled before the translated main runs; outputs wait for the second loop,
    // after its call.
    for (const StageVariable& v : variables) {
        if (!v.input) {
            continue;
        }
        const std::string source = PixelSource(v.semantic);
        if (source.empty() || !MakePlain(glsl, v)) {
            errors = "error: pixel input '" + v.semantic + "' is not supported";
            return false;
        }
        main << "    " << v.name << " = " << Narrow(source, v.components) << ";\n";
    }
    main << "    " << kTranslatedMain << "();\n";
    for (const StageVariable& v : variables) {
        if (v.input) {
            continue;
        }
        if (v.semantic == "COLOR0") {
            if (v.components == 4) {
                main << "    " << v.name << " = qvFogged(" << v.name << ");\n";
            }
            // Alpha is rounded to the 0..255 scale of uAlphaRef so that the equality tests compare
            // whole numbers: 0.5 becomes floor(127.5 + 0.5) = 128. A colour with fewer than four
            // components is widened with alpha 1.0 and counts as 255.
            main << "    if (!qvAlphaPasses(floor(clamp(" << Widen(v)
                 << ".a, 0.0, 1.0) * 255.0 + 0.5))) discard;\n";
        } else if (v.semantic == "DEPTH0") {
            // The value goes out through gl_FragDepth, so the variable must stop being a stage
            // output itself. Colour outputs, by contrast, keep their out declarations.
            if (!MakePlain(glsl, v)) {
                errors = "error: pixel output 'DEPTH' cannot be written";
                return false;
            }
            main << "    gl_FragDepth = " << Narrow(v.name, v.components > 1 ? 1 : 0) << ";\n";
        } else if (!v.semantic.starts_with("COLOR")) {
            errors = "error: pixel output '" + v.semantic + "' is not supported";
            return false;
        }
    }
    main << "}\n";
    glsl += main.str();
    return true;
}

} // namespace

// Both position semantics share one slot. The texture coordinate slots must be consecutive, as
// TEXCOORD5 is found at kTexCoordSlot + 5.
int AttributeSlotOf(const std::string& semantic) {
    using namespace plat::gld3d;
    static const struct {
        const char* semantic;
        int slot;
    } kSlots[] = {{"POSITION0", kPositionSlot},
                  {"POSITIONT0", kPositionSlot},
                  {"NORMAL0", kNormalSlot},
                  {"COLOR0", kDiffuseSlot},
                  {"COLOR1", kSpecularSlot},
                  {"BLENDWEIGHT0", kBlendWeightSlot},
                  {"BLENDINDICES0", kBlendIndicesSlot},
                  {"TANGENT0", kTangentSlot},
                  {"BINORMAL0", kBinormalSlot}};
    for (const auto& s : kSlots) {
        if (semantic == s.semantic) {
            return s.slot;
        }
    }
    return IsTexCoord(semantic) ? kTexCoordSlot + (semantic[8] - '0') : -1;
}

std::string StageVariableName(const std::string& semantic, bool input) {
    return (input ? "qv_in_" : "qv_out_") + semantic;
}

bool AddStageGlue(std::string& glsl, bool pixel, const std::vector<StageVariable>& variables,
                  std::string& errors) {
    const size_t entry = glsl.find("void main()\n");
    if (entry == std::string::npos) {
        errors = "error: the translated shader has no entry point";
        return false;
    }
    // 11 is the length of "void main()", so the line feed after it stays. The text is already
    // changed here, and stays so if the glue then fails.
    glsl.replace(entry, 11, std::string("void ") + kTranslatedMain + "()");
    return pixel ? PixelGlue(glsl, variables, errors) : VertexGlue(glsl, variables, errors);
}

} // namespace plat::d3dx9
