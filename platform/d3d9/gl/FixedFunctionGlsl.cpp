/*
 * Writes the GLSL vertex shader that stands in for Direct3D's fixed-function transform, lighting,
 * fog and texture coordinate generation. VertexProgramText picks snippets by the fields of a
 * ProgramKey and joins them into one main. The snippets share shader variables: Position declares
 * viewPosition, which lighting, texture coordinates, fog and point size read, so it goes first.
 * VaryingBlock gives the interface that the vertex, geometry and fragment texts have in common.
 */
#include "platform/d3d9/gl/FixedFunctionGlsl.h"

namespace plat::gld3d {

namespace {

// The eight texture coordinates take locations 4 to 11, which is why the blend inputs start at 12.
// In SphereMap a reflection of (0, 0, -1) gives m = 4 and lands on (0.5, 0.5); the lower limit on
// m prevents a division by zero for (0, 0, 1).
const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec4 aTex[8];
uniform mat4 uWorld;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform vec4 uViewport; // x, y, width, height in pixels
uniform mat4 uTexMatrix[8];
uniform vec4 uFog; // start, end, density
uniform vec4 uClipPlane[6];
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uAmbient;
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec4 uLightPosition[8];  // view space, w = range
uniform vec4 uLightDirection[8]; // view space, towards where the light shines
uniform vec4 uLightAttenuation[8]; // a0, a1, a2, falloff
uniform vec4 uLightCone[8];        // cos(theta/2), cos(phi/2)
layout(location = 12) in vec4 aBlendWeight; // or the point size in x
layout(location = 13) in vec4 aBlendIndices;
uniform mat4 uBlendWorld[32];
uniform vec4 uPoint;      // size, minimum, maximum, viewport height
uniform vec3 uPointScale; // A, B, C
// The sphere-map coordinates of a view-space reflection: the middle of the
// map reflects what is behind the viewer, up in view is up in the map.
vec4 SphereMap(vec3 r) {
    float m = max(2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0) * (r.z - 1.0)), 1e-6);
    return vec4(r.x / m + 0.5, -r.y / m + 0.5, 1.0, 0.0);
}
)";

// The preprocessor picks one formula, so FOG_MODE has to be defined ahead of this text. Mode 3 is
// linear, 1 exponential, and the rest squared exponential.
const char* kFogFunction = R"(float FogFactor(float d) {
#if FOG_MODE == 3
    return clamp((uFog.y - d) / (uFog.y - uFog.x), 0.0, 1.0);
#elif FOG_MODE == 1
    return clamp(exp(-uFog.z * d), 0.0, 1.0);
#else
    return clamp(exp(-(uFog.z * d) * (uFog.z * d)), 0.0, 1.0);
#endif
}
)";

// Direct3D's sprite size: the state or the vertex's, scaled by the distance
// to the eye when asked, within the minimum and maximum.
std::string PointSize(const ProgramKey& key) {
    if (!key.points) {
        return "";
    }
    // The vertex's own size travels in the first blend weight.
    std::string s = std::string("    float size = ") +
                    (key.pointSizeFromVertex ? "aBlendWeight.x" : "uPoint.x") + ";\n";
    if (key.pointScale) {
        // The size becomes viewport height * size / sqrt(A + B*d + C*d*d). With height 600, size
        // 0.5, C = 1 alone and distance 10 that is 30 pixels. The lower limit avoids dividing by
        // zero.
        s += "    float de = length(viewPosition.xyz);\n"
             "    size = uPoint.w * size * sqrt(1.0 / max(uPointScale.x + uPointScale.y * de + "
             "uPointScale.z * de * de, 1e-12));\n";
    }
    return s + "    gl_PointSize = clamp(size, uPoint.y, uPoint.z);\n";
}

std::string Defines(const ProgramKey& key) {
    return "#define FOG_MODE " + std::to_string(key.fogMode) + "\n";
}

// A material colour can come from either vertex colour; other source values fall back to the given
// uniform.
std::string MaterialColour(uint8_t source, const char* material) {
    if (source == D3DMCS_COLOR1) {
        return "aDiffuse";
    }
    return source == D3DMCS_COLOR2 ? "aSpecular" : material;
}

// Adds one light to the running ambient, diffuse and specular sums. It relies on N, P and V, which
// Lighting declares before it, and its braces let each light reuse the same local names.
std::string LightTerm(const ProgramKey& key, UINT i) {
    const std::string n = std::to_string(i);
    std::string s = "    {\n";
    if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
        s += "        vec3 L = -normalize(uLightDirection[" + n +
             "].xyz);\n"
             "        float att = 1.0;\n";
    } else {
        // Past its range the light gives nothing. Within it, attenuation is 1 / (a0 + a1*d +
        // a2*d*d): factors 1, 0.1, 0 at distance 10 give 0.5. The small limits guard a vertex at
        // the light itself and all-zero factors.
        s += "        vec3 toLight = uLightPosition[" + n +
             "].xyz - P;\n"
             "        float d = length(toLight);\n"
             "        vec3 L = toLight / max(d, 1e-6);\n"
             "        vec4 a = uLightAttenuation[" +
             n +
             "];\n"
             "        float att = d > uLightPosition[" +
             n +
             "].w ? 0.0 : "
             "1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);\n";
        if (key.lightTypes[i] == D3DLIGHT_SPOT) {
            // Angles are compared as cosines, so a larger value is nearer the axis. Inside the
            // inner cone the light is full, outside the outer one it is zero. With cosines 0.9 and
            // 0.7, rho 0.8 and falloff 1, it is halved.
            s += "        float rho = dot(-L, normalize(uLightDirection[" + n +
                 "].xyz));\n"
                 "        vec4 c = uLightCone[" +
                 n +
                 "];\n"
                 "        att *= rho > c.x ? 1.0 : (rho <= c.y ? 0.0 : "
                 "pow((rho - c.y) / max(c.x - c.y, 1e-6), a.w));\n";
        }
    }
    // Ambient light is attenuated but ignores the surface angle. Specular requires nl above 0, so
    // a face turned away from the light gets no highlight.
    s += "        ambient += att * uLightAmbient[" + n +
         "].rgb;\n"
         "        float nl = max(dot(N, L), 0.0);\n"
         "        diffuse += att * nl * uLightDiffuse[" +
         n +
         "].rgb;\n"
         "        vec3 H = normalize(L + V);\n"
         "        if (nl > 0.0) specular += att * pow(max(dot(N, H), 0.0), uMatPower) * "
         "uLightSpecular[" +
         n +
         "].rgb;\n"
         "    }\n";
    return s;
}

std::string Lighting(const ProgramKey& key) {
    std::string s = "    vec3 N = normalize(mat3(uWorldView) * aNormal);\n"
                    "    vec3 P = viewPosition.xyz;\n";
    // View space looks along +z, so a distant viewer lies towards -z for every vertex.
    s += key.localViewer ? "    vec3 V = -normalize(P);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
    s += "    vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);\n";
    for (UINT i = 0; i < kMaxLights; ++i) {
        // A light type of 0 marks an empty slot, and slots in use need not be adjacent.
        if (key.lightTypes[i]) {
            s += LightTerm(key, i);
        }
    }
    const std::string md = MaterialColour(key.diffuseSource, "uMatDiffuse");
    const std::string ma = MaterialColour(key.ambientSource, "uMatAmbient");
    const std::string ms = MaterialColour(key.specularSource, "uMatSpecular");
    const std::string me = MaterialColour(key.emissiveSource, "uMatEmissive");
    // The light sums are scaled by the material, and the scene's ambient colour joins those of the
    // lights. Alpha comes from the diffuse source alone, untouched by lighting.
    s += "    vDiffuse = vec4(clamp(" + me + ".rgb + " + ma + ".rgb * (uAmbient.rgb + ambient) + " +
         md + ".rgb * diffuse, 0.0, 1.0), " + md + ".a);\n";
    s += "    vSpecular = vec4(clamp(" + ms + ".rgb * specular, 0.0, 1.0), 0.0);\n";
    return s;
}

std::string Position(const ProgramKey& key) {
    if (key.pretransformed) {
        // Screen position with Direct3D's pixel centres on integer coordinates.
        return "    float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;\n"
               "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
               "    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
               "    vec4 viewPosition = vec4(aPosition.xyz, w);\n"
               "    vDepth = w;\n";
    }
    // Direct3D's clip space: depth 0..w, rows top first, pixel centres on
    // integer coordinates.
    std::string s = "    vec4 viewPosition = uWorldView * vec4(aPosition.xyz, 1.0);\n"
                    "    vec4 clip = uProjection * viewPosition;\n"
                    "    gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / "
                    "uViewport.w, 2.0 * clip.z - clip.w, clip.w);\n"
                    "    vDepth = viewPosition.z;\n";
    for (UINT i = 0; i < 6; ++i) {
        if ((key.clipPlanes >> i) & 1u) {
            const std::string n = std::to_string(i);
            // The planes are tested in world space, and a negative distance cuts the vertex off.
            s += "    gl_ClipDistance[" + n + "] = dot(uClipPlane[" + n +
                 "], uWorld * vec4(aPosition.xyz, 1.0));\n";
        }
    }
    return s;
}

// The view-space reflection of the eye direction: towards the vertex with a
// local viewer, straight ahead without.
std::string Reflection(const ProgramKey& key) {
    const char* eye = key.localViewer ? "normalize(viewPosition.xyz)" : "vec3(0.0, 0.0, 1.0)";
    return std::string("reflect(") + eye + ", normalize(mat3(uWorldView) * aNormal))";
}

std::string TexCoordSource(const ProgramKey& key, const StageKey& stage) {
    switch (stage.texCoordGen) {
    // The key holds the generation mode shifted down by 16 bits, so the Direct3D constants are
    // shifted to match.
    case D3DTSS_TCI_CAMERASPACENORMAL >> 16:
        return "vec4(normalize(mat3(uWorldView) * aNormal), 1.0)";
    case D3DTSS_TCI_CAMERASPACEPOSITION >> 16:
        return "vec4(viewPosition.xyz, 1.0)";
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16:
        return "vec4(" + Reflection(key) + ", 1.0)";
    case D3DTSS_TCI_SPHEREMAP >> 16:
        return "SphereMap(" + Reflection(key) + ")";
    default:
        break;
    }
    // The coordinate padded with 1 after its last component, so a texture
    // matrix's translation row applies.
    const std::string set = "aTex[" + std::to_string(stage.texCoordSet) + "]";
    switch (stage.texCoordSize) {
    case 1:
        return "vec4(" + set + ".x, 1.0, 0.0, 0.0)";
    case 3:
        return "vec4(" + set + ".xyz, 1.0)";
    case 4:
        return set;
    default:
        // Two components are also the fallback for other sizes. The 1 in third place lets the
        // matrix's third row act as the translation of (u, v).
        return "vec4(" + set + ".xy, 1.0, 0.0)";
    }
}

std::string TexCoords(const ProgramKey& key) {
    std::string s;
    for (UINT i = 0; i < kStages && key.stages[i].colourOp; ++i) {
        const StageKey& stage = key.stages[i];
        const std::string n = std::to_string(i);
        std::string value = TexCoordSource(key, stage);
        // A count of 0 means no texture transform. The projective divide is left to the fragment
        // shader, because dividing per vertex would interpolate wrongly.
        if (stage.transformCount) {
            value = "uTexMatrix[" + n + "] * " + value;
        }
        s += "    vTex[" + n + "] = " + value + ";\n";
    }
    return s;
}

std::string VertexFog(const ProgramKey& key) {
    // A factor supplied in specular alpha wins over a computed one. It is read from the raw
    // attribute, as lighting sets the alpha of vSpecular to 0.
    if (key.fogFromSpecular) {
        return key.hasSpecular ? "    vFog = aSpecular.a;\n" : "    vFog = 1.0;\n";
    }
    if (key.fogMode && !key.fogPerPixel) {
        // Range fog uses the true distance to the eye, otherwise the depth along the view axis
        // serves.
        return key.rangeFog ? "    vFog = FogFactor(length(viewPosition.xyz));\n"
                            : "    vFog = FogFactor(abs(viewPosition.z));\n";
    }
    // A factor of 1 means no fog; it is also written when the fragment shader works fog out
    // itself.
    return "    vFog = 1.0;\n";
}

// The position and normal blended in world space by the vertex's weights (the
// last matrix takes what the others leave), so the world matrix is the
// identity and the view matrix stands alone in uWorldView.
std::string Blend(const ProgramKey& key) {
    std::string s = "    vec4 qvPosition = vec4(0.0);\n"
                    "    vec3 qvNormal = vec3(0.0);\n"
                    "    float qvRest = 1.0;\n";
    for (UINT i = 0; i < key.blendMatrices; ++i) {
        const std::string n = std::to_string(i);
        // With three matrices and weights 0.5 and 0.3, the last gets the remaining 0.2. qvRest is
        // read before the block subtracts from it.
        const std::string weight = i + 1 < key.blendMatrices ? "aBlendWeight[" + n + "]" : "qvRest";
        std::string index = n;
        if (key.blendIndexed) {
            // Mode 2 scales indices that arrive as 0..1 back to bytes, so 3 / 255 becomes 3.
            // Adding 0.5 makes the conversion to int round instead of cut.
            index = "int(aBlendIndices[" + n + "]" + (key.blendIndexed == 2 ? " * 255.0" : "") +
                    " + 0.5)";
        }
        // The clamp keeps a stray index inside the 32-entry matrix array.
        s += "    {\n        float w = " + weight + ";\n        mat4 m = uBlendWorld[clamp(" +
             index +
             ", 0, 31)];\n        qvPosition += w * (m * vec4(aPosition.xyz, 1.0));\n"
             "        qvNormal += w * (mat3(m) * aNormal);\n        qvRest -= w;\n    }\n";
    }
    return s;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is not scanned again. The
    // searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

// GLSL matches interface blocks between stages by block name and members, so the shaders take the
// block from here rather than spell it out. A non-empty instance name must bring its own leading
// space.
std::string VaryingBlock(const char* qualifier, const char* instance) {
    return std::string(qualifier) +
           " Varyings {\n    vec4 vDiffuse;\n    vec4 vSpecular;\n    vec4 vTex[8];\n"
           "    float vFog;\n    float vDepth;\n}" +
           instance + ";\n";
}

std::string VertexProgramText(const ProgramKey& key) {
    std::string s = kVertexHeader + VaryingBlock("out", "") + Defines(key);
    s += kFogFunction;
    // The body is kept apart from the header so that the renaming for blending cannot touch the
    // attribute declarations.
    std::string body = Position(key);
    if (key.lighting) {
        body += Lighting(key);
    } else {
        // Without lighting the vertex colours pass through; missing ones read as opaque white and
        // as no specular.
        body += key.hasDiffuse ? "    vDiffuse = aDiffuse;\n" : "    vDiffuse = vec4(1.0);\n";
        body += key.hasSpecular ? "    vSpecular = aSpecular;\n" : "    vSpecular = vec4(0.0);\n";
    }
    body += TexCoords(key) + VertexFog(key) + PointSize(key);
    if (key.blendMatrices) {
        // Blend is put in front after the renaming, because it must still read the raw attributes.
        // From there on the body sees the blended position and normal.
        body =
            Blend(key) + Replaced(Replaced(body, "aPosition", "qvPosition"), "aNormal", "qvNormal");
    }
    return s + "void main() {\n" + body + "}\n";
}

} // namespace plat::gld3d
