// The text description of a demo model: one key and its values a line, '#'
// starting a comment. Keys: shape (box, cone, cylinder, sphere or grid), the
// shape's sizes and counts, rotate (degrees about x, y and z), flip (1 turns
// the faces to be seen from inside), material, slot (render method),
// texture, environment (the picture of the material's second stage, which
// the water method shows), colour (red, green, blue 0-255) and twosided.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace vuxmodel {

struct ModelDescription {
    std::string shape;
    float size[3] = {1.0f, 1.0f, 1.0f}; // box
    float height = 1.0f;                // cone, cylinder
    float radius = 1.0f;                // cone, cylinder, sphere
    float offset = 0.0f;                // cone, cylinder
    int32_t sides = 8;                  // cone, cylinder
    int32_t rings = 8;                  // sphere
    int32_t segments = 16;              // sphere
    int32_t points[2] = {2, 2};         // grid, along x and z
    float extent[2] = {1.0f, 1.0f};     // grid
    float tiles[2] = {1.0f, 1.0f};      // grid
    float rotate[3] = {0.0f, 0.0f, 0.0f};
    bool flip = false;
    std::string material = "Model";
    int32_t slot = -1; // the shape's own render method
    std::string texture;
    std::string environment;
    float colour[3] = {255.0f, 255.0f, 255.0f};
    bool twoSided = false;
};

// The description, or nothing with the reason ("line N: ...") in `error`.
std::optional<ModelDescription> ReadModelDescription(std::istream& in, std::string& error);

} // namespace vuxmodel
