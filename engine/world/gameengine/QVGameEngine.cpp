/*
 * Brings the game layer to its starting state and keeps the settings' list of package names.
 * Initialize sets the display mode first, then derives the viewport and the clip rectangle from
 * the back buffer, and finally fills in defaults and registers the engine's own package. The two
 * package methods work on the list alone and accept names or indices that are not in it.
 */
#include "engine/world/gameengine/QVGameEngine.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVRenderTarget.h"

#include <algorithm>

namespace Quorvane {

QVGameEngine::QVGameEngine() = default;

// The lights belong to the list; the quad tree goes with the terrain's level.
QVGameEngine::~QVGameEngine() = default;

void QVGameEngine::Initialize() {
    shadowVolumes = 0;
    levelLoadCallback = nullptr;
    drawObjectCallback = nullptr;
    reflectionFunction = nullptr;
    hudFunction = nullptr;
    endRenderFunction = nullptr;
    QV.SetMode(viewWidth, viewHeight);

    const D3DPRESENT_PARAMETERS& back = QV.adapters[QV.monitorIndex].presentParameters;
    const auto w = static_cast<int32_t>(back.BackBufferWidth);
    const auto h = static_cast<int32_t>(back.BackBufferHeight);
    // Right and bottom are the last pixels inside: a back buffer 800 wide gives right 799 but
    // width 800.
    viewport.right = w - 1;
    viewport.bottom = h - 1;
    viewport.left = 0;
    viewport.top = 0;
    viewport.width = static_cast<float>(w);
    viewport.height = static_cast<float>(h);
    viewport.centreX = viewport.width * 0.5f;
    viewport.centreY = viewport.height * 0.5f;
    viewport.halfWidth = viewport.width * 0.5f;
    viewport.halfHeight = viewport.height * 0.5f;
    QV.graphics.SetClip(0, 0, w - 1, h - 1);
    viewport.SetActive();

    sunDirection = D3DXVECTOR3(60000.0f, 30000.0f, 60000.0f);
    shadowVolumeLength = 1.0f;
    drawMode = 1;
    terrainPageSize = 128;
    washEntity = nullptr;
    washTexture = nullptr;
    washMaterial = nullptr;
    showCollisionCylinders = 0;
    shadowVolumeColour[0] = shadowVolumeColour[1] = shadowVolumeColour[2] = 0;
    shadowVolumeColour[3] = 128;
    collisionRange = 300.0f;
    QV.media.soundEngine.enable3D = 0;
    RegisterEnginePackage();
}

void QV_GameEngineSettings::RemovePackage(const std::string& name) {
    const auto found = std::find(packages.begin(), packages.end(), name);
    // Removes the first entry of that name; an unknown name changes nothing.
    if (found != packages.end()) {
        packages.erase(found);
    }
}

const char* QV_GameEngineSettings::GetPackageName(long index) const {
    if (index < 0 || index >= static_cast<long>(packages.size())) {
        return nullptr;
    }
    auto entry = packages.begin();
    std::advance(entry, index);
    // The text belongs to the list's entry, so it must not be used after that package is removed.
    return entry->c_str();
}

} // namespace Quorvane
