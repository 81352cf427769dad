// Simple sprite pictures drawn from a shape name, a colour and a frame
// number: figures, horses, guns, wagons, flags, trees, puffs, ground marks
// and shadows, each frame a little different so that animation shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vuxsprite {

// A picture of w x h pixels, 0xAARRGGBB, rows top first.
struct Picture {
    // Set checks against w and h but indexes pixels, so the three must stay in step: changing w or
    // h alone would move rows or reach past the vector.
    int32_t w = 0;
    int32_t h = 0;
    std::vector<uint32_t> pixels;

    // Every pixel starts at 0, alpha included, so whatever a shape does not cover stays fully
    // transparent.
    Picture(int32_t width, int32_t height)
        : w(width), h(height), pixels(static_cast<size_t>(width * height), 0) {}
    // Replaces the pixel without blending and drops points outside the picture. All drawing here
    // ends in this call, so shapes may overhang the edges.
    void Set(int32_t x, int32_t y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            pixels[static_cast<size_t>(y * w + x)] = colour;
        }
    }
    // x1 and y1 are excluded: Box(2, 1, 5, 3) fills 3 by 2 pixels, and an empty or reversed range
    // draws nothing.
    void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                Set(x, y, colour);
            }
        }
    }
    // Unlike Box, both ends count, so a disc is 2r + 1 pixels across; radius 0 is one pixel and a
    // negative radius draws nothing.
    void Disc(int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
        for (int32_t y = cy - r; y <= cy + r; ++y) {
            for (int32_t x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    Set(x, y, colour);
                }
            }
        }
    }
    // Copies another picture in at (x, y).
    void Paste(const Picture& p, int32_t x, int32_t y) {
        // Transparent source pixels are copied too and erase what lay beneath them.
        for (int32_t j = 0; j < p.h; ++j) {
            for (int32_t i = 0; i < p.w; ++i) {
                Set(x + i, y + j, p.pixels[static_cast<size_t>(j * p.w + i)]);
            }
        }
    }
};

// Halves red, green and blue, rounding down, and keeps alpha: 0xFFE0B090 becomes 0xFF705848.
inline uint32_t Darker(uint32_t colour) {
    const uint32_t r = ((colour >> 16) & 0xFF) / 2;
    const uint32_t g = ((colour >> 8) & 0xFF) / 2;
    const uint32_t b = (colour & 0xFF) / 2;
    return (colour & 0xFF000000) | r << 16 | g << 8 | b;
}

constexpr uint32_t kSkin = 0xFFE0B090;
constexpr uint32_t kBlack = 0xFF202020;
constexpr uint32_t kWood = 0xFF704020;

// A standing man: head, coat, legs apart by the step, a musket.
inline void DrawMan(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    // The stride cycles through 0, 1 and 2 pixels, moving the legs apart evenly. At width 24 the
    // left leg starts at column 8, then 7, then 6.
    const int32_t step = frame % 3;
    p.Disc(w / 2, h / 6, std::max(1, w / 8), kSkin);
    p.Box(w / 2 - w / 6, h / 4, w / 2 + w / 6, h * 5 / 8, colour);
    p.Box(w / 2 - w / 6 - step, h * 5 / 8, w / 2 - 1 - step, h - 1, Darker(colour));
    p.Box(w / 2 + 1 + step, h * 5 / 8, w / 2 + w / 6 + step, h - 1, Darker(colour));
    // The musket's top shifts every second frame and the legs repeat every third, so the whole
    // figure repeats after six.
    p.Box(w / 2 + w / 6, h / 8 + frame % 2, w / 2 + w / 6 + 1, h * 5 / 8, kBlack);
}

inline void DrawHorse(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    p.Box(w / 6, h / 3, w * 5 / 6, h * 2 / 3, kWood);
    p.Box(w * 4 / 6, h / 6, w * 5 / 6, h / 2, kWood);
    const int32_t step = frame % 3;
    for (const int32_t x : {w / 5 + step, w * 3 / 4 - step}) {
        p.Box(x, h * 2 / 3, x + 2, h - 1, Darker(kWood));
    }
    // The rider alone takes the colour, and is painted last to cover the horse's back.
    p.Box(w / 3, h / 8, w / 2, h / 2, colour);
    p.Disc(w * 5 / 12, h / 10, std::max(1, w / 12), kSkin);
}

inline void DrawGun(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    p.Box(w / 8, h / 2 - frame % 2, w * 7 / 8, h / 2 + h / 8, kBlack);
    p.Disc(w / 3, h * 3 / 4, w / 6, kWood);
    p.Box(w / 2, h / 3, w * 5 / 8, h - 1, colour);
}

inline void DrawWagon(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    p.Box(w / 8, h / 4, w * 7 / 8, h * 2 / 3, colour);
    p.Disc(w / 4, h * 3 / 4, w / 8 + frame % 2, kWood);
    p.Disc(w * 3 / 4, h * 3 / 4, w / 8 + frame % 2, kWood);
}

// A flag on its pole, its fly waving with the frame.
inline void DrawFlag(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    p.Box(0, 0, 2, h, kWood);
    for (int32_t x = 2; x < w; ++x) {
        // One frame more equals two columns more, so the ripple runs towards the pole. At height
        // 32 the swing is under 2 pixels, and truncation puts the cloth's top on rows 0 to 2.
        const double wave = std::sin((x + frame * 2) * 0.4) * (h / 16.0);
        const auto top = static_cast<int32_t>(wave) + 1;
        p.Box(x, top, x + 1, top + h / 2, x < w / 2 ? colour : Darker(colour));
    }
}

inline void DrawTree(Picture& p, uint32_t colour, int32_t frame) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    p.Box(w / 2 - w / 16 - 1, h / 2, w / 2 + w / 16 + 1, h, kWood);
    p.Disc(w / 2, h / 3, w / 3 + frame % 2, colour);
    p.Disc(w / 2 - w / 6, h / 2 - h / 10, w / 5, Darker(colour));
}

inline void DrawPuff(Picture& p, uint32_t colour, int32_t frame) {
    // At width 32 the radius runs 4, 6, 8 and so on; the cap below holds it at 15 from frame 6.
    const int32_t r = std::max(1, p.w / 8 + frame * p.w / 16);
    p.Disc(p.w / 2, p.h / 2, std::min(r, p.w / 2 - 1), colour);
}

inline void DrawMark(Picture& p, uint32_t colour, int32_t frame) {
    p.Disc(p.w / 2, p.h / 2, p.w / 2 - 1 - frame % 2, colour);
    p.Disc(p.w / 2, p.h / 2, p.w / 4, Darker(colour));
}

// The frame is unused but kept so that the signature fits the table in DrawShape.
inline void DrawShadow(Picture& p, uint32_t colour, int32_t) {
    p.Box(p.w / 8, p.h * 3 / 4, p.w * 7 / 8, p.h - 1, colour);
}

// A colour between a (t = 0) and b (t = 1), channel by channel.
inline uint32_t Blend(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ca = static_cast<float>((a >> shift) & 0xFF);
        const auto cb = static_cast<float>((b >> shift) & 0xFF);
        // Alpha is blended as well. t must stay within 0 to 1, or a channel would spill into its
        // neighbours; 0 and 255 at 0.5 give 128.
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// A start-up screen: top to bottom from one colour to the other, with a
// red and yellow chequered badge in the middle.
inline void DrawSplash(Picture& p, uint32_t top, uint32_t bottom) {
    for (int32_t y = 0; y < p.h; ++y) {
        p.Box(0, y, p.w, y + 1,
              Blend(top, bottom, static_cast<float>(y) / static_cast<float>(p.h)));
    }
    const int32_t side = std::min(p.w, p.h) / 6;
    // At least 1, since the check size is a divisor below. A 640 x 480 screen gets an 80-pixel
    // badge of 8 by 8 checks.
    const int32_t check = std::max(side / 8, 1);
    const int32_t x0 = (p.w - side) / 2;
    const int32_t y0 = (p.h - side) / 2;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            p.Set(x0 + x, y0 + y, (x / check + y / check) % 2 == 0 ? 0xFFC82828 : 0xFFF0DC3C);
        }
    }
}

// Draws `shape` into the picture; false for an unknown shape.
inline bool DrawShape(Picture& p, const std::string& shape, uint32_t colour, int32_t frame) {
    using Draw = void (*)(Picture&, uint32_t, int32_t);
    // A new shape needs a function of the Draw signature and a row here; names match exactly, case
    // included.
    static const std::pair<const char*, Draw> kShapes[] = {
        {"man", DrawMan},     {"horse", DrawHorse}, {"gun", DrawGun},
        {"wagon", DrawWagon}, {"flag", DrawFlag},   {"tree", DrawTree},
        {"puff", DrawPuff},   {"mark", DrawMark},   {"shadow", DrawShadow}};
    for (const auto& [name, draw] : kShapes) {
        if (shape == name) {
            draw(p, colour, frame);
            return true;
        }
    }
    // Nothing has been drawn at this point, so the picture is unchanged.
    return false;
}

} // namespace vuxsprite
