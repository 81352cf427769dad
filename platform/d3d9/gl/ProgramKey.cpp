/*
 * Condenses the device state and vertex layout of a draw into a byte-only key for choosing its
 * generated program. MakeProgramKey clears the key and lets one helper per topic fill its part,
 * stopping at the first state that is refused. Fields that do not apply stay zero, so draws that
 * differ only in settings without effect get equal keys. The helpers read state and layout but
 * write only to the key, and the wrap primitive is worked out after the stages because it reads
 * them.
 */
#include "platform/d3d9/gl/ProgramKey.h"

#include "platform/d3d9/gl/FixedFunctionGlsl.h"
#include "platform/win32/Log.h"

#include <cstring>

namespace plat::gld3d {

static_assert(std::is_trivially_copyable_v<ProgramKey>);
// Padding bytes would have no set value and could make equal keys compare unequal, so the sizes
// must match the sum of the fields: 32 single bytes, the eight light types among them, and 17 per
// stage. A new field means changing these numbers.
static_assert(sizeof(StageKey) == 17 && sizeof(ProgramKey) == 32 + kStages * 17);

bool ProgramKey::operator==(const ProgramKey& other) const {
    return std::memcmp(this, &other, sizeof(ProgramKey)) == 0;
}

// Folds in the same bytes that operator== compares, so equal keys hash alike; the 64-bit product
// is meant to wrap.
size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(ProgramKey); ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

namespace {

uint8_t MaterialSource(const plat::memd3d::DeviceState& state, D3DRENDERSTATETYPE which,
                       const VertexLayout& layout) {
    if (!state.render[D3DRS_COLORVERTEX]) {
        return D3DMCS_MATERIAL;
    }
    const DWORD source = state.render[which];
    // A colour the vertex does not carry cannot be a source, so COLOR2 without a specular
    // attribute falls through to the material.
    if ((source == D3DMCS_COLOR1 && layout.Has(kDiffuseSlot)) ||
        (source == D3DMCS_COLOR2 && layout.Has(kSpecularSlot))) {
        return static_cast<uint8_t>(source);
    }
    return D3DMCS_MATERIAL;
}

void LightingKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout,
                 ProgramKey& key) {
    // Pre-transformed vertices are never lit. Leaving early keeps the colour sources and light
    // types zero, so changes to lights do not multiply the programs of unlit draws.
    key.lighting = !layout.pretransformed && state.render[D3DRS_LIGHTING] ? 1 : 0;
    if (!key.lighting) {
        return;
    }
    key.diffuseSource = MaterialSource(state, D3DRS_DIFFUSEMATERIALSOURCE, layout);
    key.ambientSource = MaterialSource(state, D3DRS_AMBIENTMATERIALSOURCE, layout);
    key.specularSource = MaterialSource(state, D3DRS_SPECULARMATERIALSOURCE, layout);
    key.emissiveSource = MaterialSource(state, D3DRS_EMISSIVEMATERIALSOURCE, layout);
    UINT slot = 0;
    // Enabled lights are packed into slots without gaps: two enabled lights take slots 0 and 1
    // whatever their indices. An enabled index with no light set is passed over, and lights past
    // the eighth are dropped without a refusal. Code that matches a slot to its light has to
    // repeat this walk.
    for (const auto& [index, enabled] : state.lightEnabled) {
        const auto light = state.lights.find(index);
        if (enabled && light != state.lights.end() && slot < kMaxLights) {
            key.lightTypes[slot++] = static_cast<uint8_t>(light->second.Type);
        }
    }
}

void FogKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout, ProgramKey& key) {
    if (!state.render[D3DRS_FOGENABLE]) {
        return;
    }
    const DWORD table = state.render[D3DRS_FOGTABLEMODE];
    const DWORD vertex = state.render[D3DRS_FOGVERTEXMODE];
    // Table fog wins when both modes are set, and range fog is recorded only for vertex fog. With
    // neither usable, which includes a vertex mode on pre-transformed vertices, the factor comes
    // from the specular colour.
    if (table != D3DFOG_NONE) {
        key.fogMode = static_cast<uint8_t>(table);
        key.fogPerPixel = 1;
    } else if (vertex != D3DFOG_NONE && !layout.pretransformed) {
        key.fogMode = static_cast<uint8_t>(vertex);
        key.rangeFog = state.render[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    } else {
        key.fogFromSpecular = 1;
    }
}

bool ReadsTexture(uint8_t a0, uint8_t a1, uint8_t a2) {
    // The mask strips the complement and alpha-replicate modifiers, so a complemented texture
    // argument, 0x12, still counts as a texture.
    return (a0 & D3DTA_SELECTMASK) == D3DTA_TEXTURE || (a1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE ||
           (a2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// A stage that reads a texture while none is bound passes the current value
// on, so untextured geometry keeps its vertex colour and alpha.
void PassWithoutTexture(StageKey& key) {
    if (ReadsTexture(key.colourArg0, key.colourArg1, key.colourArg2)) {
        key.colourOp = D3DTOP_SELECTARG1;
        key.colourArg1 = D3DTA_CURRENT;
    }
    // A disabled alpha operation stays disabled. The colour operation needs no such test, because
    // MakeProgramKey stops before a stage whose colour operation is disabled.
    if (key.alphaOp != D3DTOP_DISABLE &&
        ReadsTexture(key.alphaArg0, key.alphaArg1, key.alphaArg2)) {
        key.alphaOp = D3DTOP_SELECTARG1;
        key.alphaArg1 = D3DTA_CURRENT;
    }
}

bool StageKeyFor(const plat::memd3d::DeviceState& state, const VertexLayout& layout, UINT stage,
                 uint8_t sampler, StageKey& key) {
    const bool textured = sampler != 0;
    const auto& s = state.stage[stage];
    const DWORD op = s[D3DTSS_COLOROP];
    const DWORD alphaOp = s[D3DTSS_ALPHAOP];
    if (!SupportedStageOp(static_cast<uint8_t>(op)) ||
        (alphaOp != D3DTOP_DISABLE && !SupportedStageOp(static_cast<uint8_t>(alphaOp)))) {
        return Refuse("texture stage " + std::to_string(stage) + " operation " +
                      std::to_string(op) + "/" + std::to_string(alphaOp) + " is not supported");
    }
    key.colourOp = static_cast<uint8_t>(op);
    key.colourArg0 = static_cast<uint8_t>(s[D3DTSS_COLORARG0]);
    key.colourArg1 = static_cast<uint8_t>(s[D3DTSS_COLORARG1]);
    key.colourArg2 = static_cast<uint8_t>(s[D3DTSS_COLORARG2]);
    key.alphaOp = static_cast<uint8_t>(s[D3DTSS_ALPHAOP]);
    key.alphaArg0 = static_cast<uint8_t>(s[D3DTSS_ALPHAARG0]);
    key.alphaArg1 = static_cast<uint8_t>(s[D3DTSS_ALPHAARG1]);
    key.alphaArg2 = static_cast<uint8_t>(s[D3DTSS_ALPHAARG2]);
    key.resultTemp = s[D3DTSS_RESULTARG] == D3DTA_TEMP ? 1 : 0;
    key.textured = textured ? 1 : 0;
    key.sampler = sampler;
    if (!textured) {
        PassWithoutTexture(key);
    }
    const DWORD index = s[D3DTSS_TEXCOORDINDEX];
    // The low bits name the coordinate set and the high word the generation mode. 0x20001 gives
    // set 1 and mode 2, camera-space position, and so a size of 3.
    key.texCoordSet = static_cast<uint8_t>(index & 7u);
    key.texCoordGen = static_cast<uint8_t>(index >> 16);
    if (key.texCoordGen > (D3DTSS_TCI_SPHEREMAP >> 16)) {
        return Refuse("texture-coordinate generation " + std::to_string(index) +
                      " is not supported");
    }
    // Zero here means the vertex lacks the set and nothing generates it.
    key.texCoordSize = key.texCoordGen ? 3 : layout.texCoordSizes[key.texCoordSet];
    // Wrapping belongs to the coordinate set, not the stage, so two stages reading one set share
    // its flags.
    key.wrap = static_cast<uint8_t>(state.render[D3DRS_WRAP0 + key.texCoordSet] & 0xF);
    const DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The count sits in the low byte and the projection flag just above it: 0x103 is three
    // coordinates, projected.
    key.transformCount = static_cast<uint8_t>(flags & 0xFF);
    key.projected = (flags & D3DTTFF_PROJECTED) ? 1 : 0;
    return true;
}

// Points take their size from the program; sprites replace every stage's
// coordinates. Pre-transformed points are not scaled by distance.
void PointKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout,
              D3DPRIMITIVETYPE type, ProgramKey& key) {
    // For other primitives the point fields stay zero, so point render states do not split their
    // programs.
    if (type != D3DPT_POINTLIST) {
        return;
    }
    key.points = 1;
    key.pointSprite = state.render[D3DRS_POINTSPRITEENABLE] ? 1 : 0;
    key.pointScale = !layout.pretransformed && state.render[D3DRS_POINTSCALEENABLE] ? 1 : 0;
    key.pointSizeFromVertex = layout.pointSize ? 1 : 0;
}

// Vertex blending: the weights the vertex gives and one matrix more, those
// matrices named by the vertex when indexed.
bool BlendKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout, ProgramKey& key) {
    const DWORD blend = state.render[D3DRS_VERTEXBLEND];
    const bool indexed = state.render[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0;
    // Zero weights without indices means a single matrix at full weight, which is the ordinary
    // transform.
    if (blend == D3DVBF_DISABLE || (blend == D3DVBF_0WEIGHTS && !indexed)) {
        return true;
    }
    // D3DVBF_0WEIGHTS has the value 256, above the three-weight mode, so it needs an exception;
    // tweening (255) is among the modes refused.
    if (blend > D3DVBF_3WEIGHTS && blend != D3DVBF_0WEIGHTS) {
        return Refuse("vertex blending mode " + std::to_string(blend) + " is not supported");
    }
    const DWORD weights = blend == D3DVBF_0WEIGHTS ? 0 : blend;
    // A point size occupies the blend weight's slot, so Has alone would take it for a weight;
    // hence the separate pointSize test.
    if ((weights && !layout.Has(kBlendWeightSlot)) || layout.pointSize ||
        (indexed && !layout.Has(kBlendIndicesSlot))) {
        return Refuse("vertex blending needs the vertex's weights and indices");
    }
    // The last weight is implied by the others, so two weights blend three matrices, and indexed
    // blending with none uses the one matrix the vertex names.
    key.blendMatrices = static_cast<uint8_t>(weights + 1);
    if (indexed) {
        // Find cannot return null here, as the test above has made sure of the slot. Normalised
        // indices reach the shader as fractions from 0 to 1 and not as whole numbers, so they need
        // a program of their own.
        key.blendIndexed = layout.Find(kBlendIndicesSlot)->normalised ? 2 : 1;
    }
    return true;
}

// Wrapped coordinates need the whole primitive; sprites have none to wrap.
uint8_t WrapPrimitive(D3DPRIMITIVETYPE type, const ProgramKey& key) {
    bool wrapped = false;
    for (const StageKey& stage : key.stages) {
        // One wrapped set in any filled stage is enough to need the whole primitive.
        wrapped |= stage.colourOp != 0 && stage.wrap != 0;
    }
    if (!wrapped || type == D3DPT_POINTLIST) {
        return 0;
    }
    return type == D3DPT_LINELIST || type == D3DPT_LINESTRIP ? 2 : 3;
}

} // namespace

bool MakeProgramKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout,
                    D3DPRIMITIVETYPE type, const StageSamplers& samplers, ProgramKey& key) {
    key = ProgramKey{};
    // Pre-transformed vertices use no world matrix, so blending states are ignored for them and
    // cannot cause a refusal.
    if (!layout.pretransformed && !BlendKey(state, layout, key)) {
        return false;
    }
    key.pretransformed = layout.pretransformed ? 1 : 0;
    key.hasNormal = layout.Has(kNormalSlot) ? 1 : 0;
    key.hasDiffuse = layout.Has(kDiffuseSlot) ? 1 : 0;
    key.hasSpecular = layout.Has(kSpecularSlot) ? 1 : 0;
    key.specularEnable = state.render[D3DRS_SPECULARENABLE] ? 1 : 0;
    LightingKey(state, layout, key);
    FogKey(state, layout, key);
    // The comparison functions start at 1, which leaves 0 free to mean that the test is off.
    if (state.render[D3DRS_ALPHATESTENABLE]) {
        key.alphaFunc = static_cast<uint8_t>(state.render[D3DRS_ALPHAFUNC]);
    }
    if (!layout.pretransformed) {
        key.clipPlanes = static_cast<uint8_t>(state.render[D3DRS_CLIPPLANEENABLE] & 0x3F);
    }
    for (UINT stage = 0; stage < kStages; ++stage) {
        // The first disabled stage ends the chain. With stages 0 and 2 set up but 1 disabled, only
        // stage 0 enters the key, and an unsupported operation in stage 2 does no harm.
        if (state.stage[stage][D3DTSS_COLOROP] == D3DTOP_DISABLE) {
            break;
        }
        if (!StageKeyFor(state, layout, stage, samplers[stage], key.stages[stage])) {
            return false;
        }
    }
    PointKey(state, layout, type, key);
    key.wrapPrimitive = WrapPrimitive(type, key);
    key.localViewer = state.render[D3DRS_LOCALVIEWER] ? 1 : 0;
    return true;
}

} // namespace plat::gld3d
