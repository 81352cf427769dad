// The wrapper of a scroll bar or slider in a layout window: its position
// starts at the number variable "OnSlider" less "IndexBase" (0 when that is
// negative); the layout's handler stores the moves.
#pragma once

#include "game/gui/CMGObj.h"

class CMGScroll : public CMGObj {
public:
    using CMGObj::CMGObj;

    void Bind() override;
};
