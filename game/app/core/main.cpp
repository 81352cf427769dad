// The program's entry: the Windows command line made from the arguments,
// with the program named in the folder it starts in (the game folder), then
// the game's own start. Without a display (the memory device) the program
// closes its window after the first main-menu frame.
#include "game/app/core/MainLoop.h"
#include "game/app/core/Startup.h"
#include "platform/d3d9/DeviceBackend.h"

#include <filesystem>
#include <string>

namespace {

std::string Quoted(const std::string& argument) {
    return argument.find(' ') == std::string::npos ? argument : "\"" + argument + "\"";
}

} // namespace

int main(int argc, char** argv) {
    std::string line = Quoted(std::filesystem::current_path().string() + "/VUXKT");
    for (int i = 1; i < argc; ++i) {
        line += " " + Quoted(argv[i]);
    }
    CloseAfterFirstFrame = plat::d3d9::SelectedDeviceBackend() != plat::d3d9::DeviceBackend::Gl;
    return WinMain(nullptr, nullptr, line.c_str(), 1);
}
