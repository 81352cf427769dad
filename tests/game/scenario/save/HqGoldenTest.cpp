// The archive bytes of a small division and a courier unit with one rider
// carrying one command, pinned in a fixture file. Set VUX_WRITE_GOLDEN to
// write the file anew after a deliberate format change.
#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const char* const kGoldenPath = VUX_FIXTURES_DIR "/save/hq_records.sav";

// A fixed time, so that nothing the archive takes from its clock can differ between runs.
int64_t HeldClock() {
    return 0x01020304;
}

// Sets a chosen part of the unit. The rest keeps its constructor values, so a changed default of a
// saved field also changes the pinned bytes.
void FillUnit(CUnit& unit, int16_t id, const char* name) {
    unit.m_name = name;
    unit.m_idName = name;
    unit.m_id = id;
    unit.m_key = OobKey{{1, 1, 1, 1, 0, 0}, 0};
    unit.m_aiCountdown = 77;
    unit.m_menNow = 250;
    unit.m_menStart = 300;
    unit.m_attrLevel = {1, 0, 2};
    unit.m_attrValue = {100, 200, 300};
    unit.m_destination.position = FixedVec2::FromInts(1500, 1500);
}

// Uses fixed numbers and no generator, because the bytes must be the same on every run. The AI
// memory counts up from 1, which makes a shifted entry easy to find in a dump.
void FillDivision(CUnitDiv& div) {
    FillUnit(div, 3, "Golden Division");
    for (size_t i = 0; i < div.m_aiMemory.size(); ++i)
        div.m_aiMemory[i] = static_cast<int32_t>(i) + 1;
    div.m_headCount = 1200;
    div.m_commandRadiusSq = FixedPos::FromInt(90000);
    div.m_tacticsCountdown = 360;
    div.m_orderPhase = 1;
    div.m_safePlace = FixedVec2::FromInts(1400, 1300);
    div.m_sightedEnemyTime = -5000;
    div.m_aiValueA = 5;
    div.m_taskKind = 2;
    div.m_taskIndex = 4;
    div.m_taskPoint = FixedVec2::FromInts(2000, 2500);
    div.m_taskArea = {FixedPos::FromInt(1000), FixedPos::FromInt(1100), FixedPos::FromInt(3000),
                      FixedPos::FromInt(3100)};
    std::strcpy(div.m_taskLabel, "North Ridge");
    div.m_taskAreaSet = 1;
    div.m_divValue = 12;
    div.m_lastArtyFilterTime = 7200;
    ArtyPoint point;
    point.pose = FixedPose{FixedVec2::FromInts(1600, 1700), FixedVec2::FromInts(0, 1)};
    point.kind = 2;
    point.taken = 1;
    point.targets = 3;
    point.value = FixedPos::FromInt(40);
    div.m_artyPoints = {point};
    div.m_playLayout.leftTaken[0] = 1;
    div.m_playLayout.positions[0] = FixedVec2::FromInts(1550, 1600);
    div.m_playLayout.filled[0] = 1;
    div.m_playLayout.facing = FixedVec2::FromInts(0, 1);
    div.m_playLayout.aiByte = 2;
}

void FillCourier(CSoldCour& courier) {
    FillUnit(courier, 4, "Golden Courier");
    // The rider takes its id from the courier, so the courier has to be filled first.
    auto rider = std::make_unique<CSoldCour1>(courier.m_id);
    FillUnit(*rider, 4, "Golden Rider");
    rider->m_recipientId = 3;
    rider->m_senderId = 2;
    rider->m_riders = 1;
    rider->m_orderKind = 2;
    rider->m_title = "Advance";
    GameCommand command = FreshGameCommand();
    command.unitId = 3;
    command.code = CmdMoveTo;
    command.point = FixedVec2::FromInts(2000, 2500);
    std::strcpy(command.text, "Take the ridge");
    rider->CarryRecords(1, &command);
    courier.m_couriers.push_back(std::move(rider));
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened yields an empty
// string, so a lacking fixture shows up as a size mismatch in the test.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HqGoldenTest, TheRecordsOfADivisionAndACourierArePinned) {
    CUnitDiv division;
    FillDivision(division);
    CSoldCour courier;
    FillCourier(courier);
    TempDir dir;
    const std::string path = dir.path() + "/golden.sav";
    SaveArchive archive;
    // Has to be set before Open, so that the whole file is written under the held clock.
    archive.clock = HeldClock;
    CWReplacingFile file;
    ASSERT_TRUE(archive.Open(true, &file, path));
    // The order of these three calls is part of the pinned format: the division, its links, then
    // the courier.
    division.Serialize(archive);
    division.SerializeLinks(archive, 0);
    courier.Serialize(archive);
    // The file is read back only after a successful close, when its content is complete.
    ASSERT_TRUE(archive.Close());
    const std::string bytes = ReadAll(path);
    // The temporary stream closes at the end of this statement, so the read below sees the new
    // file, and a run that writes it compares the bytes with themselves.
    if (std::getenv("VUX_WRITE_GOLDEN"))
        std::ofstream(kGoldenPath, std::ios::binary) << bytes;
    const std::string golden = ReadAll(kGoldenPath);
    // Equal sizes are required first, since the loop indexes both strings up to the same length.
    ASSERT_EQ(bytes.size(), golden.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], golden[i]) << "first difference at byte " << i;
}

} // namespace
