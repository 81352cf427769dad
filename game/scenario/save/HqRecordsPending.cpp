// The records that headquarters and couriers add after the unit record are
// not built yet: storing or loading one fails the archive, so that no file
// is written or read without them.
#include "game/battle/CUnitBrig.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/units/Couriers.h"

namespace {

void HqRecordNotBuilt(SaveArchive& archive, const char* record) {
    Log("%s is not built: the saved file is refused", record);
    archive.MarkFailed();
}

} // namespace

void CUnitBrig::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    HqRecordNotBuilt(archive, "Headquarters record");
}

void CSoldCour::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    HqRecordNotBuilt(archive, "Courier record");
}

void CSoldCour1::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    HqRecordNotBuilt(archive, "Courier rider record");
}
