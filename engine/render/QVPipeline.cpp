// The software face pipeline and the alpha list are not built yet: each
// entry says so in the log and draws nothing.
#include "engine/core/QVEngine.h"

namespace Quorvane {

bool QVEngine::AddElement(QV_FACE*, QV_VERTEX*, QV_VERTEX_DATA*, long) {
    LogMessage(QV_LOG_ERROR, "AddElement: the software pipeline is not available");
    return false;
}

void QVEngine::RenderAlphaPolys(int32_t clear) {
    LogMessage(QV_LOG_ERROR, "RenderAlphaPolys: the alpha list is not available");
    if (clear) {
        alphaElementCount = 0;
    }
}

} // namespace Quorvane
