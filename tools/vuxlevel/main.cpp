// vuxlevel: builds a level library (terrain.lvl, height.tga, the splat
// pictures and an optional vegmap.tga) from a text description, and stamps
// its level-data check with the sum the engine's loader makes of it.
//
//   vuxlevel DESCRIPTION LIBRARY [FOLDER...]   FOLDERs hold the files of "file" lines
#include "LevelDescription.h"
#include "LevelWriter.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "engine/world/gameengine/QVLevelCheck.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

bool gFailed = false;
void ReportFatal(const char* text, const char* caption) {
    std::cerr << "vuxlevel: " << text << " " << caption << "\n";
    gFailed = true;
}

bool Save(const vuxlevel::Description& level, const std::vector<uint8_t>& info,
          const std::string& library) {
    Quorvane::QVLibraryWriter writer;
    const std::string scratch = library + ".tga";
    bool ok = writer.Add("terrain.lvl", info) &&
              writer.Add("height.tga", vuxlevel::TgaBytes(level.heights, scratch));
    for (const vuxlevel::Splat& splat : level.splats) {
        ok = ok && writer.Add(splat.name, vuxlevel::TgaBytes(splat.picture, scratch));
    }
    for (const auto& [name, path] : level.files) {
        std::ifstream in(path, std::ios::binary);
        ok = ok && writer.Add(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    if (level.vegetation) {
        ok = ok && writer.Add("vegmap.tga", vuxlevel::TgaBytes(*level.vegetation, scratch));
    }
    return ok && writer.Save(library);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vuxlevel DESCRIPTION LIBRARY [FOLDER...]\n";
        return 2;
    }
    QV.log.logSwitch = 0;
    QV.RegisterErrorHandler(ReportFatal);
    const std::optional<vuxlevel::Description> level =
        vuxlevel::ReadDescription(argv[1], std::vector<std::string>(argv + 3, argv + argc));
    if (!level) {
        return 1;
    }
    std::vector<uint8_t> info = vuxlevel::LevelInformation(*level);
    int64_t sum = 0;
    if (!Save(*level, info, argv[2]) || !Quorvane::LevelCheckSum(argv[2], sum) ||
        !Quorvane::StampLevelCheck(info, sum) || !Save(*level, info, argv[2]) || gFailed) {
        std::cerr << "vuxlevel: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
