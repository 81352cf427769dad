// The texture-addressing instructions of ps_1_1 to ps_1_3: each reads the
// coordinate set of its destination's stage and a texture register written
// before it; the pad rows keep their dot product in their own register, and
// the texm3x3 forms that sample read a volume texture when one is bound, else
// a cube map. texbem and texbeml move the
// stage's coordinates by the earlier register's red and green through the
// stage's bump-environment matrix, which the device passes as it does to its
// fixed-function programs (uBumpMatrix, uBumpLuminance). texm3x2depth writes
// the pixel's depth instead of sampling.
#include "platform/d3dx9/AsmToGlsl.h"

namespace plat::d3dx9 {

namespace {

// The instructions with the least ps_1_x minor version that has them.
const std::map<std::string, int> kAddressing = {
    {"texbem", 1},      {"texbeml", 1},      {"texreg2ar", 1},  {"texreg2gb", 1},
    {"texm3x2pad", 1},  {"texm3x2tex", 1},   {"texm3x3pad", 1}, {"texm3x3tex", 1},
    {"texm3x3spec", 1}, {"texm3x3vspec", 1}, {"texdp3", 2},     {"texdp3tex", 2},
    {"texm3x3", 2},     {"texm3x2depth", 3}};

} // namespace

bool AsmToGlsl::Bump(const AsmInstruction& in, const std::string& source, std::string& v) {
    const std::string n = std::to_string(in.dest.reg.index);
    const std::string m = "uBumpMatrix[" + n + "]";
    bumped_ = true;
    const std::string moved = "vec4(" + Coordinates(in.dest.reg.index) + ".xy + " + source +
                              ".r * " + m + ".xy + " + source + ".g * " + m + ".zw, 0.0, 1.0)";
    if (!Sample(in, in.dest.reg.index, moved, v)) {
        return false;
    }
    if (in.op == "texbeml") {
        const std::string l = "uBumpLuminance[" + n + "]";
        v = "(" + v + " * vec4(vec3(clamp(" + source + ".b * " + l + ".x + " + l +
            ".y, 0.0, 1.0)), 1.0))";
    }
    return true;
}

std::string AsmToGlsl::Coordinates(int stage) {
    const std::string semantic = "TEXCOORD" + std::to_string(stage);
    Interface(semantic, true);
    return StageVariableName(semantic, true);
}

bool AsmToGlsl::Addressing(const AsmInstruction& in, const std::vector<std::string>& s,
                           std::string& v, bool& handled) {
    const auto found = kAddressing.find(in.op);
    handled = found != kAddressing.end() && legacyPixel_;
    if (!handled) {
        return true;
    }
    if (p_.minor < found->second || p_.minor > 3) {
        return Fail("'" + in.op + "' is not available in ps_1_" + std::to_string(p_.minor));
    }
    const int stage = in.dest.reg.index;
    const bool fixedEye = in.op == "texm3x3spec";
    const size_t sources = fixedEye ? 2 : 1;
    if (fixedEye && (s.size() != 2 || in.sources[1].reg.file != 'c')) {
        return Fail("'texm3x3spec' needs a constant register for the eye");
    }
    if (in.dest.reg.file != 't' || s.size() != sources || in.sources[0].reg.file != 't' ||
        in.sources[0].reg.index >= stage || stage > 3) {
        return Fail("'" + in.op + "' needs a texture register and an earlier one");
    }
    const std::string dot = "dot(" + Coordinates(stage) + ".xyz, " + s[0] + ".xyz)";
    if (in.op == "texreg2ar" || in.op == "texreg2gb") {
        const char* pick = in.op == "texreg2ar" ? ".ar" : ".gb";
        return Sample(in, stage, "vec4(" + s[0] + pick + ", 0.0, 1.0)", v);
    }
    if (in.op.starts_with("texbem")) {
        return Bump(in, s[0], v);
    }
    if (in.op == "texdp3") {
        v = "vec4(" + dot + ")";
        return true;
    }
    if (in.op == "texdp3tex") {
        return Sample(in, stage, "vec4(" + dot + ", 0.0, 0.0, 1.0)", v);
    }
    const bool pad = in.op.ends_with("pad");
    const size_t rows = in.op.starts_with("texm3x2") ? 1 : 2;
    if (pad) {
        if (pads_.size() >= rows) {
            return Fail("'" + in.op + "' follows too many pad rows");
        }
        pads_.push_back(stage);
        v = "vec4(" + dot + ")";
        return true;
    }
    if (pads_.size() != rows) {
        return Fail("'" + in.op + "' needs the pad rows before it");
    }
    std::string vector = rows == 1 ? "vec4(" : "vec3(";
    std::string eye = "vec3(";
    for (const int row : pads_) {
        vector += "t" + std::to_string(row) + ".x, ";
        eye += Coordinates(row) + ".w, ";
    }
    eye += Coordinates(stage) + ".w)";
    pads_.clear();
    vector += dot + (rows == 1 ? ", 0.0, 1.0)" : ")");
    if (in.op == "texm3x2tex") {
        return Sample(in, stage, vector, v);
    }
    if (in.op == "texm3x2depth") { // the rows' z / w is the pixel's depth
        v = "vec4(" + vector + ".y == 0.0 ? 1.0 : " + vector + ".x / " + vector + ".y)";
        Interface("DEPTH0", false);
        *out_ << "    " << StageVariableName("DEPTH0", false) << " = " << v << ";\n";
        return true;
    }
    if (in.op == "texm3x3") {
        v = "vec4(" + vector + ", 1.0)";
        return true;
    }
    // The rows' vector is a normal; the specular forms reflect the eye about it.
    if (in.op != "texm3x3tex") {
        eye = fixedEye ? s[1] + ".xyz" : eye;
        vector = "(2.0 * " + vector + " * dot(" + vector + ", " + eye + ") / dot(" + vector + ", " +
                 vector + ") - " + eye + ")";
    }
    samplerKinds_[stage] = kVolumeOrCube;
    return Sample(in, stage, "vec4(" + vector + ", 1.0)", v);
}

} // namespace plat::d3dx9
