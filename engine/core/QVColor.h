// A colour of four floats, stored blue, green, red, alpha.
#pragma once

namespace Quorvane {

struct QVColor {
    QVColor() = default;
    QVColor(float r, float g, float b, float a) : blue(b), green(g), red(r), alpha(a) {}

    float blue = 0.0f;
    float green = 0.0f;
    float red = 0.0f;
    float alpha = 0.0f;
};

} // namespace Quorvane
