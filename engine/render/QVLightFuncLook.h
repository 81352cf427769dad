// The description of one render-method function of the first family: its
// state id, when it selects textures, the device states it sets when another
// method set the device last, and how it colours the corners of a face.
#pragma once

#include <cstdint>

namespace Quorvane {

// What a method does on every call that draws (the face now, or a queued
// triangle), before its state set-up.
enum class QVSelectStep : uint8_t {
    None,
    // Textures, environment mapping and cull mode when the material changed.
    Textures,
    // As Textures; a selection also makes the state set-up run again.
    TexturesThenSetUp,
    // As Textures, then fog off on every call.
    TexturesWithoutFog,
    // The cull mode only.
    Cull,
    // Environment mapping of stage 0 and the cull mode.
    Environment,
};

// How the corners of the face are coloured on the first pass.
enum class QVColourStep : uint8_t {
    Material,         // the material colour
    FaceLight,        // the face's light plus its own brightness
    FaceLightOpaque,  // as FaceLight, alpha 255
    PreLit,           // material colour × each corner's brightness
    PreLitFirst,      // material colour × the first corner's brightness
    VertexLight,      // lit per vertex
    VertexLightAlpha, // lit per vertex, material alpha
    Unlit,            // white and opaque
    UnlitMaterial,    // material colour and alpha
    UnlitAlpha,       // white, material alpha
    MaterialAlpha,    // material colour and alpha, coordinates by the textured flag
    Packed,           // the face's packed corner colours, material alpha
    PackedLit,        // packed plus the vertex light
    Water,            // lit per vertex, opaque when the face says so
};

struct QVMethodLook {
    int32_t id;
    // The state set-up runs also while the face is only queued.
    bool whileQueued;
    QVSelectStep select;
    void (*setUp)();
    QVColourStep colour;
    // Texture coordinates follow the colour step (the unlit steps set them
    // themselves).
    bool textured;
};

void RunMethodLook(const QVMethodLook& look);

} // namespace Quorvane
