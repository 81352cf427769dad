/*
 * Writes a geometry shader that applies Direct3D's texture coordinate wrapping, which needs a
 * whole line or triangle at once. Every vertex is passed through, and its wrapped coordinates are
 * shifted by whole units towards those of the first vertex.
 */
#include "platform/d3d9/gl/FixedFunctionGlsl.h"

namespace plat::gld3d {

namespace {

// A difference folded into [-0.5, 0.5): the short way round.
const char* kWrapFunction = R"(float Wrap(float first, float value) {
    float d = value - first;
    return first + d - floor(d + 0.5);
}
)";

std::string CopyVertex(const ProgramKey& key) {
    std::string s = "        gl_Position = gl_in[i].gl_Position;\n"
                    "        vDiffuse = gsIn[i].vDiffuse;\n"
                    "        vSpecular = gsIn[i].vSpecular;\n"
                    "        vTex = gsIn[i].vTex;\n"
                    "        vFog = gsIn[i].vFog;\n"
                    "        vDepth = gsIn[i].vDepth;\n";
    for (UINT plane = 0; plane < 6; ++plane) {
        // Clip distances are copied just for the planes in use, matching what the vertex shader
        // writes.
        if ((key.clipPlanes >> plane) & 1u) {
            const std::string p = std::to_string(plane);
            s += "        gl_ClipDistance[" + p + "] = gl_in[i].gl_ClipDistance[" + p + "];\n";
        }
    }
    return s;
}

// Each wrapped coordinate of a stage moves to within half a unit of the
// primitive's first vertex.
std::string WrapStages(const ProgramKey& key) {
    std::string s;
    for (UINT stage = 0; stage < kStages && key.stages[stage].colourOp; ++stage) {
        const std::string t = "vTex[" + std::to_string(stage) + "].";
        for (UINT c = 0; c < 4; ++c) {
            if ((key.stages[stage].wrap >> c) & 1u) {
                const std::string component = t + "xyzw"[c];
                // From a first value of 0.9, a value of 0.1 becomes 1.1, so interpolation crosses
                // the seam instead of running back over the texture. The first vertex is compared
                // with itself and stays put.
                s += "        " + component + " = Wrap(gsIn[0]." + component + ", " + component +
                     ");\n";
            }
        }
    }
    return s;
}

} // namespace

std::string GeometryProgramText(const ProgramKey& key) {
    // The value 2 means lines; any other is treated as triangles.
    const bool lines = key.wrapPrimitive == 2;
    std::string s = "#version 330 core\n";
    s += lines ? "layout(lines) in;\nlayout(line_strip, max_vertices = 2) out;\n"
               : "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n";
    s += VaryingBlock("in", " gsIn[]") + VaryingBlock("out", "") + kWrapFunction;
    s += "void main() {\n";
    s += std::string("    for (int i = 0; i < ") + (lines ? "2" : "3") + "; ++i) {\n";
    // The copy must come first, since the wrap code rewrites vTex in place. Outputs are undefined
    // after EmitVertex, so the loop sets them anew for each vertex.
    s += CopyVertex(key) + WrapStages(key);
    s += "        EmitVertex();\n    }\n    EndPrimitive();\n}\n";
    return s;
}

} // namespace plat::gld3d
