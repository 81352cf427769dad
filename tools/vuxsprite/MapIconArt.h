// The icons of the 2D map widgets, one kind a frame in a side's colour:
// commanders as flags shrinking with their level, infantry as boxes,
// artillery as discs, cavalry as wedges (outlined when the player may not
// command them, filled when he may), the wagon, the courier, the unseen
// enemy, the player's own unit, the destination cross and the objective box.
#pragma once

#include "tools/vuxsprite/SpriteArt.h"

namespace vuxsprite {

constexpr int32_t kMapIconKinds = 22;
constexpr uint32_t kOwnUnitRing = 0xFFF0D000;
constexpr uint32_t kUnseenGrey = 0xFF909090;

inline void Frame(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    p.Box(x0, y0, x1, y0 + 1, colour);
    p.Box(x0, y1 - 1, x1, y1, colour);
    p.Box(x0, y0, x0 + 1, y1, colour);
    p.Box(x1 - 1, y0, x1, y1, colour);
}

inline void Wedge(Picture& p, uint32_t colour, bool filled) {
    for (int32_t y = p.h / 4; y < p.h * 3 / 4; ++y) {
        const int32_t half = (y - p.h / 4) / 2 + 1;
        if (filled)
            p.Box(p.w / 2 - half, y, p.w / 2 + half, y + 1, colour);
        else {
            p.Set(p.w / 2 - half, y, colour);
            p.Set(p.w / 2 + half - 1, y, colour);
        }
    }
    p.Box(p.w / 4, p.h * 3 / 4 - 1, p.w * 3 / 4, p.h * 3 / 4, colour);
}

// A commander's flag: level 0 fills the frame, each level below is smaller.
inline void CommanderFlag(Picture& p, uint32_t colour, int32_t level) {
    const int32_t size = p.h - 2 - level * 3;
    p.Box(1, 1, 2, 1 + size, kWood);
    p.Box(2, 1, 2 + size, 1 + size / 2, colour);
}

inline void DrawMapIcon(Picture& p, int32_t kind, uint32_t colour) {
    const int32_t w = p.w;
    const int32_t h = p.h;
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        CommanderFlag(p, colour, kind);
        break;
    case 4:
        Frame(p, w / 4, h / 4, w * 3 / 4, h * 3 / 4, colour);
        break;
    case 5:
        p.Box(w / 4, h / 4, w * 3 / 4, h * 3 / 4, colour);
        break;
    case 6:
        DrawWagon(p, colour, 0);
        break;
    case 11:
        p.Disc(w / 2, h / 2, w / 6, colour);
        break;
    case 12:
        Frame(p, w / 4, h / 4, w * 3 / 4, h * 3 / 4, kUnseenGrey);
        break;
    case 13:
        p.Disc(w / 2, h / 2, w / 2 - 1, kOwnUnitRing);
        p.Disc(w / 2, h / 2, w / 4, colour);
        break;
    case 14:
        p.Box(w / 2 - 1, 1, w / 2 + 1, h - 1, colour);
        p.Box(1, h / 2 - 1, w - 1, h / 2 + 1, colour);
        break;
    case 16:
        Frame(p, 0, 0, w, h, colour);
        break;
    case 17:
        p.Box(w / 4, h / 4, w * 3 / 4, h * 3 / 4, colour);
        for (int32_t i = w / 4; i < w * 3 / 4; ++i)
            p.Set(i, h / 4 + (i - w / 4), kBlack);
        break;
    case 18:
    case 19:
        p.Disc(w / 2, h / 2, w / 4, colour);
        if (kind == 18)
            p.Disc(w / 2, h / 2, w / 4 - 1, 0);
        break;
    case 20:
    case 21:
        Wedge(p, colour, kind == 21);
        break;
    default:
        break;
    }
}

} // namespace vuxsprite
