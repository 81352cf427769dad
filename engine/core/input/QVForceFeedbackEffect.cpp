/*
 * Releases a node's effect interface, if it has one, on destruction.
 */
#include "engine/core/input/QVForceFeedbackEffect.h"

namespace Quorvane {

QVForceFeedbackEffectNode::~QVForceFeedbackEffectNode() {
    if (effect)
        effect->Release();
}

} // namespace Quorvane
