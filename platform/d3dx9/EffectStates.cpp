/*
 * Turns the state and value names of effect files into Direct3D 9 numbers by searching constant
 * tables, ignoring case. A state name gives its target, its number and the kind of value it takes;
 * that kind is then the key for looking up a value name, since one word can mean different numbers
 * in different families. For ZFunc = LessEqual, FindState gives Render, D3DRS_ZFUNC and Cmp, and
 * ValueByName with Cmp gives D3DCMP_LESSEQUAL. The tables never change and no device is called, so
 * the lookups can run in any order.
 */
#include "platform/d3dx9/EffectStates.h"

#include <algorithm>
#include <cctype>
#include <span>

namespace plat::d3dx9 {

namespace {

// A row of a state table. The name is a view of a string literal, so it stays valid for the whole
// run.
struct NamedState {
    std::string_view name;
    // The id has a meaning only together with the target: D3DSAMP_ADDRESSU and D3DTSS_COLOROP are
    // both 1 but belong to different device calls. Whoever uses the result has to look at the
    // target first.
    StateInfo info;
};

// A row of the value table, identified by kind and name together. A name may recur under another
// kind, but within one kind it must be unique, because the search stops at the first match.
struct NamedValue {
    ValueKind kind;
    std::string_view name;
    DWORD value;
};

// Compares whole names without regard to case. The form of std::equal that takes both end
// iterators also compares the lengths, so "Wrap" does not match "Wrap0" and neither view is read
// past its end; views carry no terminator to stop at.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is defined only for EOF and values that fit an unsigned char. Where char is
        // signed, a byte above 127 would arrive negative without the cast, which is undefined
        // behaviour.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

using K = ValueKind;
using T = StateTarget;

// The states a sampler block can set. FindState searches this table first for passes as well, so a
// name added here would hide a row of the same name in kPassStates; at present no name is in both.
// Texture is the one row without a D3DSAMP number: its id of 0 is not used as a state, and Object
// says that its value is a parameter rather than a number or a name.
constexpr NamedState kSamplerStates[] = {
    {"AddressU", {T::Sampler, D3DSAMP_ADDRESSU, K::Address}},
    {"AddressV", {T::Sampler, D3DSAMP_ADDRESSV, K::Address}},
    {"AddressW", {T::Sampler, D3DSAMP_ADDRESSW, K::Address}},
    {"BorderColor", {T::Sampler, D3DSAMP_BORDERCOLOR, K::Int}},
    {"MagFilter", {T::Sampler, D3DSAMP_MAGFILTER, K::Filter}},
    {"MinFilter", {T::Sampler, D3DSAMP_MINFILTER, K::Filter}},
    {"MipFilter", {T::Sampler, D3DSAMP_MIPFILTER, K::Filter}},
    {"MipMapLodBias", {T::Sampler, D3DSAMP_MIPMAPLODBIAS, K::Float}},
    {"MaxMipLevel", {T::Sampler, D3DSAMP_MAXMIPLEVEL, K::Int}},
    {"MaxAnisotropy", {T::Sampler, D3DSAMP_MAXANISOTROPY, K::Int}},
    {"SRGBTexture", {T::Sampler, D3DSAMP_SRGBTEXTURE, K::Bool}},
    {"Texture", {T::Texture, 0, K::Object}},
};

// The states known in a pass but not in a sampler block. Render and Stage rows carry a real state
// number; the last four rows have targets that need none, so their id is 0. The kind must suit
// what the device reads: Float marks states whose DWORD holds the bits of a float, so 1.0 has to
// be passed as 0x3F800000 and not as 1. Names such as Wrap0 and ColorWriteEnable1 are separate
// render states with the digit as part of the name, whereas stage rows such as ColorOp stand for
// every stage and hold no index.
constexpr NamedState kPassStates[] = {
    {"ZEnable", {T::Render, D3DRS_ZENABLE, K::ZBuffer}},
    {"FillMode", {T::Render, D3DRS_FILLMODE, K::Fill}},
    {"ShadeMode", {T::Render, D3DRS_SHADEMODE, K::Shade}},
    {"ZWriteEnable", {T::Render, D3DRS_ZWRITEENABLE, K::Bool}},
    {"AlphaTestEnable", {T::Render, D3DRS_ALPHATESTENABLE, K::Bool}},
    {"LastPixel", {T::Render, D3DRS_LASTPIXEL, K::Bool}},
    {"SrcBlend", {T::Render, D3DRS_SRCBLEND, K::Blend}},
    {"DestBlend", {T::Render, D3DRS_DESTBLEND, K::Blend}},
    {"CullMode", {T::Render, D3DRS_CULLMODE, K::Cull}},
    {"ZFunc", {T::Render, D3DRS_ZFUNC, K::Cmp}},
    {"AlphaRef", {T::Render, D3DRS_ALPHAREF, K::Int}},
    {"AlphaFunc", {T::Render, D3DRS_ALPHAFUNC, K::Cmp}},
    {"DitherEnable", {T::Render, D3DRS_DITHERENABLE, K::Bool}},
    {"AlphaBlendEnable", {T::Render, D3DRS_ALPHABLENDENABLE, K::Bool}},
    {"FogEnable", {T::Render, D3DRS_FOGENABLE, K::Bool}},
    {"SpecularEnable", {T::Render, D3DRS_SPECULARENABLE, K::Bool}},
    {"FogColor", {T::Render, D3DRS_FOGCOLOR, K::Int}},
    {"FogTableMode", {T::Render, D3DRS_FOGTABLEMODE, K::Fog}},
    {"FogStart", {T::Render, D3DRS_FOGSTART, K::Float}},
    {"FogEnd", {T::Render, D3DRS_FOGEND, K::Float}},
    {"FogDensity", {T::Render, D3DRS_FOGDENSITY, K::Float}},
    {"RangeFogEnable", {T::Render, D3DRS_RANGEFOGENABLE, K::Bool}},
    {"StencilEnable", {T::Render, D3DRS_STENCILENABLE, K::Bool}},
    {"StencilFail", {T::Render, D3DRS_STENCILFAIL, K::StencilOp}},
    {"StencilZFail", {T::Render, D3DRS_STENCILZFAIL, K::StencilOp}},
    {"StencilPass", {T::Render, D3DRS_STENCILPASS, K::StencilOp}},
    {"StencilFunc", {T::Render, D3DRS_STENCILFUNC, K::Cmp}},
    {"StencilRef", {T::Render, D3DRS_STENCILREF, K::Int}},
    {"StencilMask", {T::Render, D3DRS_STENCILMASK, K::Int}},
    {"StencilWriteMask", {T::Render, D3DRS_STENCILWRITEMASK, K::Int}},
    {"TextureFactor", {T::Render, D3DRS_TEXTUREFACTOR, K::Int}},
    {"Wrap0", {T::Render, D3DRS_WRAP0, K::Int}},
    {"Wrap1", {T::Render, D3DRS_WRAP1, K::Int}},
    {"Wrap2", {T::Render, D3DRS_WRAP2, K::Int}},
    {"Wrap3", {T::Render, D3DRS_WRAP3, K::Int}},
    {"Wrap4", {T::Render, D3DRS_WRAP4, K::Int}},
    {"Wrap5", {T::Render, D3DRS_WRAP5, K::Int}},
    {"Wrap6", {T::Render, D3DRS_WRAP6, K::Int}},
    {"Wrap7", {T::Render, D3DRS_WRAP7, K::Int}},
    {"Clipping", {T::Render, D3DRS_CLIPPING, K::Bool}},
    {"Lighting", {T::Render, D3DRS_LIGHTING, K::Bool}},
    {"Ambient", {T::Render, D3DRS_AMBIENT, K::Int}},
    {"FogVertexMode", {T::Render, D3DRS_FOGVERTEXMODE, K::Fog}},
    {"ColorVertex", {T::Render, D3DRS_COLORVERTEX, K::Bool}},
    {"LocalViewer", {T::Render, D3DRS_LOCALVIEWER, K::Bool}},
    {"NormalizeNormals", {T::Render, D3DRS_NORMALIZENORMALS, K::Bool}},
    {"DiffuseMaterialSource", {T::Render, D3DRS_DIFFUSEMATERIALSOURCE, K::MaterialSource}},
    {"SpecularMaterialSource", {T::Render, D3DRS_SPECULARMATERIALSOURCE, K::MaterialSource}},
    {"AmbientMaterialSource", {T::Render, D3DRS_AMBIENTMATERIALSOURCE, K::MaterialSource}},
    {"EmissiveMaterialSource", {T::Render, D3DRS_EMISSIVEMATERIALSOURCE, K::MaterialSource}},
    {"VertexBlend", {T::Render, D3DRS_VERTEXBLEND, K::Int}},
    {"ClipPlaneEnable", {T::Render, D3DRS_CLIPPLANEENABLE, K::Int}},
    {"PointSize", {T::Render, D3DRS_POINTSIZE, K::Float}},
    {"PointSize_Min", {T::Render, D3DRS_POINTSIZE_MIN, K::Float}},
    {"PointSize_Max", {T::Render, D3DRS_POINTSIZE_MAX, K::Float}},
    {"PointSpriteEnable", {T::Render, D3DRS_POINTSPRITEENABLE, K::Bool}},
    {"PointScaleEnable", {T::Render, D3DRS_POINTSCALEENABLE, K::Bool}},
    {"PointScale_A", {T::Render, D3DRS_POINTSCALE_A, K::Float}},
    {"PointScale_B", {T::Render, D3DRS_POINTSCALE_B, K::Float}},
    {"PointScale_C", {T::Render, D3DRS_POINTSCALE_C, K::Float}},
    {"MultiSampleAntialias", {T::Render, D3DRS_MULTISAMPLEANTIALIAS, K::Bool}},
    {"MultiSampleMask", {T::Render, D3DRS_MULTISAMPLEMASK, K::Int}},
    {"IndexedVertexBlendEnable", {T::Render, D3DRS_INDEXEDVERTEXBLENDENABLE, K::Bool}},
    {"ColorWriteEnable", {T::Render, D3DRS_COLORWRITEENABLE, K::ColorWrite}},
    {"ColorWriteEnable1", {T::Render, D3DRS_COLORWRITEENABLE1, K::ColorWrite}},
    {"ColorWriteEnable2", {T::Render, D3DRS_COLORWRITEENABLE2, K::ColorWrite}},
    {"ColorWriteEnable3", {T::Render, D3DRS_COLORWRITEENABLE3, K::ColorWrite}},
    {"TweenFactor", {T::Render, D3DRS_TWEENFACTOR, K::Float}},
    {"BlendOp", {T::Render, D3DRS_BLENDOP, K::BlendOp}},
    {"ScissorTestEnable", {T::Render, D3DRS_SCISSORTESTENABLE, K::Bool}},
    {"SlopeScaleDepthBias", {T::Render, D3DRS_SLOPESCALEDEPTHBIAS, K::Float}},
    {"DepthBias", {T::Render, D3DRS_DEPTHBIAS, K::Float}},
    {"AntialiasedLineEnable", {T::Render, D3DRS_ANTIALIASEDLINEENABLE, K::Bool}},
    {"TwoSidedStencilMode", {T::Render, D3DRS_TWOSIDEDSTENCILMODE, K::Bool}},
    {"CCW_StencilFail", {T::Render, D3DRS_CCW_STENCILFAIL, K::StencilOp}},
    {"CCW_StencilZFail", {T::Render, D3DRS_CCW_STENCILZFAIL, K::StencilOp}},
    {"CCW_StencilPass", {T::Render, D3DRS_CCW_STENCILPASS, K::StencilOp}},
    {"CCW_StencilFunc", {T::Render, D3DRS_CCW_STENCILFUNC, K::Cmp}},
    {"BlendFactor", {T::Render, D3DRS_BLENDFACTOR, K::Int}},
    {"SRGBWriteEnable", {T::Render, D3DRS_SRGBWRITEENABLE, K::Bool}},
    {"SeparateAlphaBlendEnable", {T::Render, D3DRS_SEPARATEALPHABLENDENABLE, K::Bool}},
    {"SrcBlendAlpha", {T::Render, D3DRS_SRCBLENDALPHA, K::Blend}},
    {"DestBlendAlpha", {T::Render, D3DRS_DESTBLENDALPHA, K::Blend}},
    {"BlendOpAlpha", {T::Render, D3DRS_BLENDOPALPHA, K::BlendOp}},
    {"ColorOp", {T::Stage, D3DTSS_COLOROP, K::TextureOp}},
    {"ColorArg0", {T::Stage, D3DTSS_COLORARG0, K::TextureArg}},
    {"ColorArg1", {T::Stage, D3DTSS_COLORARG1, K::TextureArg}},
    {"ColorArg2", {T::Stage, D3DTSS_COLORARG2, K::TextureArg}},
    {"AlphaOp", {T::Stage, D3DTSS_ALPHAOP, K::TextureOp}},
    {"AlphaArg0", {T::Stage, D3DTSS_ALPHAARG0, K::TextureArg}},
    {"AlphaArg1", {T::Stage, D3DTSS_ALPHAARG1, K::TextureArg}},
    {"AlphaArg2", {T::Stage, D3DTSS_ALPHAARG2, K::TextureArg}},
    {"ResultArg", {T::Stage, D3DTSS_RESULTARG, K::TextureArg}},
    {"BumpEnvMat00", {T::Stage, D3DTSS_BUMPENVMAT00, K::Float}},
    {"BumpEnvMat01", {T::Stage, D3DTSS_BUMPENVMAT01, K::Float}},
    {"BumpEnvMat10", {T::Stage, D3DTSS_BUMPENVMAT10, K::Float}},
    {"BumpEnvMat11", {T::Stage, D3DTSS_BUMPENVMAT11, K::Float}},
    {"BumpEnvLScale", {T::Stage, D3DTSS_BUMPENVLSCALE, K::Float}},
    {"BumpEnvLOffset", {T::Stage, D3DTSS_BUMPENVLOFFSET, K::Float}},
    {"TexCoordIndex", {T::Stage, D3DTSS_TEXCOORDINDEX, K::Int}},
    {"TextureTransformFlags", {T::Stage, D3DTSS_TEXTURETRANSFORMFLAGS, K::TransformFlags}},
    {"Constant", {T::Stage, D3DTSS_CONSTANT, K::Int}},
    {"Sampler", {T::SamplerBinding, 0, K::Object}},
    {"VertexShader", {T::VertexShader, 0, K::Object}},
    {"PixelShader", {T::PixelShader, 0, K::Object}},
    {"LightEnable", {T::LightEnable, 0, K::Bool}},
};

// The value names, grouped by family. The kind column is needed because names recur: None is 1 as
// D3DCULL_NONE but 0 as D3DFOG_NONE, and Add, Zero, Point, Linear and Disable also occur in two
// families each. ZBuffer repeats true and false so that ZEnable can take UseW beside them. The
// ColorWrite values are single bits meant to be combined, Red with Green giving 1 | 2 = 3, and
// Projected, Complement and AlphaReplicate are likewise flags added to another value. Int, Float
// and Object have no rows, so no name is ever found for them.
constexpr NamedValue kValues[] = {
    {K::Bool, "true", 1},
    {K::Bool, "false", 0},
    {K::ZBuffer, "true", D3DZB_TRUE},
    {K::ZBuffer, "false", D3DZB_FALSE},
    {K::ZBuffer, "UseW", D3DZB_USEW},
    {K::Fill, "Point", D3DFILL_POINT},
    {K::Fill, "Wireframe", D3DFILL_WIREFRAME},
    {K::Fill, "Solid", D3DFILL_SOLID},
    {K::Shade, "Flat", D3DSHADE_FLAT},
    {K::Shade, "Gouraud", D3DSHADE_GOURAUD},
    {K::Shade, "Phong", D3DSHADE_PHONG},
    {K::Blend, "Zero", D3DBLEND_ZERO},
    {K::Blend, "One", D3DBLEND_ONE},
    {K::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    {K::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {K::Blend, "SrcAlpha", D3DBLEND_SRCALPHA},
    {K::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {K::Blend, "DestAlpha", D3DBLEND_DESTALPHA},
    {K::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {K::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    {K::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR},
    {K::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {K::Blend, "BothSrcAlpha", D3DBLEND_BOTHSRCALPHA},
    {K::Blend, "BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    {K::Blend, "BlendFactor", D3DBLEND_BLENDFACTOR},
    {K::Blend, "InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
    {K::Cmp, "Never", D3DCMP_NEVER},
    {K::Cmp, "Less", D3DCMP_LESS},
    {K::Cmp, "Equal", D3DCMP_EQUAL},
    {K::Cmp, "LessEqual", D3DCMP_LESSEQUAL},
    {K::Cmp, "Greater", D3DCMP_GREATER},
    {K::Cmp, "NotEqual", D3DCMP_NOTEQUAL},
    {K::Cmp, "GreaterEqual", D3DCMP_GREATEREQUAL},
    {K::Cmp, "Always", D3DCMP_ALWAYS},
    {K::Cull, "None", D3DCULL_NONE},
    {K::Cull, "CW", D3DCULL_CW},
    {K::Cull, "CCW", D3DCULL_CCW},
    {K::Fog, "None", D3DFOG_NONE},
    {K::Fog, "Exp", D3DFOG_EXP},
    {K::Fog, "Exp2", D3DFOG_EXP2},
    {K::Fog, "Linear", D3DFOG_LINEAR},
    {K::StencilOp, "Keep", D3DSTENCILOP_KEEP},
    {K::StencilOp, "Zero", D3DSTENCILOP_ZERO},
    {K::StencilOp, "Replace", D3DSTENCILOP_REPLACE},
    {K::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT},
    {K::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT},
    {K::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    {K::StencilOp, "Incr", D3DSTENCILOP_INCR},
    {K::StencilOp, "Decr", D3DSTENCILOP_DECR},
    {K::MaterialSource, "Material", D3DMCS_MATERIAL},
    {K::MaterialSource, "Color1", D3DMCS_COLOR1},
    {K::MaterialSource, "Color2", D3DMCS_COLOR2},
    {K::BlendOp, "Add", D3DBLENDOP_ADD},
    {K::BlendOp, "Subtract", D3DBLENDOP_SUBTRACT},
    {K::BlendOp, "RevSubtract", D3DBLENDOP_REVSUBTRACT},
    {K::BlendOp, "Min", D3DBLENDOP_MIN},
    {K::BlendOp, "Max", D3DBLENDOP_MAX},
    {K::ColorWrite, "Red", D3DCOLORWRITEENABLE_RED},
    {K::ColorWrite, "Green", D3DCOLORWRITEENABLE_GREEN},
    {K::ColorWrite, "Blue", D3DCOLORWRITEENABLE_BLUE},
    {K::ColorWrite, "Alpha", D3DCOLORWRITEENABLE_ALPHA},
    {K::TextureOp, "Disable", D3DTOP_DISABLE},
    {K::TextureOp, "SelectArg1", D3DTOP_SELECTARG1},
    {K::TextureOp, "SelectArg2", D3DTOP_SELECTARG2},
    {K::TextureOp, "Modulate", D3DTOP_MODULATE},
    {K::TextureOp, "Modulate2x", D3DTOP_MODULATE2X},
    {K::TextureOp, "Modulate4x", D3DTOP_MODULATE4X},
    {K::TextureOp, "Add", D3DTOP_ADD},
    {K::TextureOp, "AddSigned", D3DTOP_ADDSIGNED},
    {K::TextureOp, "AddSigned2x", D3DTOP_ADDSIGNED2X},
    {K::TextureOp, "Subtract", D3DTOP_SUBTRACT},
    {K::TextureOp, "AddSmooth", D3DTOP_ADDSMOOTH},
    {K::TextureOp, "BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
    {K::TextureOp, "BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {K::TextureOp, "BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
    {K::TextureOp, "BlendTextureAlphaPM", D3DTOP_BLENDTEXTUREALPHAPM},
    {K::TextureOp, "BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA},
    {K::TextureOp, "PreModulate", D3DTOP_PREMODULATE},
    {K::TextureOp, "ModulateAlpha_AddColor", D3DTOP_MODULATEALPHA_ADDCOLOR},
    {K::TextureOp, "ModulateColor_AddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA},
    {K::TextureOp, "ModulateInvAlpha_AddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
    {K::TextureOp, "ModulateInvColor_AddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
    {K::TextureOp, "BumpEnvMap", D3DTOP_BUMPENVMAP},
    {K::TextureOp, "BumpEnvMapLuminance", D3DTOP_BUMPENVMAPLUMINANCE},
    {K::TextureOp, "DotProduct3", D3DTOP_DOTPRODUCT3},
    {K::TextureOp, "MultiplyAdd", D3DTOP_MULTIPLYADD},
    {K::TextureOp, "Lerp", D3DTOP_LERP},
    {K::TextureArg, "Diffuse", D3DTA_DIFFUSE},
    {K::TextureArg, "Current", D3DTA_CURRENT},
    {K::TextureArg, "Texture", D3DTA_TEXTURE},
    {K::TextureArg, "TFactor", D3DTA_TFACTOR},
    {K::TextureArg, "Specular", D3DTA_SPECULAR},
    {K::TextureArg, "Temp", D3DTA_TEMP},
    {K::TextureArg, "Constant", D3DTA_CONSTANT},
    {K::TextureArg, "Complement", D3DTA_COMPLEMENT},
    {K::TextureArg, "AlphaReplicate", D3DTA_ALPHAREPLICATE},
    {K::TransformFlags, "Disable", D3DTTFF_DISABLE},
    {K::TransformFlags, "Count1", D3DTTFF_COUNT1},
    {K::TransformFlags, "Count2", D3DTTFF_COUNT2},
    {K::TransformFlags, "Count3", D3DTTFF_COUNT3},
    {K::TransformFlags, "Count4", D3DTTFF_COUNT4},
    {K::TransformFlags, "Projected", D3DTTFF_PROJECTED},
    {K::Filter, "None", D3DTEXF_NONE},
    {K::Filter, "Point", D3DTEXF_POINT},
    {K::Filter, "Linear", D3DTEXF_LINEAR},
    {K::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
    {K::Filter, "PyramidalQuad", D3DTEXF_PYRAMIDALQUAD},
    {K::Filter, "GaussianQuad", D3DTEXF_GAUSSIANQUAD},
    {K::Address, "Wrap", D3DTADDRESS_WRAP},
    {K::Address, "Mirror", D3DTADDRESS_MIRROR},
    {K::Address, "Clamp", D3DTADDRESS_CLAMP},
    {K::Address, "Border", D3DTADDRESS_BORDER},
    {K::Address, "MirrorOnce", D3DTADDRESS_MIRRORONCE},
};

// Searches one table from the top and returns a copy of the first matching row's info, so the
// caller keeps no reference into the table. The span lets the same loop serve both state tables,
// whatever their lengths.
std::optional<StateInfo> Find(std::span<const NamedState> table, std::string_view name) {
    for (const NamedState& state : table) {
        if (SameName(state.name, name)) {
            return state.info;
        }
    }
    return std::nullopt;
}

} // namespace

// Looks a name up in the sampler table, then, for a pass, in the pass table. A pass therefore
// knows the names of both: MinFilter is found with either value of the flag, ZEnable only with
// inSamplerBlock false. The name must come without any index, since "Texture[0]" as a whole equals
// no row.
std::optional<StateInfo> FindState(std::string_view name, bool inSamplerBlock) {
    if (auto sampler = Find(kSamplerStates, name)) {
        // Texture is allowed in both places. In a pass the result is again the Texture target with
        // no state number, and the slot to set has to come from the index written with the
        // assignment.
        if (!inSamplerBlock && sampler->target == T::Texture) {
            return StateInfo{T::Texture, 0, K::Object}; // Texture[n] in a pass
        }
        // The remaining sampler states come back unchanged in a pass too, still with the Sampler
        // target, so they must be applied to a sampler and not as render states.
        return sampler;
    }
    // Inside a sampler block the search ends here. Going on to the pass table would let a block
    // accept states such as CullMode or VertexShader, which do not belong to a sampler.
    return inSamplerBlock ? std::nullopt : Find(kPassStates, name);
}

// Finds the number for one name within one family. It does not split combinations: "Red | Green"
// as a single string matches nothing, so each name has to be looked up by itself and the results
// combined by the caller.
std::optional<DWORD> ValueByName(ValueKind kind, std::string_view name) {
    for (const NamedValue& value : kValues) {
        // Both tests are needed. With the name alone, "Zero" for a stencil operation would stop at
        // the Blend row, which comes first, and give D3DBLEND_ZERO (1) instead of
        // D3DSTENCILOP_ZERO (2).
        if (value.kind == kind && SameName(value.name, name)) {
            return value.value;
        }
    }
    // An unknown name must stay distinct from a value of 0, which is a proper result for false,
    // for None as a filter and for Disable as a transform flag. Callers should test the optional
    // itself and not the number in it.
    return std::nullopt;
}

} // namespace plat::d3dx9
