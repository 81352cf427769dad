/*
 * Drives an image box in one of two ways: as a picture named by a text variable, or as a compass
 * turned by the camera. Binding settles which: a bound variable takes precedence and leaves the
 * compass pointer null, otherwise a compass looks for its rotating skin. The update then either
 * sets the angle or sets the texture again, and does neither while the widget is hidden.
 */
#include "game/gui/CMGImage.h"

#include "engine/scene/QVCamera.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/SLayout.h"
#include "game/map/BattleMap.h"

#include <MyGUI_ImageBox.h>
#include <MyGUI_RotatingSkin.h>

float CompassAngle(float heading) {
    constexpr double kRadiansPerDegree = 0.01745329238474369;
    // This is 90 degrees less the heading, in radians: heading 0 gives about 1.571, 90 gives 0 and
    // 270 gives about -3.142. The result is not wrapped into a positive range.
    return static_cast<float>((360.0 - (static_cast<double>(heading) + 270.0)) * kRadiansPerDegree);
}

CMGImage::CMGImage(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), image(widget->castType<MyGUI::ImageBox>()) {}

void CMGImage::Bind() {
    CMGObj::Bind();
    const std::string name = GetWidgetUserString(widget, "VuxVar");
    if (!name.empty()) {
        std::string texture = VariableText(name);
        // A variable without plain text gets a second lookup, which also covers computed ones.
        if (texture.empty() && App.variables) {
            texture = App.variables->GetTextOrComputed(name);
        }
        image->setImageTexture(texture);
        if (special == SpecialCompass) {
            Log("Layout %s: compass '%s' shows the picture of '%s' and is not turned",
                layout->fileName.c_str(), widget->getName().c_str(), name.c_str());
        }
        return;
    }
    if (special != SpecialCompass) {
        return;
    }
    MyGUI::ISubWidgetRect* skin = widget->getSubWidgetMain();
    // The false argument makes the cast return null for another kind of skin instead of throwing.
    compass = skin ? skin->castType<MyGUI::RotatingSkin>(false) : nullptr;
    if (!compass) {
        Log("Layout %s: compass '%s' has no rotating skin and is not turned",
            layout->fileName.c_str(), widget->getName().c_str());
        return;
    }
    // The skin turns about the middle of the widget, as sized at binding: 64 by 64 gives (32, 32).
    compass->setCenter(MyGUI::IntPoint(widget->getWidth() / 2, widget->getHeight() / 2));
}

std::string CMGImage::DependentNames(const std::string& name) {
    const std::string variable = GetWidgetUserString(widget, "VuxVar");
    if (visible && Watches(name) && !variable.empty()) {
        image->setImageTexture(VariableText(variable));
    }
    return {};
}

void CMGImage::Update() {
    CMGObj::Update();
    if (!visible) {
        return;
    }
    if (special == SpecialCompass) {
        if (compass && TheMap.camera) {
            compass->setAngle(CompassAngle(TheMap.camera->rotation.y));
        }
        return;
    }
    const std::string variable = GetWidgetUserString(widget, "VuxVar");
    if (!variable.empty()) {
        image->setImageTexture(VariableText(variable));
    }
}
