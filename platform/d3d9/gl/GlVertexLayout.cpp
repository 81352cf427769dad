/*
 * Turns the two Direct3D ways of describing a vertex, a format code or an element array, into one
 * list of OpenGL attributes tied to fixed slots. Both entry points reset the layout, then add
 * attributes through VertexLayout::Add, which also keeps the slot mask and texture-coordinate
 * sizes that the program key is built from. A format code gives no offsets, so they are summed
 * field by field in the fixed memory order; a declaration states its own. When either returns
 * false the layout may be partly filled and must not be used.
 */
#include "platform/d3d9/gl/GlVertexLayout.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"

namespace plat::gld3d {

bool Refuse(const std::string& why) {
    plat::Log("Direct3D (gl): " + why);
    return false;
}

namespace {

VertexAttribute Floats(uint8_t slot, uint8_t components, uint32_t offset) {
    return {slot, 0, components, false, false, GL_FLOAT, offset};
}

// The bytes lie in memory as B, G, R, A, hence the bgra flag; normalising maps 0..255 to 0..1.
VertexAttribute Colour(uint8_t slot, uint32_t offset) {
    return {slot, 0, 4, true, true, GL_UNSIGNED_BYTE, offset};
}

// The blend weights, and the matrix indices in the last value when the
// format says so; `offset` ends past them.
void BlendValues(DWORD fvf, DWORD betas, uint32_t& offset, VertexLayout& layout) {
    const bool indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    // The test on betas keeps the unsigned subtraction from wrapping when the format sets an index
    // flag but has no blend values. With four values and an index flag, three are weights and the
    // fourth holds the indices.
    const DWORD weights = indices && betas ? betas - 1 : betas;
    if (weights) {
        layout.Add(Floats(kBlendWeightSlot, static_cast<uint8_t>(weights), offset));
    }
    if (indices && betas) {
        // Every blend value takes four bytes, packed indices included. For XYZB4 with indices the
        // weights start at 12, the indices at 12 + 4 * 3 = 24, and the next field at 28.
        const uint32_t at = offset + 4 * weights;
        layout.Add(
            (fvf & D3DFVF_LASTBETA_D3DCOLOR)
                ? Colour(kBlendIndicesSlot, at)
                : VertexAttribute{kBlendIndicesSlot, 0, 4, false, false, GL_UNSIGNED_BYTE, at});
    }
    offset += 4 * betas;
}

uint8_t FvfTexCoordSize(DWORD fvf, UINT set) {
    // Each set has a two-bit size code from bit 16 up, so set 1 uses bits 18 and 19. The codes do
    // not follow the sizes: two floats is code 0, which is why it is the default and why a format
    // that names no size gets two.
    switch ((fvf >> (set * 2 + 16)) & 3u) {
    case D3DFVF_TEXTUREFORMAT1:
        return 1;
    case D3DFVF_TEXTUREFORMAT3:
        return 3;
    case D3DFVF_TEXTUREFORMAT4:
        return 4;
    default:
        return 2;
    }
}

// Components, GL type and normalisation of a declaration type; false when
// unsupported.
bool DeclType(BYTE type, VertexAttribute& a) {
    struct Row {
        BYTE type;
        uint8_t components;
        uint32_t glType;
        bool normalised;
    };
    static constexpr Row kRows[] = {
        {D3DDECLTYPE_FLOAT1, 1, GL_FLOAT, false},
        {D3DDECLTYPE_FLOAT2, 2, GL_FLOAT, false},
        {D3DDECLTYPE_FLOAT3, 3, GL_FLOAT, false},
        {D3DDECLTYPE_FLOAT4, 4, GL_FLOAT, false},
        {D3DDECLTYPE_D3DCOLOR, 4, GL_UNSIGNED_BYTE, true},
        {D3DDECLTYPE_UBYTE4, 4, GL_UNSIGNED_BYTE, false},
        {D3DDECLTYPE_SHORT2, 2, GL_SHORT, false},
        {D3DDECLTYPE_SHORT4, 4, GL_SHORT, false},
        {D3DDECLTYPE_UBYTE4N, 4, GL_UNSIGNED_BYTE, true},
        {D3DDECLTYPE_SHORT2N, 2, GL_SHORT, true},
        {D3DDECLTYPE_SHORT4N, 4, GL_SHORT, true},
        {D3DDECLTYPE_USHORT2N, 2, GL_UNSIGNED_SHORT, true},
        {D3DDECLTYPE_USHORT4N, 4, GL_UNSIGNED_SHORT, true},
        {D3DDECLTYPE_FLOAT16_2, 2, GL_HALF_FLOAT, false},
        {D3DDECLTYPE_FLOAT16_4, 4, GL_HALF_FLOAT, false},
    };
    for (const Row& row : kRows) {
        if (row.type == type) {
            a.components = row.components;
            a.glType = row.glType;
            a.normalised = row.normalised;
            // D3DCOLOR and UBYTE4N have the same components, type and normalisation; only this
            // flag tells their byte orders apart.
            a.bgra = type == D3DDECLTYPE_D3DCOLOR;
            return true;
        }
    }
    return false;
}

// The slot an element feeds, or kSlotCount for one the programs ignore.
uint8_t SlotOf(const D3DVERTEXELEMENT9& e) {
    // Usage indices beyond the slots available map to kSlotCount, which makes the caller skip the
    // element instead of refusing the declaration. Colours 0 and 1 become the diffuse and specular
    // slots, and texture coordinate 5 becomes slot 4 + 5 = 9.
    switch (e.Usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return e.UsageIndex == 0 ? uint8_t{kPositionSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_NORMAL:
        return e.UsageIndex == 0 ? uint8_t{kNormalSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_COLOR:
        return e.UsageIndex < 2 ? static_cast<uint8_t>(kDiffuseSlot + e.UsageIndex)
                                : uint8_t{kSlotCount};
    case D3DDECLUSAGE_TEXCOORD:
        return e.UsageIndex < 8 ? static_cast<uint8_t>(kTexCoordSlot + e.UsageIndex)
                                : uint8_t{kSlotCount};
    case D3DDECLUSAGE_BLENDWEIGHT:
        return e.UsageIndex == 0 ? uint8_t{kBlendWeightSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_BLENDINDICES:
        return e.UsageIndex == 0 ? uint8_t{kBlendIndicesSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_TANGENT:
        return e.UsageIndex == 0 ? uint8_t{kTangentSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_BINORMAL:
        return e.UsageIndex == 0 ? uint8_t{kBinormalSlot} : uint8_t{kSlotCount};
    case D3DDECLUSAGE_PSIZE:
        return e.UsageIndex == 0 ? uint8_t{kPointSizeSlot} : uint8_t{kSlotCount};
    default:
        return kSlotCount;
    }
}

} // namespace

// Callers add a slot at most once, which keeps count within the sixteen entries. Slots 4 to 11
// also record their component count, which StageKeyFor later reads by set number.
void VertexLayout::Add(const VertexAttribute& attribute) {
    attributes[count++] = attribute;
    presentSlots = static_cast<uint16_t>(presentSlots | (1u << attribute.slot));
    if (attribute.slot >= kTexCoordSlot && attribute.slot < kTexCoordSlot + 8) {
        texCoordSizes[attribute.slot - kTexCoordSlot] = attribute.components;
    }
}

bool LayoutFromFvf(DWORD fvf, VertexLayout& layout) {
    layout = VertexLayout{};
    uint32_t offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // XYZRHW must be tested before the range below, because its value lies between XYZ and XYZB5
    // and would otherwise pass for a blended position.
    if (position == D3DFVF_XYZRHW) {
        layout.pretransformed = true;
        layout.Add(Floats(kPositionSlot, 4, offset));
        offset += 16;
    } else if (position == D3DFVF_XYZW) {
        layout.Add(Floats(kPositionSlot, 4, offset));
        offset += 16;
    } else if (position >= D3DFVF_XYZ && position <= D3DFVF_XYZB5) {
        layout.Add(Floats(kPositionSlot, 3, offset));
        // XYZB1..XYZB5 follow the position with one to five blend values.
        const DWORD betas = position == D3DFVF_XYZ ? 0 : (position - D3DFVF_XYZRHW) / 2;
        offset += 12;
        BlendValues(fvf, betas, offset, layout);
    } else {
        return Refuse("vertex format " + std::to_string(fvf) + " has no position");
    }
    // From here the order of the tests is the order of the fields in memory, and each one moves
    // the offset for those after it. A format of XYZ, normal, diffuse and one two-float set puts
    // them at 0, 12, 24 and 28.
    if (fvf & D3DFVF_NORMAL) {
        layout.Add(Floats(kNormalSlot, 3, offset));
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        if (layout.Has(kBlendWeightSlot)) {
            return Refuse("vertex format " + std::to_string(fvf) +
                          " has blend weights and a point size, which share a slot");
        }
        layout.Add(Floats(kPointSizeSlot, 1, offset));
        layout.pointSize = true;
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.Add(Colour(kDiffuseSlot, offset));
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.Add(Colour(kSpecularSlot, offset));
        offset += 4;
    }
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold more than eight, but there are only eight texture-coordinate slots,
    // so further sets are left out.
    for (UINT set = 0; set < sets && set < 8; ++set) {
        const uint8_t size = FvfTexCoordSize(fvf, set);
        layout.Add(Floats(static_cast<uint8_t>(kTexCoordSlot + set), size, offset));
        offset += 4u * size;
    }
    return true;
}

bool LayoutFromDeclaration(const D3DVERTEXELEMENT9* elements, VertexLayout& layout) {
    layout = VertexLayout{};
    // The array carries no length; the walk ends only at the closing element with stream 0xFF,
    // which must be present.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        const uint8_t slot = SlotOf(*e);
        const bool pointSize = e->Usage == D3DDECLUSAGE_PSIZE;
        // This must come before the duplicate test below, which would otherwise drop the second of
        // the two without a word. It catches them in either order, since pointSize tells which one
        // took the slot.
        if (slot == kPointSizeSlot && layout.Has(kPointSizeSlot) && layout.pointSize != pointSize) {
            return Refuse("vertex declaration has a point size and a blend weight, which share "
                          "an attribute slot");
        }
        // The first element to claim a slot wins. Skipping before the type is looked up means an
        // ignored element cannot cause a refusal, whatever its type.
        if (slot == kSlotCount || layout.Has(static_cast<AttributeSlot>(slot))) {
            continue;
        }
        VertexAttribute a{slot, static_cast<uint8_t>(e->Stream), 0, false, false, 0, e->Offset};
        if (!DeclType(e->Type, a)) {
            return Refuse("vertex declaration type " + std::to_string(e->Type) +
                          " is not supported");
        }
        layout.pretransformed |= e->Usage == D3DDECLUSAGE_POSITIONT;
        layout.pointSize |= pointSize;
        layout.Add(a);
    }
    if (!layout.Has(kPositionSlot)) {
        return Refuse("vertex declaration has no position");
    }
    return true;
}

} // namespace plat::gld3d
