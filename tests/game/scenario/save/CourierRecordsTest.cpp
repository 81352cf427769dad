/*
 * Saves a courier unit together with its riders and loads it into a fresh unit of the same class.
 * AddRider gives the fixture's courier a rider with generated values, and a test may add commands
 * or a message before StoreCourier writes the whole unit. The tests compare the copy rider by
 * rider, check how many commands are written when the rider's count and its list disagree, and
 * damage counts at computed offsets to see the load fail.
 */
#include "game/app/shared/CommandVocabulary.h"
#include "tests/game/scenario/save/HqSaveFixture.h"

#include <cstring>

namespace unittest {
namespace {

class CourierRecordsTest : public HqSaveFixture {
protected:
    // The returned reference stays good when more riders are added: the list holds pointers, so
    // its growth moves those and not the riders. Tests rely on this by changing an earlier rider
    // after calling AddRider again.
    CSoldCour1& AddRider() {
        courier->m_couriers.push_back(
            CUnitBrig::NewCourier(*brigade, *courier, FixedPose{NextVec(), NextVec()}, false));
        CSoldCour1& rider = *courier->m_couriers.back();
        Fill(rider);
        rider.m_recipientId = Next(0, 20);
        rider.m_senderId = Next(0, 20);
        rider.m_courierStatus = Next(0, 65);
        rider.m_riders = Next(1, 4);
        rider.m_orderKind = Next(0, 3);
        return rider;
    }
    // Every field gets a value, drawn from the generator except for the code and the two texts, so
    // a field that is not saved is likely to show as a difference.
    GameCommand NextCommand() {
        GameCommand command = FreshGameCommand();
        command.unitId = Next(0, 20);
        command.code = CmdMoveTo;
        command.arg = Next(-9, 9);
        command.flags = static_cast<uint32_t>(Next(0, 1 << 20));
        command.point = NextVec();
        command.point2 = NextVec();
        command.amount = NextFixed();
        command.aux1 = Next(-9, 9);
        command.aux2 = Next(-9, 9);
        command.aux3 = Next(-9, 9);
        command.spare = Next(-9, 9);
        std::strcpy(command.text, "hold the ridge");
        std::strcpy(command.text2, "second");
        return command;
    }
    // The command is packed: each field is compared as a copy.
    static void ExpectSameCommand(const GameCommand& a, const GameCommand& b) {
        EXPECT_EQ(int32_t{a.unitId}, int32_t{b.unitId});
        EXPECT_EQ(int32_t{a.code}, int32_t{b.code});
        EXPECT_EQ(int32_t{a.arg}, int32_t{b.arg});
        EXPECT_EQ(uint32_t{a.flags}, uint32_t{b.flags});
        EXPECT_TRUE(FixedVec2(a.point) == FixedVec2(b.point));
        EXPECT_TRUE(FixedVec2(a.point2) == FixedVec2(b.point2));
        EXPECT_EQ(FixedPos(a.amount).raw, FixedPos(b.amount).raw);
        EXPECT_EQ(int32_t{a.aux1}, int32_t{b.aux1});
        EXPECT_EQ(int32_t{a.aux2}, int32_t{b.aux2});
        EXPECT_EQ(int32_t{a.aux3}, int32_t{b.aux3});
        EXPECT_EQ(int32_t{a.spare}, int32_t{b.spare});
        EXPECT_STREQ(a.text, b.text);
        EXPECT_STREQ(a.text2, b.text2);
    }
    std::string StoreCourier() {
        return Store([&](SaveArchive& a) { courier->Serialize(a); });
    }
    bool LoadCourier(const std::string& bytes, CSoldCour& into) {
        return Load(bytes, [&](SaveArchive& a) { into.Serialize(a); });
    }
};

TEST_F(CourierRecordsTest, APartyOfThreeRidersRoundTripsWithTheirCommands) {
    // The three riders cover the cases of two commands, a written message, and neither of them.
    Fill(*courier);
    CSoldCour1& orders = AddRider();
    const GameCommand commands[] = {NextCommand(), NextCommand()};
    orders.CarryRecords(2, commands);
    orders.m_title = "Orders from the brigade";
    CSoldCour1& text = AddRider();
    std::strcpy(text.m_messageText, "The enemy is in sight");
    text.m_title = "Report";
    AddRider();
    const std::string bytes = StoreCourier();
    auto copy = Fresh(*courier);
    ASSERT_TRUE(LoadCourier(bytes, *copy));
    ExpectSameUnit(*courier, *copy);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(copy->m_couriers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CSoldCour1& a = *courier->m_couriers[i];
        const CSoldCour1& b = *copy->m_couriers[i];
        ExpectSameUnit(a, b);
        EXPECT_STREQ(a.m_messageText, b.m_messageText);
        EXPECT_EQ(a.m_recipientId, b.m_recipientId);
        EXPECT_EQ(a.m_senderId, b.m_senderId);
        EXPECT_EQ(a.m_courierStatus, b.m_courierStatus);
        EXPECT_EQ(a.m_orderCount, b.m_orderCount);
        EXPECT_EQ(a.m_riders, b.m_riders);
        EXPECT_EQ(a.m_orderKind, b.m_orderKind);
        EXPECT_EQ(a.m_title, b.m_title);
        ASSERT_EQ(a.m_orders.size(), b.m_orders.size());
        for (size_t n = 0; n < a.m_orders.size(); ++n)
            ExpectSameCommand(a.m_orders[n], b.m_orders[n]);
    }
    EXPECT_EQ(copy->m_couriers[0]->m_orders.size(), 2u);
    EXPECT_TRUE(copy->m_couriers[2]->m_orders.empty());
    // A carried-over courier unit keeps no riders.
    archive.carryOver = true;
    auto carried = Fresh(*courier);
    ASSERT_TRUE(LoadCourier(bytes, *carried));
    // The flag sits in the fixture's shared archive and would otherwise stay set for later use.
    archive.carryOver = false;
    EXPECT_TRUE(carried->m_couriers.empty());
}

TEST_F(CourierRecordsTest, OnlyTheCommandsARiderHoldsAreStored) {
    CSoldCour1& rider = AddRider();
    const GameCommand commands[] = {NextCommand(), NextCommand()};
    rider.CarryRecords(2, commands);
    // The count claims five commands while the list holds two. The smaller number is written, so
    // the copy has a count of 2.
    rider.m_orderCount = 5;
    auto copy = Fresh(*courier);
    ASSERT_TRUE(LoadCourier(StoreCourier(), *copy));
    ASSERT_EQ(copy->m_couriers.size(), 1u);
    EXPECT_EQ(copy->m_couriers[0]->m_orderCount, 2);
    EXPECT_EQ(copy->m_couriers[0]->m_orders.size(), 2u);
    // A count the AI cleared stores no commands.
    rider.m_orderCount = 0;
    ASSERT_TRUE(LoadCourier(StoreCourier(), *copy));
    // The copy already held a rider with two commands. An empty list at index 0 therefore also
    // shows that a second load replaces the riders instead of adding to them.
    EXPECT_TRUE(copy->m_couriers[0]->m_orders.empty());
}

TEST_F(CourierRecordsTest, BadCountsFailWithoutCrashing) {
    CSoldCour1& rider = AddRider();
    const GameCommand commands[] = {NextCommand()};
    rider.CarryRecords(1, commands);
    rider.m_title = "T";
    AddRider();
    const std::string bytes = StoreCourier();
    // The qualified call writes just the base unit record, so its size is the offset of the rider
    // count that follows it.
    const size_t unitPart = Store([&](SaveArchive& a) { courier->CUnit::Serialize(a); }).size();
    const size_t riderPart =
        Store([&](SaveArchive& a) { rider.CUnit::Serialize(a); }).size() + kCourierTextSize;
    // The command count follows the message text and three ints.
    const size_t commandCount = unitPart + 4 + riderPart + 12;
    // Confirms the computed offset before anything is patched: the first rider holds one command,
    // stored lowest byte first. Should the layout change, the test stops here and does not damage
    // some other field.
    ASSERT_EQ(bytes.substr(commandCount, 4), std::string("\x01\0\0\0", 4));
    // The rider count becomes 3 where two riders are stored, then -1. The command count becomes
    // 257 where one command is stored, then -2.
    const struct {
        size_t offset;
        std::string value;
    } damage[] = {{unitPart, std::string("\x03\0\0\0", 4)},
                  {unitPart, std::string("\xff\xff\xff\xff", 4)},
                  {commandCount, std::string("\x01\x01\0\0", 4)},
                  {commandCount, std::string("\xfe\xff\xff\xff", 4)}};
    for (const auto& d : damage) {
        std::string bad = bytes;
        bad.replace(d.offset, 4, d.value);
        auto copy = Fresh(*courier);
        EXPECT_FALSE(LoadCourier(bad, *copy)) << d.offset;
    }
    // The first cut keeps the base record whole and ends just before the rider count. Later cuts
    // move on by 11 bytes, a step that does not line up with four-byte fields, so they land at
    // varying places within them.
    for (size_t length = unitPart; length < bytes.size(); length += 11) {
        auto copy = Fresh(*courier);
        EXPECT_FALSE(LoadCourier(bytes.substr(0, length), *copy)) << length;
    }
}

} // namespace
} // namespace unittest
