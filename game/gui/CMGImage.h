// The wrapper of an image box in a layout window: its texture named by the
// text variable "VuxVar", or, for a compass, its picture turned with the
// game camera's heading. A compass needs a rotating main skin; without one
// (or with "VuxVar" as well) it stays unrotated.
#pragma once

#include "game/gui/CMGObj.h"

namespace MyGUI {
class ImageBox;
class RotatingSkin;
} // namespace MyGUI

class CMGImage : public CMGObj {
public:
    CMGImage(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void Update() override;
    std::string DependentNames(const std::string& name) override;

    MyGUI::RotatingSkin* Compass() const { return compass; }

private:
    MyGUI::ImageBox* image;
    MyGUI::RotatingSkin* compass = nullptr;
};

// The compass skin's angle in radians for a camera heading in degrees.
float CompassAngle(float heading);
