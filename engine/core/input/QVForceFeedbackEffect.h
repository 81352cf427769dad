// A named force-feedback effect: the effect interfaces made from one effect
// file (or the one the caller created), started together when it plays.
#pragma once

#include "platform/dinput/DInput.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVForceFeedbackEffectNode {
public:
    // Takes over the reference on the interface.
    explicit QVForceFeedbackEffectNode(IDirectInputEffect* effect) : effect(effect) {}
    ~QVForceFeedbackEffectNode();
    QVForceFeedbackEffectNode(const QVForceFeedbackEffectNode&) = delete;
    QVForceFeedbackEffectNode& operator=(const QVForceFeedbackEffectNode&) = delete;

    IDirectInputEffect* effect;
};

class QVForceFeedbackEffect {
public:
    explicit QVForceFeedbackEffect(std::string name) : name(std::move(name)) {}

    std::string name;
    std::vector<std::unique_ptr<QVForceFeedbackEffectNode>> nodes;
};

} // namespace Quorvane
