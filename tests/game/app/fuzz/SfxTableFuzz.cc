// Feeds arbitrary text to the sound-effect table as one copy of "sfx.csv",
// then asks for every effect, binds each to a handle and updates the slots
// (without a sound device every wave load fails).
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/SoundEffects.h"
#include "game/foundation/files/CWMemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quorvane::QVCamera camera;
    static const float owner[3] = {100.0f, 0.0f, 100.0f};
    QV.activeCamera = &camera;
    UnitsPerYard = FixedPos::FromInt(16);
    CWMemFile file;
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
    ClearSfxTable();
    ReadSfxRows(file);
    std::vector<std::string> names;
    for (const auto& [name, entry] : Sfx.table) {
        names.push_back(name);
    }
    std::vector<SfxHandle> handles(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        PlaySfxOnHandle(GetSfx(names[i]), handles[i], owner);
    }
    PlayRandomSfxOnHandle(handles.emplace_back(), owner);
    UpdateSfx();
    handles.clear();
    ClearSfxTable();
    return 0;
}
