/*
 * Parses the operands of shader assembly text into registers, write masks, swizzles and modifiers.
 * Destination and Source both call Register, which takes the register off the front of the view
 * and leaves the rest for them to interpret. Anything left over makes the operand fail. Names are
 * matched in lower case only, and a failed parse may leave the result partly filled.
 */
#include "platform/d3dx9/AsmOperands.h"

#include <algorithm>
#include <cctype>

namespace plat::d3dx9 {

namespace {

// Accepts position and colour letters alike and returns -1 for anything else.
int Component(char c) {
    switch (c) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// The last component written repeats to fill four.
bool Swizzle(std::string_view text, AsmSource& s) {
    // A modifier may follow the components, as in "xy_abs"; without an underscore the position
    // becomes the text's length and the whole text is components.
    const size_t underscore = std::min(text.find('_'), text.size());
    if (underscore != text.size()) {
        s.modifier = std::string(text.substr(underscore + 1));
    }
    text = text.substr(0, underscore);
    if (text.empty() || text.size() > 4) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        // "xy" becomes 0, 1, 1, 1 and "x" becomes 0, 0, 0, 0.
        const int component = Component(text[std::min(i, text.size() - 1)]);
        if (component < 0) {
            return false;
        }
        s.swizzle[i] = static_cast<uint8_t>(component);
    }
    return true;
}

} // namespace

// Takes a number off the front of the text, or returns -1 and leaves the text alone when there is
// none. Stopping after 5 digits keeps the value at 99999 or less, so it cannot overflow; a sixth
// digit stays in the text.
int Digits(std::string_view& text) {
    size_t n = 0;
    int value = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n])) && n < 5) {
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0) {
        return -1;
    }
    text.remove_prefix(n);
    return value;
}

namespace {

// c[a0.x + n], c[n + a0.x] or c[a0.x]; the same with the loop counter aL.
bool Relative(std::string_view& text, AsmRegister& reg) {
    // The text starts at the opening bracket, which the substr below skips.
    const size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return false;
    }
    std::string inside;
    for (char c : text.substr(1, close - 1)) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            inside += c;
        }
    }
    text.remove_prefix(close + 1);
    const size_t a0 = inside.find("a0.x");
    const size_t loop = inside.find("al");
    if (a0 != std::string::npos) {
        inside.erase(a0, 4);
    } else if (loop != std::string::npos) {
        inside.erase(loop, 2);
        reg.byLoop = true;
    } else {
        return false;
    }
    std::string_view offset = inside;
    // Erasing the register leaves its plus sign behind: "a0.x+5" becomes "+5" and "5+a0.x" becomes
    // "5+", and both end up as "5".
    if (offset.starts_with("+")) {
        offset.remove_prefix(1);
    }
    if (offset.ends_with("+")) {
        offset.remove_suffix(1);
    }
    reg.relative = true;
    // Digits shortens offset as it reads, so the emptiness test below proves that nothing followed
    // the number.
    reg.index = offset.empty() ? 0 : Digits(offset);
    return reg.index >= 0 && reg.index <= kMaxRegisterIndex && offset.empty();
}

} // namespace

bool Register(std::string_view& text, AsmRegister& reg) {
    // "odepth" must come before "od", which would otherwise match its first two letters.
    static const char* kOutputs[] = {"opos", "ofog", "opts", "odepth", "od", "ot", "oc"};
    for (const char* name : kOutputs) {
        if (text.starts_with(name)) {
            reg.file = 'o';
            reg.outputName = name + 1;
            text.remove_prefix(std::string_view(name).size());
            const int index = Digits(text);
            // The number is optional for outputs: "od3" is output "d" with index 3, while "opos"
            // gets index 0.
            reg.index = index < 0 ? 0 : index;
            return reg.index <= 7;
        }
    }
    // This must precede the single letters, where "al" would be taken for file 'a' without a
    // number and fail.
    if (text.starts_with("al")) { // the loop counter
        reg.file = 'L';
        text.remove_prefix(2);
        return true;
    }
    if (text.empty() || std::string_view("rcvtsaiblp").find(text[0]) == std::string_view::npos) {
        return false;
    }
    reg.file = text[0];
    text.remove_prefix(1);
    if (reg.file == 'c' && text.starts_with("[")) {
        return Relative(text, reg);
    }
    // A missing number comes back as -1 and is refused by the range check.
    reg.index = Digits(text);
    return reg.index >= 0 && reg.index <= kMaxRegisterIndex;
}

bool Destination(std::string_view text, AsmDestination& dest) {
    if (!Register(text, dest.reg)) {
        return false;
    }
    if (text.starts_with(".")) {
        text.remove_prefix(1);
        // Each letter sets one bit, so ".xz" gives 1 + 4 = 5. Order and repeats do not matter, and
        // a lone dot fails because the mask stays 0.
        dest.mask = 0;
        for (char c : text) {
            const int component = Component(c);
            if (component < 0) {
                return false;
            }
            dest.mask = static_cast<uint8_t>(dest.mask | (1u << component));
        }
        return dest.mask != 0;
    }
    return text.empty();
}

bool Source(std::string_view text, AsmSource& s) {
    const bool inverted = text.starts_with("!"); // the predicate's only modifier
    if (text.starts_with("-") || inverted) {
        s.negate = true;
        text.remove_prefix(1);
    }
    if (text.starts_with("1-")) {
        s.modifier = "comp";
        text.remove_prefix(2);
    }
    // The comparison ties '!' to file 'p': "!p0" and "p0" pass, while "!r0" and "-p0" fail.
    if (!Register(text, s.reg) || inverted != (s.reg.file == 'p' && s.negate)) {
        return false;
    }
    if (text.starts_with("_")) {
        // Here the modifier stands before the swizzle, as in "r0_bx2.xyz"; Swizzle handles the
        // other order, and its modifier wins if both are given.
        const size_t end = std::min(text.find('.'), text.size());
        s.modifier = std::string(text.substr(1, end - 1));
        text.remove_prefix(end);
    }
    if (text.starts_with(".")) {
        if (!Swizzle(text.substr(1), s)) {
            return false;
        }
        text = {};
    }
    if (!text.empty()) {
        return false;
    }
    // The name is checked only at the end because it can come from the "1-" prefix, from here or
    // from Swizzle.
    static const char* kModifiers[] = {"", "bias", "bx2", "x2", "comp", "abs", "dz", "dw"};
    return std::find(std::begin(kModifiers), std::end(kModifiers), s.modifier) !=
           std::end(kModifiers);
}

} // namespace plat::d3dx9
