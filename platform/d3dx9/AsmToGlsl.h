// Assembly shaders in GLSL: each register becomes a variable (constants are
// read from the stage's uniform block, c0 at its start; def values replace
// theirs; integer and flag registers without defi or defb read the uniform
// arrays qv_vi and qv_vb, or qv_pi and qv_pb), each instruction a statement,
// and the stage meets the others through the same glue as compiled shaders
// (see GlslStageGlue.h).
#pragma once

#include "platform/d3dx9/AsmShaderParser.h"
#include "platform/d3dx9/GlslStageGlue.h"
#include "platform/d3dx9/SpirvToGlsl.h"

#include <map>
#include <set>
#include <sstream>

namespace plat::d3dx9 {

// False with `errors` set for an instruction or register the translation
// does not cover.
bool TranslateAsm(const AsmProgram& program, CompiledShader& out, std::string& errors);

// The sampler kind of the texm3x3 forms that sample: the bound texture picks.
constexpr const char* kVolumeOrCube = "volume or cube";

// A write mask as GLSL components: "xy" for 0x3.
std::string Mask(uint8_t mask);

// One translation; the instructions' statements are in AsmToGlslStatements.cpp.
class AsmToGlsl {
public:
    explicit AsmToGlsl(const AsmProgram& p) : p_(p), legacyPixel_(p.pixel && p.major == 1) {}
    bool Run(CompiledShader& out, std::string& errors);

private:
    bool Fail(const std::string& what);
    void Interface(const std::string& semantic, bool input);
    bool Declarations();
    std::string Constant(const AsmRegister& reg);
    static std::string Defined(const std::array<float, 4>& value);
    // qv_relative(i): register i, clamped to the block, its def value first.
    std::string RelativeFunction() const;
    // The variable a register reads or writes; "" for one the stage lacks.
    std::string Variable(const AsmRegister& reg, bool write);
    std::string Output(const AsmRegister& reg);
    bool Source(const AsmSource& s, std::string& out);
    // A row of a matrix instruction: the register `k` after the source's.
    std::string Row(const AsmSource& s, int k);
    bool Sample(const AsmInstruction& in, int sampler, const std::string& coord, std::string& v);
    bool Value(const AsmInstruction& in, const std::vector<std::string>& s, std::string& v);
    bool Instruction(const AsmInstruction& in);
    // Flow control (AsmToGlslFlow.cpp): `handled` is set for its instructions.
    bool Flow(const AsmInstruction& in, bool& handled);
    bool Allowed(const AsmInstruction& in);
    bool Open(const AsmInstruction& in, const std::string& statement);
    bool Close(const AsmInstruction& in, const char* opener, const std::string& statement);
    bool Comparison(const AsmInstruction& in, std::string& condition);
    bool Integer(const AsmSource& s, char file, std::array<std::string, 4>& value);
    bool InLoop() const;
    std::string Profile() const;
    // A flag register or one predicate component as a GLSL condition.
    bool Flag(const AsmSource& s, std::string& condition);
    // The predicate (AsmToGlslPredicates.cpp): p0 read as a bvec4 or as one
    // component, setp's statement, and whether an instruction takes one.
    bool PredicateVector(const AsmSource& s, std::string& value);
    bool PredicateComponent(const AsmSource& s, std::string& condition);
    bool SetPredicate(const AsmInstruction& in, const std::vector<std::string>& s);
    bool Predicable(const AsmInstruction& in);
    // Subroutines (AsmToGlslCalls.cpp): `handled` is set for call, callnz,
    // ret and label.
    bool Call(const AsmInstruction& in, bool& handled);
    bool Label(const AsmInstruction& in, int& label);
    // ps_1_x texture addressing (AsmToGlslTexture.cpp): `handled` is set for
    // its instructions.
    bool Addressing(const AsmInstruction& in, const std::vector<std::string>& s, std::string& v,
                    bool& handled);
    // texbem and texbeml: the stage's lookup moved by the bump matrix.
    bool Bump(const AsmInstruction& in, const std::string& source, std::string& v);
    // The interpolated coordinate set of a ps_1_x stage.
    std::string Coordinates(int stage);
    std::string Text() const;

    const AsmProgram& p_;
    bool legacyPixel_;
    std::map<int, std::array<float, 4>> defined_;
    std::map<int, std::string> inputs_; // file * 100 + index -> input variable
    std::map<int, std::string> samplerKinds_;
    std::set<int> temps_; // r registers, and 100 + n for ps_1_x's t registers
    std::vector<StageVariable> variables_;
    struct Block {
        std::string op;
        int line = 0;
    };
    std::vector<Block> blocks_; // open rep, loop and if blocks, innermost last
    std::vector<int> pads_;     // stages of the texm3x2pad/texm3x3pad rows so far
    std::ostringstream body_;
    std::map<int, std::ostringstream> functions_; // label -> its statements
    std::ostringstream* out_ = &body_;            // where statements go now
    std::map<int, int> calls_;                    // label called -> line of the first call
    bool ended_ = false;                          // a ret closed the current body
    bool bumped_ = false;                         // reads the stages' bump matrices
    bool predicates_ = false;                     // uses p0
    bool relative_ = false;                       // reads constants by a0 or aL
    bool integers_ = false;                       // reads the caller's i registers
    bool flags_ = false;                          // reads the caller's b registers
    uint32_t constants_ = 0;
    uint32_t samplers_ = 0;
    std::string error_;
};

} // namespace plat::d3dx9
