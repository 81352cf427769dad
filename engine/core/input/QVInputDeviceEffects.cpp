// The force-feedback operations of an input device.
#include "engine/core/input/QVInputDevice.h"

#include "platform/win32/Log.h"

#include <algorithm>

namespace Quorvane {

// DirectInput calls this for an effect found in the file, with the device object as context. The
// new effect joins the nodes of loadingEffect, which LoadEffect must have set before. One that
// can't be created is logged and skipped, so the rest still load.
BOOL QVInputDevice::LoadEffectCallback(const DIFILEEFFECT* stored, void* context) {
    auto* self = static_cast<QVInputDevice*>(context);
    IDirectInputEffect* created = nullptr;
    if (FAILED(self->device->CreateEffect(stored->GuidEffect, stored->lpDiEffect, &created,
                                          nullptr)) ||
        !created) {
        plat::Log("Could not create force feedback effect on this device.");
        return DIENUM_CONTINUE;
    }
    self->loadingEffect->nodes.push_back(std::make_unique<QVForceFeedbackEffectNode>(created));
    return DIENUM_CONTINUE;
}

// Without a device the returned effect simply has no nodes. The effects list keeps ownership, so
// callers let go of it through FreeEffect.
QVForceFeedbackEffect* QVInputDevice::LoadEffect(const std::string& path) {
    effects.push_back(std::make_unique<QVForceFeedbackEffect>(path));
    loadingEffect = effects.back().get();
    if (device)
        device->EnumEffectsInFile(path.c_str(), LoadEffectCallback, this, DIFEF_MODIFYIFNEEDED);
    return loadingEffect;
}

QVForceFeedbackEffect* QVInputDevice::AddEffect(const std::string& effectName,
                                                IDirectInputEffect* effect) {
    effects.push_back(std::make_unique<QVForceFeedbackEffect>(effectName));
    effects.back()->nodes.push_back(std::make_unique<QVForceFeedbackEffectNode>(effect));
    return effects.back().get();
}

// Names aren't kept unique; the entry added first wins.
QVForceFeedbackEffect* QVInputDevice::FindEffect(const std::string& effectName) const {
    for (const auto& effect : effects)
        if (effect->name == effectName)
            return effect.get();
    return nullptr;
}

void QVInputDevice::PlayEffect(QVForceFeedbackEffect* effect) {
    // Whatever is playing on the device is stopped first, so effects don't pile up.
    if (!effect || !device || FAILED(device->SendForceFeedbackCommand(DISFFC_STOPALL)))
        return;
    // Each node is started for one run. The first failure leaves the later nodes unstarted, while
    // those already started go on.
    for (const auto& node : effect->nodes)
        if (!node->effect || FAILED(node->effect->Start(1, 0)))
            return;
}

void QVInputDevice::FreeEffect(QVForceFeedbackEffect* effect) {
    if (!effect)
        return;
    // Cleared before the erase destroys the effect, so that loadingEffect doesn't dangle.
    if (loadingEffect == effect)
        loadingEffect = nullptr;
    std::erase_if(effects, [effect](const auto& held) { return held.get() == effect; });
}

void QVInputDevice::StopAllEffects() {
    if (device)
        device->SendForceFeedbackCommand(DISFFC_STOPALL);
}

bool QVInputDevice::GetForceFeedbackState() {
    DWORD flags = 0;
    if (!device || FAILED(device->GetForceFeedbackState(&flags)))
        return false;
    return flags != 0;
}

} // namespace Quorvane
