/*
 * Turns SPIR-V into GLSL 3.30 together with the constant, sampler and interface details that
 * Direct3D calls need. TranslateSpirv sets up SPIRV-Cross for the entry point's active variables,
 * and a Translator then lays out constants, assigns sampler registers and renames the stage
 * variables. These edits change the names and decorations held by the compiler, so they must
 * precede the compile that emits the text. The stage variables gathered on the way finally go to
 * AddStageGlue, which completes the GLSL.
 */
#include "platform/d3dx9/SpirvToGlsl.h"

#include "platform/d3dx9/GlslStageGlue.h"
#include "platform/d3dx9/SpirvConstantLayout.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace plat::d3dx9 {

namespace {

// The context owns the parsed IR, compiler, options, resource lists and strings made from it, so
// destroying it releases them all and ends every pointer into them.
struct ContextDeleter {
    void operator()(spvc_context_s* context) const { spvc_context_destroy(context); }
};
using Context = std::unique_ptr<spvc_context_s, ContextDeleter>;

// "TEXCOORD" -> "TEXCOORD0", "sv_target1" -> "COLOR1", "SV_Position" -> "POSITION0".
std::string NormalSemantic(std::string semantic) {
    std::transform(semantic.begin(), semantic.end(), semantic.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Must be tested before the general SV_ case, which would leave "TARGET1" instead of "COLOR1".
    if (semantic.starts_with("SV_TARGET")) {
        semantic = "COLOR" + semantic.substr(9);
    } else if (semantic.starts_with("SV_")) {
        semantic = semantic.substr(3);
    }
    // Spellings with and without index 0 thus come out alike, and later code can rely on the last
    // character being a digit.
    if (semantic.empty() || !std::isdigit(static_cast<unsigned char>(semantic.back()))) {
        semantic += "0";
    }
    return semantic;
}

// The returned list belongs to the SPIRV-Cross context and holds `count` entries.
const spvc_reflected_resource* Resources(spvc_resources resources, spvc_resource_type type,
                                         size_t& count) {
    const spvc_reflected_resource* list = nullptr;
    spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
    return list;
}

D3DXPARAMETER_TYPE SamplerType(SpvDim dimension) {
    switch (dimension) {
    case SpvDim1D:
        return D3DXPT_SAMPLER1D;
    case SpvDim3D:
        return D3DXPT_SAMPLER3D;
    case SpvDimCube:
        return D3DXPT_SAMPLERCUBE;
    default:
        return D3DXPT_SAMPLER2D;
    }
}

// Used for one shader: Run is called once, before the GLSL is emitted, and Variables is read after
// it. The compiler and the effect reading are borrowed and must outlive it; a null `declared_`
// means there is no effect reading.
class Translator {
public:
    Translator(spvc_compiler compiler, bool pixel, const EffectDescription* declared)
        : compiler_(compiler), pixel_(pixel), declared_(declared) {}

    bool Run(spvc_resources resources, CompiledShader& out, std::string& errors) {
        size_t count = 0;
        const auto* blocks = Resources(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
        // Constants must sit in a single uniform block, since there is one register file and one
        // block size to describe.
        if (count > 1) {
            errors = "error: constant buffers are not supported";
            return false;
        }
        ConstantLayout layout;
        if (count == 1) {
            spvc_compiler_set_name(compiler_, blocks[0].base_type_id,
                                   pixel_ ? "qv_PixelConstants" : "qv_VertexConstants");
            // The block is known by its fixed name instead; GLSL 3.30 itself has no binding or set
            // qualifiers.
            spvc_compiler_unset_decoration(compiler_, blocks[0].id, SpvDecorationBinding);
            spvc_compiler_unset_decoration(compiler_, blocks[0].id, SpvDecorationDescriptorSet);
            // The registers available to constants are 224 for a pixel shader and 256 for a vertex
            // shader.
            if (!LayOutConstants(compiler_, blocks[0], pixel_ ? 224 : 256, declared_, layout,
                                 errors)) {
                return false;
            }
        }
        // Assigned before Samplers runs, because that appends its own entries to the same table
        // and would otherwise lose them.
        out.constants = std::move(layout.constants);
        out.code.blockBytes = layout.blockBytes;
        out.code.constants = std::move(layout.copies);
        return Samplers(resources, out, errors) && Interface(resources, errors);
    }

    const std::vector<StageVariable>& Variables() const { return variables_; }

private:
    int DeclaredSampler(const std::string& name) const {
        if (declared_) {
            for (const EffectVariable& v : declared_->parameters) {
                if (v.name == name) {
                    return v.samplerRegister;
                }
            }
        }
        return -1;
    }

    // A sampler the shader reads: a combined one, or a texture object read
    // through a sampler object (OpenGL gets them combined).
    struct SamplerUse {
        spvc_variable_id id = 0;
        std::string name;        // the texture's (or the combined sampler's)
        std::string samplerName; // the sampler object's, if separate
        spvc_type_id imageType = 0;
        // The register that the text names, or -1; Samplers picks a free one for the latter.
        int reg = -1;
    };

    int Binding(spvc_variable_id id) const {
        const unsigned bound = spvc_compiler_get_decoration(compiler_, id, SpvDecorationBinding);
        // An absent binding also reads as 0, so 0 cannot count as a named register. With an effect
        // reading, bindings are ignored altogether.
        return !declared_ && bound > 0 ? static_cast<int>(bound) : -1;
    }

    // The register named for the texture, else for its sampler.
    int NamedRegister(const SamplerUse& use, spvc_variable_id image,
                      spvc_variable_id sampler) const {
        // The order is the precedence: declared for the texture, declared for the sampler object,
        // then the texture's binding and the sampler's. A `sampler` of 0 means there is no
        // separate object to ask.
        for (const int reg : {DeclaredSampler(use.name), DeclaredSampler(use.samplerName),
                              Binding(image), sampler ? Binding(sampler) : -1}) {
            if (reg >= 0) {
                return reg;
            }
        }
        return -1;
    }

    bool SamplerUses(spvc_resources resources, std::vector<SamplerUse>& uses, std::string& errors) {
        size_t count = 0;
        const auto* list = Resources(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, count);
        for (size_t i = 0; i < count; ++i) {
            SamplerUse use{list[i].id, list[i].name, "", list[i].base_type_id};
            use.reg = NamedRegister(use, list[i].id, 0);
            uses.push_back(std::move(use));
        }
        size_t images = 0;
        const auto* imageList = Resources(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, images);
        // Without separate textures there is nothing to pair, and the combined samplers gathered
        // above are the whole answer.
        if (images == 0) {
            return true;
        }
        const spvc_combined_image_sampler* pairs = nullptr;
        size_t pairCount = 0;
        // The pairs must be built before they can be fetched; building gives each texture and
        // sampler combination a combined variable of its own.
        if (spvc_compiler_build_combined_image_samplers(compiler_) != SPVC_SUCCESS ||
            spvc_compiler_get_combined_image_samplers(compiler_, &pairs, &pairCount) !=
                SPVC_SUCCESS) {
            errors = "error: the shader's textures and sampler objects cannot be paired";
            return false;
        }
        for (size_t i = 0; i < pairCount; ++i) {
            // Pairs carry only ids, so the texture's name and type are looked up among the active
            // resources. A pair whose texture is not listed there is skipped.
            const auto* image = std::find_if(imageList, imageList + images, [&](const auto& r) {
                return r.id == pairs[i].image_id;
            });
            if (image == imageList + images) {
                continue;
            }
            SamplerUse use{pairs[i].combined_id, image->name,
                           spvc_compiler_get_name(compiler_, pairs[i].sampler_id),
                           image->base_type_id};
            use.reg = NamedRegister(use, pairs[i].image_id, pairs[i].sampler_id);
            uses.push_back(std::move(use));
        }
        return true;
    }

    bool Samplers(spvc_resources resources, CompiledShader& out, std::string& errors) {
        std::vector<SamplerUse> uses;
        if (!SamplerUses(resources, uses, errors)) {
            return false;
        }
        // Vertex shaders read the four vertex texture samplers.
        const int limit = pixel_ ? 16 : 4;
        // The first pass claims the named registers, refusing one past the limit or already
        // claimed, so that the second pass can fill the gaps without collisions.
        for (const SamplerUse& use : uses) {
            if (use.reg >= limit || (use.reg >= 0 && Taken(out, use.reg))) {
                errors = "error: sampler '" + use.name + "' has a bad register";
                return false;
            }
            if (use.reg >= 0) {
                out.code.samplers |= 1u << use.reg;
            }
        }
        for (const SamplerUse& use : uses) {
            int reg = use.reg;
            // A named register leaves the loop at once. An unnamed one starts at 0 and steps over
            // claimed bits: with 0, 1 and 3 claimed it stops at 2.
            for (reg = reg < 0 ? 0 : reg; use.reg < 0 && Taken(out, reg); ++reg) {
            }
            if (reg >= limit) {
                errors = "error: too many samplers";
                return false;
            }
            out.code.samplers |= 1u << reg;
            AddSampler(use, static_cast<UINT>(reg), out);
        }
        return true;
    }

    static bool Taken(const CompiledShader& out, int reg) {
        // Registers from 16 up count as free, which ends the search in Samplers and lets its limit
        // check report the error.
        return reg < 16 && ((out.code.samplers >> reg) & 1u);
    }

    // Named in the constant table by the texture and by its sampler object;
    // a texture read by comparison marks its register as compared.
    void AddSampler(const SamplerUse& use, UINT reg, CompiledShader& out) {
        ShaderConstantInfo c;
        c.name = use.name;
        c.set = D3DXRS_SAMPLER;
        c.reg = reg;
        c.count = 1;
        c.cls = D3DXPC_OBJECT;
        const spvc_type type = spvc_compiler_get_type_handle(compiler_, use.imageType);
        c.type = SamplerType(spvc_type_get_image_dimension(type));
        if (spvc_type_get_image_is_depth(type)) {
            out.code.comparedSamplers |= 1u << reg;
        }
        out.constants.push_back(c);
        // Both names lead to the same register, so a constant lookup works with either the texture
        // or the sampler object.
        if (!use.samplerName.empty()) {
            c.name = use.samplerName;
            out.constants.push_back(std::move(c));
        }
        // The name carries the assigned register, as in "qv_s2" for a pixel shader and "qv_vs2"
        // for a vertex shader, and replaces the binding removed below.
        const std::string name = (pixel_ ? "qv_s" : "qv_vs") + std::to_string(reg);
        spvc_compiler_set_name(compiler_, use.id, name.c_str());
        spvc_compiler_unset_decoration(compiler_, use.id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler_, use.id, SpvDecorationDescriptorSet);
    }

    bool Interface(spvc_resources resources, std::string& errors) {
        for (const bool input : {true, false}) {
            size_t count = 0;
            const auto* list = Resources(
                resources, input ? SPVC_RESOURCE_TYPE_STAGE_INPUT : SPVC_RESOURCE_TYPE_STAGE_OUTPUT,
                count);
            for (size_t i = 0; i < count; ++i) {
                if (!Variable(list[i], input, errors)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Names one stage input or output after its semantic, settles its location and records it for
    // the stage glue. Anything but a float scalar or vector is refused, including matrices and
    // arrays.
    bool Variable(const spvc_reflected_resource& r, bool input, std::string& errors) {
        const char* written =
            spvc_compiler_get_decoration_string(compiler_, r.id, SpvDecorationHlslSemanticGOOGLE);
        StageVariable v;
        v.semantic = NormalSemantic(written ? written : "");
        v.name = StageVariableName(v.semantic, input);
        v.input = input;
        const spvc_type type = spvc_compiler_get_type_handle(compiler_, r.type_id);
        v.components = spvc_type_get_vector_size(type);
        if (spvc_type_get_basetype(type) != SPVC_BASETYPE_FP32 ||
            spvc_type_get_columns(type) != 1 || spvc_type_get_num_array_dimensions(type) != 0) {
            errors = "error: '" + v.semantic + "' must be a float or a float vector";
            return false;
        }
        spvc_compiler_set_name(compiler_, r.id, v.name.c_str());
        int location = -1;
        if (input && !pixel_) {
            // A vertex input needs a fixed attribute slot, so a semantic without one fails the
            // shader.
            location = AttributeSlotOf(v.semantic);
            if (location < 0) {
                errors = "error: vertex input '" + v.semantic + "' is not supported";
                return false;
            }
        } else if (!input && pixel_ && v.semantic.starts_with("COLOR")) {
            // The digit that NormalSemantic guarantees becomes the output location, so "COLOR1" is
            // written to location 1.
            location = v.semantic.back() - '0';
        }
        if (location >= 0) {
            spvc_compiler_set_decoration(compiler_, r.id, SpvDecorationLocation,
                                         static_cast<unsigned>(location));
        } else {
            // The remaining variables lose the front end's location and are identified by the name
            // set above.
            spvc_compiler_unset_decoration(compiler_, r.id, SpvDecorationLocation);
        }
        variables_.push_back(std::move(v));
        return true;
    }

    spvc_compiler compiler_;
    bool pixel_;
    const EffectDescription* declared_;
    std::vector<StageVariable> variables_;
};

// Reads the message out of the context, so it must be called while the context still lives. Its
// constant false lets callers return it directly.
bool Fail(spvc_context context, std::string& errors) {
    errors = std::string("error: ") + spvc_context_get_last_error_string(context);
    return false;
}

} // namespace

bool TranslateSpirv(const std::vector<uint32_t>& spirv, DWORD version,
                    const EffectDescription* declared, CompiledShader& out, std::string& errors) {
    spvc_context raw = nullptr;
    // Without a context there is no error string to ask for, hence the fixed message.
    if (spvc_context_create(&raw) != SPVC_SUCCESS) {
        errors = "error: the shader translator cannot start";
        return false;
    }
    const Context context(raw);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    spvc_resources resources = nullptr;
    spvc_set active = nullptr; // what the entry point uses
    // The steps depend on each other in this order, and the first failure stops the chain. The
    // compiler takes over `ir`, which must not be used again. Resources are limited to active
    // variables, so unused samplers take no register.
    if (spvc_context_parse_spirv(raw, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(raw, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS ||
        spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS ||
        spvc_compiler_get_active_interface_variables(compiler, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler, &resources, active) !=
            SPVC_SUCCESS) {
        return Fail(raw, errors);
    }
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION,
                                   SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    // Set before the Translator is made, because IsPixel depends on the version.
    out.code.version = version;
    Translator translator(compiler, out.code.IsPixel(), declared);
    if (!translator.Run(resources, out, errors)) {
        return false;
    }
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS) {
        return Fail(raw, errors);
    }
    // `glsl` points into memory owned by the context, which is destroyed when this function
    // returns.
    out.code.glsl = glsl;
    // A failure here or earlier can leave `out` partly filled, so it is usable only when the
    // function returns true.
    return AddStageGlue(out.code.glsl, out.code.IsPixel(), translator.Variables(), errors);
}

} // namespace plat::d3dx9
