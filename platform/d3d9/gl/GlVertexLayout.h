// Where a draw's vertex attributes lie in its streams, from a flexible vertex
// format or a vertex declaration, in the attribute slots the generated
// programs read.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <array>
#include <cstdint>
#include <string>

namespace plat::gld3d {

// Attribute slots of the generated programs; shaders read the last four too.
// OpenGL promises no more than 16. A point size travels in the blend
// weight's slot: a vertex cannot carry both.
enum AttributeSlot : uint8_t {
    kPositionSlot = 0,
    kNormalSlot = 1,
    kDiffuseSlot = 2,
    kSpecularSlot = 3,
    kTexCoordSlot = 4, // sets 0..7 follow
    kBlendWeightSlot = 12,
    kPointSizeSlot = kBlendWeightSlot,
    kBlendIndicesSlot = 13,
    kTangentSlot = 14,
    kBinormalSlot = 15,
    kSlotCount = 16,
};

struct VertexAttribute {
    uint8_t slot = 0;
    uint8_t stream = 0;
    uint8_t components = 0;
    bool normalised = false;
    bool bgra = false; // D3DCOLOR: bytes B, G, R, A
    uint32_t glType = 0;
    uint32_t offset = 0;
};

struct VertexLayout {
    std::array<VertexAttribute, kSlotCount> attributes{};
    uint8_t count = 0;
    bool pretransformed = false;
    uint16_t presentSlots = 0; // bit per AttributeSlot
    bool pointSize = false;    // kPointSizeSlot holds a point size, not a blend weight
    // Components of each texture-coordinate set, 0 when absent.
    std::array<uint8_t, 8> texCoordSizes{};

    bool Has(AttributeSlot slot) const { return (presentSlots >> slot) & 1u; }
    // The attribute in the slot, null when there is none.
    const VertexAttribute* Find(AttributeSlot slot) const {
        for (uint8_t i = 0; i < count; ++i) {
            if (attributes[i].slot == slot) {
                return &attributes[i];
            }
        }
        return nullptr;
    }
    void Add(const VertexAttribute& attribute);
};

// False, with the reason logged, for what the generated programs cannot read.
bool LayoutFromFvf(DWORD fvf, VertexLayout& layout);
bool LayoutFromDeclaration(const D3DVERTEXELEMENT9* elements, VertexLayout& layout);

// Logs why the OpenGL device refuses something; false, for the caller to return.
bool Refuse(const std::string& why);

} // namespace plat::gld3d
