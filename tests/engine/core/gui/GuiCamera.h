// The camera that the GUI and the console draw in front of: made through the
// hub, as the host does, with its near clip at 2, and made active.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"

inline Quorvane::QVCamera* MakeGuiCamera() {
    auto* camera =
        static_cast<Quorvane::QVCamera*>(QV.CreateResource("gui", Quorvane::QV_RESOURCE_CAMERA));
    camera->SetNearClip(2.0f);
    camera->SetActive();
    return camera;
}
