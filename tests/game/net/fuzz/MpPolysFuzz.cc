// Received building polygons over arbitrary bytes: the first byte sets how
// many collision objects the local map holds, the rest is read as a polygon
// record and applied. A refused record must leave the map as it was.
#include "game/map/BattleMap.h"
#include "game/net/MpBuildingPolys.h"

#include <cstdlib>

namespace {

void SetMap(size_t objects) {
    TheMap.collisionObjs.clear();
    for (size_t i = 0; i < objects; ++i) {
        auto object = std::make_unique<CollisionObj>();
        object->poly.assign(i + 1, FixedVec2::FromInts(static_cast<int32_t>(i), 7));
        TheMap.collisionObjs.push_back(std::move(object));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1u << 16)
        return 0;
    SetMap(data[0] % 8);
    BitStream stream(data + 1, size - 1);
    MpPolyRecord record;
    if (!MpSerializePolys(record, true, stream))
        return 0;
    MpPolyRecord before;
    MpCapturePolys(before);
    if (!MpApplyBuildingPolys(record)) {
        MpPolyRecord after;
        MpCapturePolys(after);
        if (after.floats != before.floats || after.ints != before.ints)
            std::abort();
    }
    return 0;
}
