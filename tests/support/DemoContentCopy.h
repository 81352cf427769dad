// Copies folders of the demo content (their files, not their text
// descriptions) into a test's game folder, so a test reads real content
// without writing into the source tree.
#pragma once

#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <initializer_list>
#include <string>

inline void CopyDemoContent(const TempDir& dir, std::initializer_list<const char*> folders) {
    const std::filesystem::path content = VUX_FIXTURES_DIR "/../../content/Base";
    for (const char* folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(content / folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.ends_with(".txt"))
                dir.Write(std::string("Game/Base/") + folder + "/" + name,
                          logcount::FileText(entry.path().string()));
        }
    }
}
