// Feeds arbitrary bytes to the effect table reader as one copy of efx.csv,
// then spawns, ages and draws a puff of every kind the table could name.
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/Options.h"
#include "game/map/MapEffects.h"

#include <cstddef>
#include <cstdint>
#include <string>

bool LocalizeText(std::string&, bool, bool) {
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FindOption("showsmoke")->value = 1;
    ReadEffectRows(std::string(reinterpret_cast<const char*>(data), size));
    FinishEffectTable();
    const auto kinds = static_cast<int32_t>(EffectTable.size()) + 2;
    for (int32_t kind = -1; kind < kinds; ++kind) {
        FixedPose pose{FixedVec2::FromInts(100, 100), FixedVec2::FromInts(1, 0)};
        SpawnEffect(kind, pose, 1.0f);
    }
    for (int step = 0; step < 4; ++step) {
        UpdateEffects(60);
        DrawEffects();
    }
    FreeRunningEffects();
    FreeEffectTable();
    return 0;
}
