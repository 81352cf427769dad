// Entry point of the game program.
#include "engine/core/Library.h"
#include "platform/win32/Log.h"

int main() {
    plat::Log(std::string("VUXKT started with engine ") + Quorvane::LibraryName());
    plat::Log("VUXKT has nothing to run yet and exits");
    return 0;
}
