/*
 * Parses order texts such as movespec:north:100 against a three-unit roster and checks the code,
 * flags, unit id and points written to the command record. The fixture fixes the yard scale and
 * gives the units poses and extents whose numbers differ, so an expected point shows which pose
 * and which extent value went into it. Most cases go through ParseCommand; a few call
 * ParseLocationPhrase directly, to pass an issuer, code or unit id that the helper doesn't offer.
 * The last test checks the box containment function alone.
 */
#include "game/app/shared/LocationPhrase.h"
#include "game/app/shared/CommandParser.h"
#include "tests/game/app/commands/FakeRoster.h"

#include <gtest/gtest.h>

namespace {

// These ids hold only because the fixture adds issuer, receiver and reference in this order;
// FakeRoster numbers units from 0 as they are added.
constexpr int32_t kIssuer = 0;
constexpr int32_t kReceiver = 1;
constexpr int32_t kReference = 2;

FixedPos Whole(int32_t n) {
    return FixedPos::FromInt(n);
}

FixedVec2 At(int32_t x, int32_t y) {
    return FixedVec2::FromInts(x, y);
}

// UnitsPerYard is a global, so the constructor saves it before setting 16 and the destructor puts
// it back for later tests.
class LocationPhrases : public ::testing::Test {
protected:
    LocationPhrases() : savedYards(UnitsPerYard) {
        UnitsPerYard = Whole(16);
        services.roster = &roster;
        FakeUnit& issuer = roster.Add();
        issuer.ownDestination = {At(100, 200), At(1, 0)};
        FakeUnit& receiver = roster.Add();
        // The receiver's two poses differ in place and facing. Compass moves start from
        // destination (1000, 500), forward and backward from ownDestination (40, 60).
        receiver.destination = {At(1000, 500), At(0, 1)};
        receiver.ownDestination = {At(40, 60), At(0, -1)};
        // Four different values, so each sum in the placement test shows which one was used.
        receiver.extent = {Whole(5), Whole(10), Whole(7), Whole(12)};
        FakeUnit& reference = roster.Add("SMITH");
        reference.ownDestination = {At(0, 0), At(0, 1)};
        reference.extent = {Whole(20), Whole(30), Whole(25), Whole(35)};
    }
    ~LocationPhrases() override { UnitsPerYard = savedYards; }

    // A movespec or wheelspec order from the issuer to the receiver.
    bool Order(const std::string& text, GameCommand& command) {
        command = FreshGameCommand();
        return ParseCommand(command, text, kIssuer, kReceiver);
    }

    // Members are destroyed in reverse order, so the services are uninstalled while the roster
    // they point to still exists.
    FixedPos savedYards;
    FakeRoster roster;
    FakeServices services;
};

TEST_F(LocationPhrases, CompassDistanceForMovesAndDirectionOtherwise) {
    GameCommand command;
    ASSERT_TRUE(Order("movespec:north:100", command));
    EXPECT_EQ(+command.code, 41);
    EXPECT_EQ(+command.unitId, kReceiver);
    EXPECT_EQ(+command.flags, CommandFlagDirection);
    // North is -x, and 100 yards at 16 units each make 1600, so x becomes 1000 - 1600 = -600 while
    // y stays 500.
    EXPECT_EQ(PointOf(command), At(1000 - 1600, 500));

    ASSERT_TRUE(Order("wheelspec:north", command));
    EXPECT_EQ(+command.code, 175);
    EXPECT_EQ(+command.flags, 0u);
    // Without a distance the point holds a bare direction, not a place on the map.
    EXPECT_EQ(PointOf(command), At(-1, 0));

    // South is +x and east is +y, so both parts are positive and equal. The trailing 7 doesn't
    // scale them.
    ASSERT_TRUE(Order("wheeldest:southeast:7", command));
    EXPECT_EQ(+command.flags, CommandFlagWheelDest);
    EXPECT_EQ(PointOf(command),
              (FixedVec2{FixedPos::FromRaw(189783867), FixedPos::FromRaw(189783867)}));

    EXPECT_FALSE(Order("movespec:north:0", command));
    // Direction words match in lower case only, and a failed parse leaves the code at -1.
    EXPECT_FALSE(Order("wheelspec:North", command));
    EXPECT_EQ(+command.code, -1);
    EXPECT_FALSE(Order("movespec:North:100", command));
    EXPECT_EQ(services.debugLines.back(), "ERROR: Command not found - movespec:North:100");

    command = FreshGameCommand();
    // Unit 9 isn't in the roster, so the phrase fails, yet the id has already been written to the
    // record.
    EXPECT_FALSE(ParseLocationPhrase(kIssuer, 41, "north:100", command, 9));
    EXPECT_EQ(+command.unitId, 9);
}

TEST_F(LocationPhrases, PlacesBesideTheIssuerOrANamedUnit) {
    GameCommand command;
    ASSERT_TRUE(Order("movespec:myfrontcenter", command));
    EXPECT_EQ(+command.code, 42);
    // The issuer stands at x 100 and faces +x. The receiver goes 48 units ahead plus 12, the
    // fourth value of its own extent.
    EXPECT_EQ(PointOf(command), At(100 + 48 + 12, 200));
    EXPECT_EQ(Point2Of(command), At(1, 0));

    // The reference faces +y, so its left is -x.
    const FixedVec2 leftOfReference = At(-(20 + 7), 0);
    // The reference can be given by id or by name in either case. The offset adds the reference's
    // first extent value, 20, to the receiver's third, 7: the two flanks that meet.
    ASSERT_TRUE(Order("movespec:leftflankof:2", command));
    EXPECT_EQ(PointOf(command), leftOfReference);
    EXPECT_EQ(Point2Of(command), At(0, 1));
    ASSERT_TRUE(Order("movespec:leftflankof:smith", command));
    EXPECT_EQ(PointOf(command), leftOfReference);
    // The quoted phrase parses like a bare one. Right of a unit facing +y is +x and behind it is
    // -y, giving 48 + 5 and -(48 + 10) from the receiver's first two extent values.
    ASSERT_TRUE(Order("movespec:\"rearrightof\":smith", command));
    EXPECT_EQ(PointOf(command), At(48 + 5, -(48 + 10)));

    // In turn: an id outside the roster, an unknown name, an empty name, an unknown "my" place and
    // an unknown word.
    for (const char* text : {"movespec:leftflankof:99", "movespec:leftflankof:jones",
                             "movespec:leftflankof:", "movespec:myfoo", "movespec:sideways:3"})
        EXPECT_FALSE(Order(text, command)) << text;

    command = FreshGameCommand();
    // A place beside the issuer needs an issuer in the roster, and code 175 doesn't accept such a
    // phrase even with one.
    EXPECT_FALSE(ParseLocationPhrase(-1, 41, "myfrontcenter", command, kReceiver));
    EXPECT_FALSE(ParseLocationPhrase(kIssuer, 175, "myfrontcenter", command, kReceiver));
}

TEST_F(LocationPhrases, MapPointsObjectivesAndDistancesAhead) {
    GameCommand command;
    ASSERT_TRUE(Order("movespec:loc:120-340", command));
    EXPECT_EQ(+command.code, 41);
    // Map coordinates are taken as they are, without the yard scale.
    EXPECT_EQ(PointOf(command), At(120, 340));
    ASSERT_TRUE(Order("movespec:addpath:120-340", command));
    EXPECT_EQ(+command.code, 63);
    EXPECT_EQ(PointOf(command), At(120, 340));

    // The number is an index into the objectives, so 0 fails while the list is empty and 1 fails
    // when it holds one.
    EXPECT_FALSE(Order("movespec:maploc:0", command));
    services.objectives = {At(7, 8)};
    ASSERT_TRUE(Order("movespec:maploc:0", command));
    EXPECT_EQ(PointOf(command), At(7, 8));
    EXPECT_FALSE(Order("movespec:maploc:1", command));

    ASSERT_TRUE(Order("movespec:forward:10", command));
    // The receiver's own destination faces -y, so 10 yards ahead is 60 - 160 = -100 and 10 yards
    // back is 60 + 160 = 220.
    EXPECT_EQ(PointOf(command), At(40, 60 - 160));
    ASSERT_TRUE(Order("movespec:backward:10", command));
    EXPECT_EQ(PointOf(command), At(40, 60 + 160));
    EXPECT_FALSE(Order("movespec:forward:0", command));
    EXPECT_FALSE(Order("movespec:loc", command));
}

TEST_F(LocationPhrases, ScoutingPhrasesNeverFailTheParse) {
    GameCommand command = FreshGameCommand();
    ASSERT_TRUE(ParseCommand(command, "scout:west", kIssuer, kReceiver));
    EXPECT_EQ(+command.code, 58);
    EXPECT_EQ(PointOf(command), At(0, -1));
    command = FreshGameCommand();
    // An unknown place still parses: the order keeps its code and its unit.
    ASSERT_TRUE(ParseCommand(command, "raid:nowhere", kIssuer, kReceiver));
    EXPECT_EQ(+command.code, 61);
    EXPECT_EQ(+command.unitId, kReceiver);
}

TEST(FixedBox, EdgesAreInside) {
    // The box is given as least x, least y, greatest x, greatest y.
    const FixedPos box[4] = {Whole(0), Whole(0), Whole(10), Whole(5)};
    EXPECT_TRUE(FixedBoxContains(box, At(10, 5)));
    EXPECT_TRUE(FixedBoxContains(box, At(0, 0)));
    EXPECT_FALSE(FixedBoxContains(box, At(11, 3)));
    EXPECT_FALSE(FixedBoxContains(box, At(3, -1)));
}

} // namespace
