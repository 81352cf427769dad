/*
 * Writes the GLSL fragment shader that does the work of Direct3D's texture stages for one
 * ProgramKey. FragmentProgramText joins the declarations, one block per stage up to the first with
 * a zero colourOp, then specular, fog and the alpha test. Stages hand results on through the
 * shader variables current and temp, and a bump stage reaches the next one through bumpOffset and
 * bumpLuminance. Check stage operations with SupportedStageOp before asking for the text, since an
 * unknown one yields an empty expression.
 */
#include "platform/d3d9/gl/FixedFunctionGlsl.h"

namespace plat::gld3d {

namespace {

const char* kFragmentHeader = R"(#version 330 core
uniform vec4 uTextureFactor;
uniform vec4 uStageConstant[8];
uniform vec4 uFog; // start, end, density
uniform vec4 uFogColour;
uniform float uAlphaRef; // 0..255
uniform vec4 uBumpMatrix[8]; // 00, 01, 10, 11 of each stage
uniform vec2 uBumpLuminance[8]; // scale, offset
out vec4 fragColour;
)";

// An argument's value: the register, then its complement and alpha copy.
std::string Arg(uint8_t arg, UINT stage, bool alpha) {
    std::string value;
    // The low bits pick the register and the modifier flags are handled after the switch.
    // Selectors without a case of their own read the stage constant.
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = "vDiffuse";
        break;
    case D3DTA_CURRENT:
        value = "current";
        break;
    case D3DTA_TEXTURE:
        value = "tex" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        value = "uTextureFactor";
        break;
    case D3DTA_SPECULAR:
        value = "vSpecular";
        break;
    case D3DTA_TEMP:
        value = "temp";
        break;
    default:
        value = "uStageConstant[" + std::to_string(stage) + "]";
        break;
    }
    // The complement is applied before the alpha copy, and its brackets let the swizzles bind to
    // the whole difference. A complemented, alpha-replicated texture in stage 0 becomes (vec4(1.0)
    // - tex0).aaaa.rgb for colour.
    if (arg & D3DTA_COMPLEMENT) {
        value = "(vec4(1.0) - " + value + ")";
    }
    if (arg & D3DTA_ALPHAREPLICATE) {
        value = value + ".aaaa";
    }
    return alpha ? value + ".a" : value + ".rgb";
}

// The operation on arguments a1, a2 and a0; `alpha` of a value, for blends.
std::string Operation(uint8_t op, const std::string& a1, const std::string& a2,
                      const std::string& a0, UINT stage, bool alpha) {
    // The arguments come from Arg as names or bracketed terms with a swizzle, so they can be
    // joined with operators here without more brackets. The result is not clamped; StageText does
    // that.
    const std::string t = "tex" + std::to_string(stage) + ".a";
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X:
        return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
        // A sum that approaches 1 without passing it: 0.5 and 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
        return a1 + " + " + a2 + " * (1.0 - " + a1 + ")";
    case D3DTOP_BLENDDIFFUSEALPHA:
        // GLSL's mix gives its last argument as weight to the second value, so a2 goes first and
        // a1 gets the alpha. With alpha 0.25 the result is a quarter a1.
        return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + t + ")";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        // For a first argument already multiplied by its alpha: a1 is added whole and only a2 is
        // scaled.
        return a1 + " + " + a2 + " * (1.0 - " + t + ")";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_DOTPRODUCT3:
        // Colours hold vectors packed into 0..1. Since (2x - 1)(2y - 1) equals 4(x - 0.5)(y -
        // 0.5), the factor 4 unpacks both sides at once.
        return alpha ? "0.0"
                     : "vec3(clamp(dot(" + a1 + " - 0.5, " + a2 + " - 0.5) * 4.0, 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return "";
    }
}

std::string SamplerDeclarations(const ProgramKey& key) {
    std::string s;
    // The same stop condition as in FragmentProgramText, so each stage that samples has its
    // declaration. A sampler of 0 declares nothing.
    for (UINT i = 0; i < kStages && key.stages[i].colourOp; ++i) {
        const uint8_t sampler = key.stages[i].sampler;
        if (sampler) {
            s += std::string("uniform ") +
                 (sampler == 4                      ? "samplerCube"
                  : sampler == 3                    ? "sampler3D"
                  : sampler == kDepthCompareSampler ? "sampler2DShadow"
                                                    : "sampler2D") +
                 " uSampler" + std::to_string(i) + ";\n";
        }
    }
    return s;
}

// The coordinates a stage samples with: the sprite's own on point sprites,
// else the stage's, divided per pixel by their last when projected.
bool IsBump(uint8_t op) {
    return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE;
}

// Whether the stage before reads a bump map that moves this stage's lookup.
bool Bumped(const ProgramKey& key, UINT stage) {
    // The stage test must come first, because stage is unsigned and stage - 1 would wrap at 0.
    return stage > 0 && IsBump(key.stages[stage - 1].colourOp);
}

// Builds the lookup coordinates for one stage. Point sprites return early, so neither projection
// nor a bump offset applies to them.
std::string Coordinates(const ProgramKey& key, const StageKey& k, UINT stage) {
    if (key.pointSprite) {
        return "gl_PointCoord";
    }
    const std::string c = "vTex[" + std::to_string(stage) + "]";
    // A 2D lookup takes two components. A depth comparison takes three, the third being the
    // reference depth, as do volume and cube maps.
    const char* used = k.sampler == 2 ? ".xy" : ".xyz";
    std::string coordinates = c + used;
    // The divisor is the last component the transform produced: a count of 3 gives vTex[0].xy /
    // vTex[0].z, a count of 4 divides by w. Cube maps are left out because the length of a
    // direction does not matter to them.
    if (k.projected && k.transformCount >= 2 && k.sampler != 4) {
        coordinates += std::string(" / ") + c + "." + "xyzw"[k.transformCount - 1];
    }
    if (Bumped(key, stage) && k.sampler == 2) {
        return "(" + coordinates + ") + bumpOffset";
    }
    return coordinates;
}

// A bump stage: its texture's du, dv through the stage's matrix offset the
// next stage's coordinates; the luminance form also scales that stage's
// colour. The current colour passes on unchanged.
std::string BumpStageText(const StageKey& k, UINT stage, const std::string& sample) {
    // The sample text declares the texture variable inside this block, while bumpOffset is
    // declared in main and so outlives it.
    const std::string n = std::to_string(stage);
    std::string s = "    {\n" + sample;
    s += "        vec4 m = uBumpMatrix[" + n + "];\n";
    // The pair is a row vector times the matrix stored as 00, 01, 10, 11. With du 0.5, dv 0.25 and
    // 0.1 on the diagonal, the offset is (0.05, 0.025).
    s += "        bumpOffset = vec2(tex" + n + ".r * m.x + tex" + n + ".g * m.z, tex" + n +
         ".r * m.y + tex" + n + ".g * m.w);\n";
    if (k.colourOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        s += "        bumpLuminance = clamp(tex" + n + ".b * uBumpLuminance[" + n +
             "].x + uBumpLuminance[" + n + "].y, 0.0, 1.0);\n";
    }
    return s + "    }\n";
}

// Writes one stage as a block in braces, so that texN, c and a stay local and can be declared
// again by later stages.
std::string StageText(const ProgramKey& key, const StageKey& k, UINT stage) {
    const std::string n = std::to_string(stage);
    // A compared depth answers one value: lit (1) or not (0) in every channel.
    const std::string lookup = "texture(uSampler" + n + ", " + Coordinates(key, k, stage) + ")";
    // Zero stands in for a missing texture here, so that a bump stage without one moves nothing.
    std::string sample = !k.textured ? "        vec4 tex" + n + " = vec4(0.0);\n"
                         : k.sampler == kDepthCompareSampler
                             ? "        vec4 tex" + n + " = vec4(" + lookup + ");\n"
                             : "        vec4 tex" + n + " = " + lookup + ";\n";
    if (IsBump(k.colourOp)) {
        return BumpStageText(k, stage, sample);
    }
    // In an ordinary stage a missing texture reads as white, so modulating by it keeps the other
    // argument. This has to come after the bump return above, which needs the zero.
    if (!k.textured) {
        sample = "        vec4 tex" + n + " = vec4(1.0);\n";
    }
    // Luminance from the bump stage before scales colour and leaves alpha alone.
    if (Bumped(key, stage) && key.stages[stage - 1].colourOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        sample += "        tex" + n + ".rgb *= bumpLuminance;\n";
    }
    std::string s = "    {\n" + sample;
    const std::string colour =
        Operation(k.colourOp, Arg(k.colourArg1, stage, false), Arg(k.colourArg2, stage, false),
                  Arg(k.colourArg0, stage, false), stage, false);
    // A disabled alpha operation carries the current alpha along, even when the result goes to
    // temp.
    const std::string alpha =
        k.alphaOp == D3DTOP_DISABLE
            ? "current.a"
            : Operation(k.alphaOp, Arg(k.alphaArg1, stage, true), Arg(k.alphaArg2, stage, true),
                        Arg(k.alphaArg0, stage, true), stage, true);
    const char* target = k.resultTemp ? "temp" : "current";
    s += "        vec3 c = " + colour + ";\n";
    s += "        float a = " + alpha + ";\n";
    // Both halves are computed before the target is written, so alpha does not see the new colour.
    // Clamping after every stage matters: 0.8 * 0.8 * 2 is 1.28 and goes on as 1.
    s += std::string("        ") + target + " = clamp(vec4(c, a), 0.0, 1.0);\n    }\n";
    return s;
}

// Gives the condition for keeping the pixel; the caller negates it to discard. Functions without a
// case pass.
const char* Comparison(uint8_t func) {
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < uAlphaRef";
    case D3DCMP_EQUAL:
        return "a == uAlphaRef";
    case D3DCMP_LESSEQUAL:
        return "a <= uAlphaRef";
    case D3DCMP_GREATER:
        return "a > uAlphaRef";
    case D3DCMP_NOTEQUAL:
        return "a != uAlphaRef";
    case D3DCMP_GREATEREQUAL:
        return "a >= uAlphaRef";
    default:
        return "true";
    }
}

std::string FogText(const ProgramKey& key) {
    if (!key.fogMode && !key.fogFromSpecular) {
        return "";
    }
    std::string s;
    if (key.fogPerPixel) {
        const std::string d = "abs(vDepth)";
        switch (key.fogMode) {
        case D3DFOG_LINEAR:
            // The factor is 1 at the start and 0 at the end: with start 10, end 50 and depth 20 it
            // is 30 / 40 = 0.75.
            s = "    float f = clamp((uFog.y - " + d + ") / (uFog.y - uFog.x), 0.0, 1.0);\n";
            break;
        case D3DFOG_EXP:
            s = "    float f = clamp(exp(-uFog.z * " + d + "), 0.0, 1.0);\n";
            break;
        default:
            s = "    float f = clamp(exp(-(uFog.z * " + d + ") * (uFog.z * " + d +
                ")), 0.0, 1.0);\n";
            break;
        }
    } else {
        // The factor was worked out per vertex and arrives interpolated.
        s = "    float f = clamp(vFog, 0.0, 1.0);\n";
    }
    // The factor weights the pixel's own colour, so 0 is full fog. Alpha is untouched, which
    // leaves the alpha test that follows unaffected.
    return s + "    current.rgb = mix(uFogColour.rgb, current.rgb, f);\n";
}

} // namespace

// Keep this list in step with Operation; the two bump operations are extra because StageText
// handles them before it gets there.
bool SupportedStageOp(uint8_t op) {
    switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_ADDSIGNED2X:
    case D3DTOP_SUBTRACT:
    case D3DTOP_ADDSMOOTH:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM:
    case D3DTOP_BLENDCURRENTALPHA:
    case D3DTOP_DOTPRODUCT3:
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
        return true;
    default:
        return false;
    }
}

std::string FragmentProgramText(const ProgramKey& key) {
    // The header goes first because GLSL wants the version directive ahead of other code.
    std::string s = kFragmentHeader + VaryingBlock("in", "") + SamplerDeclarations(key);
    // The first stage sees the diffuse colour as current, and with no active stage that colour
    // goes straight on.
    s += "void main() {\n    vec4 current = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    s += "    vec2 bumpOffset = vec2(0.0);\n    float bumpLuminance = 1.0;\n";
    for (UINT i = 0; i < kStages && key.stages[i].colourOp; ++i) {
        s += StageText(key, key.stages[i], i);
    }
    // The highlight is added after the stages and before fog, so fog covers it as well.
    if (key.specularEnable) {
        s += "    current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    }
    s += FogText(key);
    if (key.alphaFunc) {
        // Alpha is rounded to the 0..255 steps of the reference so that equality can hold: 0.5
        // becomes floor(128.0) = 128.
        s += "    float a = floor(current.a * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + Comparison(key.alphaFunc) + ")) discard;\n";
    }
    s += "    fragColour = current;\n}\n";
    return s;
}

} // namespace plat::gld3d
