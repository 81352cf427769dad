// The wrapper of a text box (or window) in a layout window: its caption
// follows the text variable named by "VuxVar".
#pragma once

#include "game/gui/CMGObj.h"

class CMGText : public CMGObj {
public:
    using CMGObj::CMGObj;

    // The first caption falls back on the computed names (the player name
    // and the like); later ones read the stored variable only.
    void Bind() override;
    void Update() override;
    std::string DependentNames(const std::string& name) override;

private:
    void ShowVariable();
};
