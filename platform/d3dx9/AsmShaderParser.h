// Reads Direct3D 9 assembly shader text (vs_1_1, vs_2_0, vs_2_x, ps_1_1 to
// ps_1_4, ps_2_0, ps_2_x) into declarations, constant definitions and instructions.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

struct AsmRegister {
    char file = 'r';        // r c v t s a i b p o (oPos, oD0, oT0, oC0, oDepth, oFog, oPts)
    std::string outputName; // for 'o': "Pos", "D", "T", "C", "Depth", "Fog", "Pts"
    int index = 0;
    bool relative = false; // c[a0.x + index]
    bool byLoop = false;   // c[aL + index]
};

struct AsmSource {
    AsmRegister reg;
    std::array<uint8_t, 4> swizzle{0, 1, 2, 3};
    bool negate = false;  // -r0, or !p0 for the predicate
    std::string modifier; // "bias", "bx2", "x2", "comp", "abs", "dz", "dw" or ""
};

struct AsmDestination {
    AsmRegister reg;
    uint8_t mask = 0xF; // bit per component x y z w
};

struct AsmInstruction {
    std::string op;
    std::vector<std::string> modifiers; // "sat", "x2", "d2"...
    AsmDestination dest;
    std::vector<AsmSource> sources;
    std::optional<AsmSource> predicate; // (p0) or (!p0.x) before it
    int line = 0;
};

struct AsmDeclaration {
    std::string usage; // "position", "texcoord", "2d", "cube", "volume", "" (plain dcl)
    int usageIndex = 0;
    AsmRegister reg;
};

struct AsmDefinition {
    int reg = 0;
    std::array<float, 4> value{};
};

// defi (four integers) or defb (one flag in value[0]).
struct AsmIntegerDefinition {
    char file = 'i'; // 'i' or 'b'
    int reg = 0;
    std::array<int, 4> value{};
};

struct AsmProgram {
    bool pixel = false;
    int major = 1;
    int minor = 1;
    std::vector<AsmDeclaration> declarations;
    std::vector<AsmDefinition> definitions;
    std::vector<AsmIntegerDefinition> integerDefinitions;
    std::vector<AsmInstruction> instructions;
};

// The program, or nothing with `errors` set to "(line): error: what".
std::optional<AsmProgram> ParseAsmShader(std::string_view text, std::string& errors);

} // namespace plat::d3dx9
