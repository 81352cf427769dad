// Entry point of the game program.
#include "engine/core/QVEngine.h"
#include "platform/win32/Log.h"

int main() {
    QV.LogMessage(Quorvane::QV_LOG_INFO, "VUXKT started");
    plat::Log("VUXKT has nothing to run yet and exits");
    return 0;
}
