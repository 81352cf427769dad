/*
 * Turns effect text into an EffectDescription in one forward walk over its tokens, by recursive
 * descent. TopLevel takes one declaration at a time and adds it to effect_, so a technique can
 * refer only to parameters declared before it. Along the way EffectOnly collects the text ranges
 * meant for effects alone, and Run blanks them at the end to get the shader text. A fault travels
 * as an EffectParseError up to ParseEffect, which turns it into the error string; Structure alone
 * catches it earlier, to skip a structure it cannot describe.
 */
#include "platform/d3dx9/EffectParser.h"

#include "platform/d3dx9/EffectTypeNames.h"
#include "platform/d3dx9/StateExpressionReader.h"

#include <bit>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace plat::d3dx9 {

namespace {

// Whole part of a number read from text, held to the 32-bit range.
int64_t WholePart(double value) {
    // The negated test also catches NaN, which fails every comparison; casting NaN or a huge value
    // to an integer would be undefined. NaN becomes 0, 1e20 becomes 4294967295, and -2.7 is cut to
    // -2.
    if (!(value > -4294967296.0)) {
        return value != value ? 0 : -4294967295;
    }
    return value < 4294967296.0 ? static_cast<int64_t>(value) : 4294967295;
}

// Good for a single parse: Run moves effect_ out, and the token position is not set back
// afterwards.
class Parser : public EffectTokenReader {
public:
    explicit Parser(std::vector<EffectToken> tokens) : EffectTokenReader(std::move(tokens)) {}

    // `text` must be the string the tokens were lexed from, because the recorded ranges are
    // offsets into it. Blanking waits until all tokens are read, and it keeps length and line
    // breaks, so positions in the shader compiler's messages still fit the effect text.
    EffectDescription Run(std::string_view text) {
        while (Peek().kind != EffectToken::End) {
            TopLevel();
        }
        effect_.shaderText = text;
        for (const auto& [from, to] : effectOnly_) {
            for (size_t i = from; i < to; ++i) {
                if (effect_.shaderText[i] != '\n') {
                    effect_.shaderText[i] = ' ';
                }
            }
        }
        return std::move(effect_);
    }

private:
    // What the shader compiler must not read: from `from` to the end of the
    // last token taken.
    void EffectOnly(size_t from) { effectOnly_.emplace_back(from, tokens_[pos_ - 1].end); }

    // --- Declarations ---
    void TopLevel() {
        if (Accept(";")) {
            return;
        }
        const size_t from = Peek().begin;
        if (Is("technique") || Is("technique9")) {
            Take();
            // Technique must finish before EffectOnly runs, since the blanked range ends at the
            // last token taken.
            effect_.techniques.push_back(Technique());
            EffectOnly(from);
            return;
        }
        if (Accept("struct")) {
            Structure();
            return;
        }
        if (Accept("cbuffer")) {
            ConstantBuffer(from);
            return;
        }
        bool isStatic = false;
        bool isShared = false;
        while (Peek().kind == EffectToken::Identifier && IsTypeModifier(Peek().text)) {
            const std::string& modifier = Take().text;
            isStatic |= modifier == "static";
            isShared |= modifier == "shared";
        }
        // Copied so that an unknown type is reported at the type, although the name has been taken
        // by then. The type is looked up only after the function test, so return types are not
        // checked here.
        const EffectToken typeToken = Peek();
        const std::string typeName = Identifier("a type");
        const std::string name = Identifier("a name");
        if (Is("(")) {
            Function(name);
            return;
        }
        const auto shape = ShapeOf(typeName);
        if (!shape) {
            FailAt(typeToken, "unknown parameter type '" + typeName + "'");
        }
        EffectVariable parameter = Variable(*shape, name, true);
        GiveMembers(parameter, typeName);
        parameter.shared = isShared;
        // Relies on the D3DX enum order, where string and the texture types are consecutive. Those
        // declarations are blanked, modifiers included, unless IsShaderObjectType accepts the type
        // name.
        if (parameter.type >= D3DXPT_STRING && parameter.type <= D3DXPT_TEXTURECUBE &&
            !IsShaderObjectType(typeName)) {
            EffectOnly(from);
        }
        // A static variable is still read in full, to find its end and its faults, but is not
        // listed as a parameter.
        if (!isStatic) {
            effect_.parameters.push_back(std::move(parameter));
        }
    }

    // A constant buffer's declarations are parameters like any other; the
    // shader compiler reads them without the buffer around them, so they land
    // in constant registers as the effect's other parameters do.
    void ConstantBuffer(size_t from) {
        effect_.constantBuffers = true;
        Identifier("a buffer name");
        if (Accept(":")) {
            Identifier("a register");
            SkipBalanced("(", ")");
        }
        Expect("{");
        // Blanks the header up to and including the '{'. The closing brace gets a range of its own
        // below, so the declarations between them stay in the shader text.
        EffectOnly(from);
        while (!Is("}")) {
            if (Peek().kind == EffectToken::End) {
                Fail("missing '}'");
            }
            TopLevel();
        }
        const size_t close = Peek().begin;
        Take();
        Accept(";");
        EffectOnly(close);
    }

    // A structure's members, kept as the fields its parameters get; the
    // declaration stays in the text the shader compiler reads. One with
    // members no parameter can hold (vertex inputs may) is only skipped.
    void Structure() {
        const std::string name = Identifier("a structure name");
        const size_t start = pos_;
        // On a fault the position goes back to just after the name and the body is skipped as
        // balanced braces. The erase also drops an earlier structure of that name, so no parameter
        // gets outdated fields.
        try {
            structures_[name] = Fields();
        } catch (const EffectParseError&) {
            structures_.erase(name);
            pos_ = start;
            SkipBalanced("{", "}");
        }
        Expect(";");
    }

    std::vector<EffectVariable> Fields() {
        std::vector<EffectVariable> fields;
        Expect("{");
        while (!Accept("}")) {
            while (Peek().kind == EffectToken::Identifier && IsTypeModifier(Peek().text)) {
                Take();
            }
            const std::string typeName = Identifier("a member type");
            const auto shape = ShapeOf(typeName);
            // Textures, samplers and strings cannot be members. This failure ends in Structure,
            // which then skips the whole declaration.
            if (!shape || shape->cls == D3DXPC_OBJECT) {
                Fail("unknown member type '" + typeName + "'");
            }
            EffectVariable field = Variable(*shape, Identifier("a member name"), true);
            GiveMembers(field, typeName);
            fields.push_back(std::move(field));
        }
        return fields;
    }

    // Declared structures come before built-in type names. Their type is D3DXPT_VOID, which is not
    // numeric, so Words() is 0 and the values live in the members instead.
    std::optional<TypeShape> ShapeOf(const std::string& typeName) const {
        if (structures_.contains(typeName)) {
            return TypeShape{D3DXPC_STRUCT, D3DXPT_VOID, 1, 1};
        }
        return ParseTypeName(typeName);
    }

    // A structure's fields, or for an array of them its elements, each with
    // the fields.
    void GiveMembers(EffectVariable& v, const std::string& typeName) const {
        const auto found = structures_.find(typeName);
        if (found == structures_.end()) {
            return;
        }
        if (v.elements == 0) {
            v.members = found->second;
            return;
        }
        // Copied before v.members is filled, so each element holds the fields once. `Light
        // lights[2]` with three fields gets two members, each with three members.
        EffectVariable element = v;
        element.elements = 0;
        element.annotations.clear();
        element.members = found->second;
        v.members.assign(v.elements, element);
    }

    // Only the name is kept; parameters, return semantic and body are skipped and stay in the
    // shader text. A body is required.
    void Function(const std::string& name) {
        SkipBalanced("(", ")");
        if (Accept(":")) {
            Identifier("a semantic");
        }
        if (!Is("{")) {
            Fail("expected a function body");
        }
        SkipBalanced("{", "}");
        effect_.functions.push_back(name);
    }

    // The rest of a declaration after its name, up to and including ';'.
    EffectVariable Variable(const TypeShape& shape, const std::string& name, bool isParameter) {
        EffectVariable v;
        v.name = name;
        v.cls = shape.cls;
        v.type = shape.type;
        v.rows = shape.rows;
        v.columns = shape.columns;
        if (Accept("[")) {
            v.elements = Count();
            Expect("]");
            // Zero is refused because elements == 0 means a single value. The upper limit bounds
            // the storage: a float4x4 array takes at most 16 * 65536 words.
            if (v.elements == 0 || v.elements > 65536) {
                Fail("bad array length");
            }
        }
        // Bindings may follow one another, as in `: DIFFUSE : register(c3)`. Annotations pass
        // isParameter as false and so take neither bindings nor annotations of their own.
        while (isParameter && Accept(":")) {
            Binding(v);
        }
        if (isParameter && Is("<")) {
            const size_t from = Peek().begin;
            v.annotations = Annotations();
            EffectOnly(from);
        }
        // Sized before the initial value is read, because Store takes the size as its limit.
        // `float4 c[3]` gets 12 words, and words without a value stay zero.
        v.data.assign(v.Words(), 0);
        const size_t from = Peek().begin;
        if (Accept("=")) {
            Initializer(v);
            v.initialised = true;
            // Blanks from the '=' to the closing brace. The ';' is not taken yet, so a plain
            // sampler declaration is left for the shader compiler.
            if (isParameter && v.type >= D3DXPT_SAMPLER && v.type <= D3DXPT_SAMPLERCUBE) {
                EffectOnly(from);
            }
        }
        Expect(";");
        return v;
    }

    // Sorts what follows a ':' into a packoffset, a register or, for any other word, the semantic.
    void Binding(EffectVariable& v) {
        const std::string word = Identifier("a semantic");
        if (word == "packoffset") {
            PackOffset(v);
            return;
        }
        if (word != "register") {
            v.semantic = word;
            return;
        }
        Expect("(");
        const std::string reg = Identifier("a register");
        Expect(")");
        // The number starts after the letter, so `c12` gives 12. A lone letter or a number out of
        // range gives 65536, which stays distinct from the -1 that means no register was given.
        const long read = reg.size() > 1 ? std::strtol(reg.c_str() + 1, nullptr, 10) : -1;
        const int number = read >= 0 && read < 65536 ? static_cast<int>(read) : 65536;
        // A texture object's register is the sampler stage it is read on.
        if (reg[0] == 's' || reg[0] == 'S' || reg[0] == 't' || reg[0] == 'T') {
            v.samplerRegister = number;
        } else if (reg[0] == 'c' || reg[0] == 'C') {
            v.constantRegister = number;
        }
    }

    // packoffset(cN) or packoffset(cN.x): a register of its own; one inside a
    // register is left to the shader compiler's placing.
    void PackOffset(EffectVariable& v) {
        Expect("(");
        const std::string reg = Identifier("a register");
        // `c4` and `c4.x` both set register 4, while `c4.y` leaves constantRegister as it was.
        const bool whole = !Accept(".") || Identifier("a component") == "x";
        Expect(")");
        const long read = reg.size() > 1 ? std::strtol(reg.c_str() + 1, nullptr, 10) : -1;
        if ((reg[0] == 'c' || reg[0] == 'C') && whole) {
            v.constantRegister = read >= 0 && read < 65536 ? static_cast<int>(read) : 65536;
        }
    }

    std::vector<EffectVariable> Annotations() {
        std::vector<EffectVariable> list;
        Expect("<");
        while (!Accept(">")) {
            const std::string typeName = Identifier("an annotation type");
            // Uses ParseTypeName instead of ShapeOf, so structures declared in the effect are not
            // looked up here. Strings are the only objects allowed.
            const auto shape = ParseTypeName(typeName);
            if (!shape || (shape->cls == D3DXPC_OBJECT && shape->type != D3DXPT_STRING)) {
                Fail("unsupported annotation type '" + typeName + "'");
            }
            list.push_back(Variable(*shape, Identifier("an annotation name"), false));
        }
        return list;
    }

    // The type decides which form is accepted: one string literal, a sampler_state block, or
    // numbers. Textures and structures end in the failure below.
    void Initializer(EffectVariable& v) {
        if (v.type == D3DXPT_STRING) {
            if (Peek().kind != EffectToken::String) {
                Fail("expected a string");
            }
            v.text = Take().text;
        } else if (v.type >= D3DXPT_SAMPLER && v.type <= D3DXPT_SAMPLERCUBE) {
            Expect("sampler_state");
            v.samplerStates = Assignments(true);
        } else if (v.IsNumeric()) {
            size_t filled = 0;
            Numbers(v, filled);
        } else {
            Fail("'" + v.name + "' cannot have an initial value");
        }
    }

    // Numbers in braces, a constructor like float4(...), or one number.
    void Numbers(EffectVariable& v, size_t& filled, int depth = 0) {
        if (depth > kMaxNesting) {
            Fail("values nested too deeply");
        }
        const bool braced = Accept("{");
        // A type name counts as a constructor only with '(' after it; words such as `true` fall
        // through to Scalar.
        const bool constructed = !braced && Peek().kind == EffectToken::Identifier &&
                                 ParseTypeName(Peek().text) && Peek(1).text == "(";
        if (constructed) {
            Take();
            Take();
        }
        if (!braced && !constructed) {
            Store(v, filled, Scalar());
            return;
        }
        // `filled` is shared by all nesting levels, so inner braces only group: `{{1, 2}, {3, 4}}`
        // fills words 0 to 3 in order.
        const std::string_view close = braced ? "}" : ")";
        while (!Accept(close)) {
            if (Is("{") || (Peek().kind == EffectToken::Identifier && Peek(1).text == "(")) {
                Numbers(v, filled, depth + 1);
            } else {
                Store(v, filled, Scalar());
            }
            // The loop tests for the closing token again after a comma, so a trailing comma is
            // accepted.
            if (!Is(close)) {
                Expect(",");
            }
        }
    }

    // Writes the next word in the form the type calls for. Initializer lets only numeric types
    // through, so the last branch is D3DXPT_INT, where -1 is stored as 0xFFFFFFFF.
    void Store(EffectVariable& v, size_t& filled, double value) {
        if (filled >= v.data.size()) {
            Fail("too many values for '" + v.name + "'");
        }
        DWORD word = 0;
        if (v.type == D3DXPT_FLOAT) {
            word = std::bit_cast<DWORD>(static_cast<float>(value));
        } else if (v.type == D3DXPT_BOOL) {
            word = value != 0.0 ? TRUE : FALSE;
        } else {
            word = static_cast<DWORD>(WholePart(value));
        }
        v.data[filled++] = word;
    }

    // The minus is a token of its own, so the sign is applied here and not by NumberValue.
    double Scalar() {
        const bool negative = Accept("-");
        if (Peek().kind == EffectToken::Identifier && (Is("true") || Is("false"))) {
            return Take().text == "true" ? 1.0 : 0.0;
        }
        if (Peek().kind != EffectToken::Number) {
            Fail("expected a number but found '" + Peek().text + "'");
        }
        const double value = NumberValue(Take().text);
        return negative ? -value : value;
    }

    // --- Techniques and passes ---
    EffectTechniqueInfo Technique() {
        EffectTechniqueInfo technique;
        if (Peek().kind == EffectToken::Identifier) {
            technique.name = Take().text;
        }
        if (Is("<")) {
            technique.annotations = Annotations();
        }
        Expect("{");
        while (!Accept("}")) {
            if (!Accept("pass")) {
                Fail("expected 'pass' but found '" + Peek().text + "'");
            }
            technique.passes.push_back(Pass());
        }
        // Taking the optional ';' here puts it inside the range that TopLevel blanks for the
        // technique.
        Accept(";");
        return technique;
    }

    EffectPassInfo Pass() {
        EffectPassInfo pass;
        if (Peek().kind == EffectToken::Identifier) {
            pass.name = Take().text;
        }
        if (Is("<")) {
            pass.annotations = Annotations();
        }
        pass.states = Assignments(false);
        return pass;
    }

    // Serves both passes and sampler_state blocks; the flag tells FindState which of the two it is
    // searching for.
    std::vector<StateAssignment> Assignments(bool inSamplerBlock) {
        std::vector<StateAssignment> list;
        Expect("{");
        while (!Accept("}")) {
            StateAssignment a;
            const EffectToken nameToken = Peek();
            a.name = Identifier("a state name");
            const auto state = FindState(a.name, inSamplerBlock);
            if (!state) {
                FailAt(nameToken, "unknown state '" + a.name + "'");
            }
            // Must be set before Value runs, which picks the accepted forms by the state's kind
            // and target.
            a.state = *state;
            if (Accept("[")) {
                a.index = Count();
                Expect("]");
            }
            Expect("=");
            a.value = Value(a);
            Expect(";");
            list.push_back(std::move(a));
        }
        return list;
    }

    // The order of the tests matters. `(name)` is a plain reference and must be caught before the
    // expression test, which takes anything else that starts with '('. What is left without a
    // parameter is worked out now, as a constant.
    StateValue Value(const StateAssignment& a) {
        StateValue value;
        if (Is("NULL") || Is("null")) {
            Take();
            value.kind = StateValue::NullObject;
        } else if (Is("<") || (Is("(") && Peek(2).text == ")")) {
            value.kind = StateValue::ParameterRef;
            value.parameter = Reference(a);
        } else if (Accept("compile")) {
            value = Compile(a);
        } else if (a.state.kind == ValueKind::Object) {
            Fail("'" + a.name + "' needs a parameter in angle brackets");
        } else if (StateExpressionReader reader(*this, a, effect_.parameters);
                   Is("(") || reader.MentionsParameter()) {
            value.kind = StateValue::Expression;
            value.expression = reader.Read();
        } else {
            value.constant = Constant(a);
        }
        return value;
    }

    std::string Reference(const StateAssignment& a) {
        const std::string close = Take().text == "<" ? ">" : ")";
        const EffectToken nameToken = Peek();
        const std::string name = Identifier("a parameter name");
        Expect(close);
        const EffectVariable* target = nullptr;
        // There is no early exit, so the last parameter of that name is the one checked.
        for (const EffectVariable& p : effect_.parameters) {
            target = p.name == name ? &p : target;
        }
        if (!target) {
            FailAt(nameToken, "unknown parameter '" + name + "' in '" + a.name + "'");
        }
        // Equal flags mean a mismatch: an object state given a number, or a value state given
        // something not numeric, such as a texture or a structure.
        const bool wantsObject = a.state.kind == ValueKind::Object;
        if (wantsObject == target->IsNumeric()) {
            FailAt(nameToken, "parameter '" + name + "' does not suit '" + a.name + "'");
        }
        return name;
    }

    // The profile prefix must match the state, `vs_` for a vertex shader and `ps_` for a pixel
    // shader. The function name is not looked up here, so a wrong one shows only when the shader
    // is compiled.
    StateValue Compile(const StateAssignment& a) {
        const bool vertex = a.state.target == StateTarget::VertexShader;
        if (!vertex && a.state.target != StateTarget::PixelShader) {
            Fail("'" + a.name + "' does not take a shader");
        }
        StateValue value;
        value.kind = StateValue::Shader;
        value.profile = Identifier("a shader profile");
        if (!value.profile.starts_with(vertex ? "vs_" : "ps_")) {
            Fail("profile '" + value.profile + "' does not suit '" + a.name + "'");
        }
        value.entryPoint = Identifier("a shader function");
        SkipBalanced("(", ")");
        return value;
    }

    // Names of the state's family or numbers, joined with '|'.
    DWORD Constant(const StateAssignment& a) {
        // Parts are joined bitwise, so `1 | 4` gives 5. A float state contributes its bit pattern:
        // 1.0 is 0x3F800000.
        DWORD result = 0;
        do {
            if (Peek().kind == EffectToken::Identifier) {
                const EffectToken wordToken = Take();
                const std::string& word = wordToken.text;
                const auto named = ValueByName(a.state.kind, word);
                const auto boolean = ValueByName(ValueKind::Bool, word);
                // Integer states also take the boolean words, but a name of the state's own family
                // wins.
                if (!named && !(boolean && a.state.kind == ValueKind::Int)) {
                    FailAt(wordToken, "unknown value '" + word + "' for '" + a.name + "'");
                }
                result |= named ? *named : *boolean;
            } else if (a.state.kind == ValueKind::Float) {
                result |= std::bit_cast<DWORD>(static_cast<float>(Scalar()));
            } else {
                result |= static_cast<DWORD>(WholePart(Scalar()));
            }
        } while (Accept("|"));
        return result;
    }

    EffectDescription effect_;
    std::map<std::string, std::vector<EffectVariable>> structures_;
    // Half-open offset ranges. They may overlap, as with annotations on a string parameter;
    // blanking a character twice changes nothing.
    std::vector<std::pair<size_t, size_t>> effectOnly_;
};

} // namespace

// Lexing faults are written to `errors` by LexEffect, parsing faults are copied from the
// exception. In both cases the caller gets no partial description.
std::optional<EffectDescription> ParseEffect(std::string_view text, std::string& errors) {
    auto tokens = LexEffect(text, errors);
    if (!tokens) {
        return std::nullopt;
    }
    try {
        return Parser(std::move(*tokens)).Run(text);
    } catch (const EffectParseError& error) {
        errors = error.what();
        return std::nullopt;
    }
}

} // namespace plat::d3dx9
