// Builds a data package from a folder: every file below it becomes an entry
// named by its path relative to the folder (with backslashes). A package named
// VUXKT.VUX is enciphered as the base package, any other is scrambled.
//   vuxpack <folder> <output.vux>
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/system/FileUtils.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vuxpack <folder> <output.vux>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '\\';
    std::vector<std::string> names;
    ListFilesRecursive(folder, folder, names);
    if (names.empty()) {
        std::fprintf(stderr, "vuxpack: no files below %s\n", argv[1]);
        return 1;
    }
    if (!BuildPackage(argv[2], folder, names, nullptr)) {
        std::fprintf(stderr, "vuxpack: could not write %s\n", argv[2]);
        return 1;
    }
    std::printf("vuxpack: %zu files into %s\n", names.size(), argv[2]);
    return 0;
}
