// Subroutines of assembly shaders: each label's instructions become a GLSL
// function over the shader's global registers. Calls come only from the main
// body, so a label cannot call itself.
#include "platform/d3dx9/AsmToGlsl.h"

#include <algorithm>

namespace plat::d3dx9 {

// The parser gives these opcodes no destination, so the label is the first source. `label` is set
// only on success.
bool AsmToGlsl::Label(const AsmInstruction& in, int& label) {
    if (in.sources.empty() || in.sources[0].reg.file != 'l' || in.sources[0].reg.index > 15) {
        return Fail("'" + in.op + "' needs a label l0 to l15");
    }
    label = in.sources[0].reg.index;
    return true;
}

bool AsmToGlsl::Call(const AsmInstruction& in, bool& handled) {
    static const char* kCalls[] = {"call", "callnz", "ret", "label"};
    handled = std::find(std::begin(kCalls), std::end(kCalls), in.op) != std::end(kCalls);
    // A ret emits no statement; it relies on this check, which lets nothing but a new label follow
    // it.
    if (ended_ && in.op != "label") {
        return Fail("'" + in.op + "' follows a ret outside any label");
    }
    if (!handled) {
        return true;
    }
    if (!Allowed(in)) {
        return false;
    }
    if (!blocks_.empty() && (in.op == "ret" || in.op == "label")) {
        return Fail("'" + in.op + "' inside a block");
    }
    if (in.op == "ret") {
        ended_ = true;
        return true;
    }
    int label = 0;
    if (!Label(in, label)) {
        return false;
    }
    if (in.op == "label") {
        if (functions_.count(label) > 0) {
            return Fail("label l" + std::to_string(label) + " is defined twice");
        }
        // Statements go to this label's function until the next label, so the main body has to
        // come first. Map entries do not move, which keeps the pointer valid as labels are added.
        out_ = &functions_[label];
        ended_ = false;
        return true;
    }
    if (out_ != &body_) {
        return Fail("calls nest only one deep here");
    }
    std::string flag = "true";
    if (in.op == "callnz" && (in.sources.size() != 2 || !Flag(in.sources[1], flag))) {
        // With the right number of operands Flag has already set the message, so it is kept.
        return in.sources.size() == 2 ? false : Fail("'callnz' needs a label and a flag register");
    }
    if (in.op == "call" && in.sources.size() != 1) {
        return Fail("'call' needs a label");
    }
    // emplace keeps the line of the first call. A call whose flag is constantly false is recorded
    // too, so its label must still exist although no statement is written.
    calls_.emplace(label, in.line);
    if (flag != "false") {
        *out_ << "    " << (flag == "true" ? "" : "if (" + flag + ") ") << "qv_l" << label
              << "();\n";
    }
    return true;
}

} // namespace plat::d3dx9
