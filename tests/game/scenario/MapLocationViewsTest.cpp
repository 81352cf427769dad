// The objective views of the screens (variables, lists, command-map icons
// and tips, hold status) and the AI's objective queries.
#include "game/battle/MapLocationViews.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/MapLocationQueries.h"
#include "game/battle/MapWidgetRect.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/scenario/MapLocationFixture.h"

#include <cfloat>
#include <climits>

namespace {

using namespace locationtest;

// Three locations with radius 100 at x 1000, 2000 and 3000 (z 500); the
// middle one a minor waypoint.
const std::string kThree =
    Row("A", "a", "Major", "Hold", "100,1000,500,100,200,25,10,4,20,0.5,0,5:00:00,0:05:00,S") +
    Row("B", "b", "Minor", "Waypoint", "2,2000,500,100,150,15,1,2,3,0.5,0,5:00:00,0:05:00,S") +
    Row("C", "c", "Major", "Hold", "0,3000,500,100,300,5,0,0,0,0.5,0,5:00:00,0:10:00,S");

// Adds two shortcuts to the location fixture. Both change state the views read, either the loaded
// locations or the global unit list, so a test calls Hold only after Load has filled the set.
class ViewsTest : public LocationTest {
protected:
    // Writes the holder fields directly, so no game step has to run to give a location a holder.
    // The hold time is left alone, and tests that need a partly served hold set it themselves.
    void Hold(int32_t index, int32_t army, int32_t commander, int32_t men = 300) {
        MapLocation& l = At(index);
        l.holderArmy = army;
        l.holderCommander = commander;
        l.holderMen = men;
    }
    // A unit of the army in the roster, made the current unit.
    void CurrentOfArmy(uint8_t army) {
        // The army is the first level of the unit's key. The id must also become the list's
        // current unit, because the objective list takes the viewer from there and not from an
        // argument.
        const int32_t id = AddCommander();
        TheUnitList.GetUnit(id)->m_key.levels[0] = army;
        TheUnitList.currentUnitId = id;
    }
};

// Slots 45 to 47 take the names and 48 to 50 the completed flags, one per location in file order.
// The inactive B keeps its place with an empty name and a 0, so C still lands in 47 and 50 instead
// of moving up.
TEST_F(ViewsTest, ObjectiveVariablesFollowFileOrder) {
    Load(kThree);
    At(1).active = false;
    At(2).completed = true;
    UpdateObjectiveVars(*set);
    EXPECT_EQ(store.GetTextByIndex(45), "A");
    EXPECT_EQ(store.GetTextByIndex(46), "");
    EXPECT_EQ(store.GetTextByIndex(47), "C");
    EXPECT_EQ(store.GetNumberByIndex(48, -1), 0);
    EXPECT_EQ(store.GetNumberByIndex(49, -1), 0);
    EXPECT_EQ(store.GetNumberByIndex(50, -1), 1);
}

// An index outside the set, here 3 of three locations or -1, returns false and leaves the priority
// as it was. A valid one writes the $vp variables and reports the priority, 1 for the minor B.
TEST_F(ViewsTest, BriefingVariablesOfOneLocation) {
    Load(kThree);
    int32_t priority = -1;
    EXPECT_FALSE(SetObjectiveVars(3, *set, priority));
    EXPECT_FALSE(SetObjectiveVars(-1, *set, priority));
    EXPECT_EQ(priority, -1);
    ASSERT_TRUE(SetObjectiveVars(1, *set, priority));
    EXPECT_EQ(priority, 1);
    std::string text;
    const struct {
        const char* name;
        const char* value;
    } expected[] = {{"$vpdone", "Active"},  {"$vpname", "B"},    {"$vpnummen", "150"},
                    {"$vpradyards", "100"}, {"$vpholdmin", "5"}, {"$vppoints", " 15"},
                    {"$vpbonmor", "2"},     {"$vpbonfat", "1"},  {"$vpbonammo", "3"}};
    for (const auto& e : expected)
        EXPECT_EQ(store.GetText(e.name, text), e.value) << e.name;
    // A held location shows a countdown instead of "Active". The hold time runs at 360 a second:
    // 21600 is 60 seconds served, which leaves 4 of A's 5 minutes.
    Hold(0, 1, 4);
    At(0).holdTime = 21600;
    SetObjectiveVars(0, *set, priority);
    EXPECT_EQ(store.GetText("$vpdone", text), "00:04:00 left till completion");
    At(0).completed = true;
    SetObjectiveVars(0, *set, priority);
    EXPECT_EQ(store.GetText("$vpdone", text), "Completed");
}

// Each list row is a done mark, name, points padded to two places, priority and men, split by
// backslashes. A is inactive as well as completed and still appears, so completion keeps a
// location listed.
TEST_F(ViewsTest, ObjectiveListShowsWhatTheCurrentUnitMaySee) {
    Load(kThree);
    At(0).completed = true;
    At(0).active = false;
    std::vector<std::string> list;
    FillObjectiveList(*set, list);
    // No current unit: everybody's objective and the player's (none equals
    // none) are listed, army 2's is not.
    EXPECT_EQ(list, (std::vector<std::string>{"X\\A\\25\\Major\\200", "\\C\\ 5\\Major\\300"}));
    CurrentOfArmy(2);
    list.clear();
    FillObjectiveList(*set, list);
    EXPECT_EQ(list, (std::vector<std::string>{"X\\A\\25\\Major\\200", "\\B\\15\\Minor\\150",
                                              "\\C\\ 5\\Major\\300"}));
    // A viewer of army 1 loses both B and C and is left with A alone.
    CurrentOfArmy(1);
    list.clear();
    FillObjectiveList(*set, list);
    EXPECT_EQ(list.size(), 1u);
}

// The list is emptied before filling, so "stale" disappears. The markup callback runs after the
// messages are in, which puts its "|" at the end, and a null callback is allowed. The flag picks
// received messages when true and sent ones when false.
TEST_F(ViewsTest, MessageListsAreHandedToTheMarkup) {
    Load(kThree);
    set->receivedMessages = {"new", "old"};
    set->sentMessages = {"sent"};
    std::vector<std::string> list{"stale"};
    FillLogMessageList(list, *set, true, [](std::vector<std::string>& l) { l.push_back("|"); });
    EXPECT_EQ(list, (std::vector<std::string>{"new", "old", "|"}));
    FillLogMessageList(list, *set, false, nullptr);
    EXPECT_EQ(list, (std::vector<std::string>{"sent"}));
}

// The frame is 7 plus 2 for a minor location, plus 1 once it is held, plus the second argument for
// army 2. The minor one held by army 2 gives 7 + 2 + 1 + 6 = 16.
TEST_F(ViewsTest, IconFramesFollowPriorityAndHolder) {
    Load(kThree);
    const struct {
        int32_t index, army, frame;
    } cases[] = {{0, 0, 7}, {1, 0, 9}, {0, 1, 8}, {1, 1, 10}, {0, 2, 8 + 6}, {1, 2, 10 + 6}};
    for (const auto& c : cases) {
        At(c.index).holderArmy = c.army;
        EXPECT_EQ(ObjectiveIconFrame(At(c.index), 6), c.frame) << c.index << "/" << c.army;
    }
}

// The axes swap on the way to the screen: z runs from left to right and x from top to bottom. With
// a map of 10000 and a widget 200 wide, z 5025 is 100.5 from the left edge, and 200.5 rounds up to
// 201. With icons, the rectangle is one frame centred on the point, otherwise it is the bare
// point.
TEST_F(ViewsTest, MapPositionsLandOnTheWidget) {
    GfxSprite icons;
    icons.frameWidth = 10;
    icons.frameHeight = 8;
    const SpriteRect widget{100, 50, 300, 250};
    const FixedPos extent = FixedPos::FromInt(MapSize);
    const struct {
        FixedVec2 at;
        const GfxSprite* icons;
        SpriteRect rect;
    } cases[] = {
        {{FixedPos{}, extent}, nullptr, {300, 50, 300, 50}},
        {{extent, FixedPos{}}, nullptr, {100, 250, 100, 250}},
        {{FixedPos::FromInt(2500), FixedPos::FromInt(5025)}, nullptr, {201, 100, 201, 100}},
        {{FixedPos::FromInt(5000), FixedPos::FromInt(5000)}, &icons, {195, 146, 205, 154}},
    };
    for (const auto& c : cases) {
        SpriteRect out;
        MapPosToWidgetRect(out, widget, c.at, c.icons);
        EXPECT_EQ(out.left, c.rect.left);
        EXPECT_EQ(out.top, c.rect.top);
        EXPECT_EQ(out.right, c.rect.right);
        EXPECT_EQ(out.bottom, c.rect.bottom);
    }
    // A map size of zero must not be divided by; the position falls back to the widget's top left
    // corner.
    MapSize = 0;
    SpriteRect out;
    MapPosToWidgetRect(out, widget, {extent, extent}, nullptr);
    EXPECT_EQ(out.left, 100);
    EXPECT_EQ(out.top, 50);
}

// The tip and the hovered rectangle are written when the mouse is over the icon of an open
// location. B's frame of 10 by 10 around (50, 200) starts at (45, 195), so the mouse at (52, 198)
// hits it.
TEST_F(ViewsTest, TipUnderTheMouseUsesTheCheckedFormat) {
    Load(kThree + Row("Off", "off", "Major", "Hold", "0,20000,500,1,1,1,1,1,1,1,0,5:00:00,0,S"));
    At(2).completed = true;
    GfxSprite icons;
    icons.frameWidth = 10;
    icons.frameHeight = 10;
    const SpriteRect widget{0, 0, 1000, 1000};
    std::string tip = "none";
    SpriteRect hovered{};
    // B at x 2000, z 500: widget point (50, 200).
    ObjectiveTipAt(&icons, tip, *set, 0.5f, widget, hovered, POINT{52, 198});
    EXPECT_EQ(tip, "B/Side 2/Waypoint/150/100/5/15.0/2/1/3");
    EXPECT_EQ(hovered.left, 45);
    EXPECT_EQ(hovered.top, 195);
    tip = "none";
    // This is exactly C's point, but C is completed, so the caller's text stays untouched.
    ObjectiveTipAt(&icons, tip, *set, 0.5f, widget, hovered, POINT{50, 300});
    EXPECT_EQ(tip, "none");
    EXPECT_EQ(ObjectiveTip(At(0)), "A/All/Hold/200/100/5/25.0/4/10/20");
}

// The format comes from a language tag that can be replaced, so its placeholders are checked
// against the argument types before use. A foreign placeholder, too few, a wrong order and one too
// many each give the plain name. Four failures still leave a single log line.
TEST_F(ViewsTest, ReplacedTipFormatsFallBackToTheName) {
    Load(kThree);
    const char* const formats[] = {"%s %n", "%s", "%d %s %s %d %d %d %f %d %d %d",
                                   "%s%s%s%d%d%d%f%d%d%d%s"};
    for (const char* format : formats) {
        MyGUI::LanguageManager::getInstance().addUserTag("IDS_OBJLINE", format);
        EXPECT_EQ(ObjectiveTip(At(1)), "B") << format;
    }
    EXPECT_EQ(logcount::CountIn(LogText(), "IDS_OBJLINE does not fit"), 1);
}

// The last number is the commander asked about. No held location gives false and an emptied text,
// so old status never lingers on the screen.
TEST_F(ViewsTest, HoldStatusNamesTheFirstHeldObjective) {
    Load(kThree);
    std::string text = "stale";
    EXPECT_FALSE(ObjectiveHoldStatus(text, *set, 7));
    EXPECT_EQ(text, "");
    // C is taken first here, yet A is reported: file order decides, not the order of holding. A
    // has served 3600 / 360 = 10 seconds, which leaves 4:50.
    Hold(2, 2, 7);
    Hold(0, 1, 7);
    At(0).holdTime = 3600;
    EXPECT_TRUE(ObjectiveHoldStatus(text, *set, 7));
    EXPECT_EQ(text, "A - 00:04:50");
    // 1000 units along x and 160 across from A: 1012.7 units, 63 yards.
    EXPECT_TRUE(
        ObjectiveHoldStatusRange(text, *set, 7, {FixedPos::FromInt(2000), FixedPos::FromInt(660)}));
    EXPECT_EQ(text, "A - 00:04:50 (63/100)");
    At(0).completed = true;
    EXPECT_TRUE(ObjectiveHoldStatus(text, *set, 7));
    EXPECT_EQ(text, "C - 00:10:00");
    EXPECT_FALSE(ObjectiveHoldStatusRange(text, *set, 8, {}));
    EXPECT_EQ(text, "");
}

// The slots count major locations only, so B takes none and C gets the second. The box is least x,
// least z, greatest x, greatest z with its edges included: C sits right on the far corner and is
// marked 1. Slots beyond the last major location keep their value, here the 5.
TEST_F(ViewsTest, MajorObjectivesAreMarkedInTheirSlots) {
    Load(kThree);
    const FixedPos box[4] = {FixedPos::FromInt(2500), FixedPos{}, FixedPos::FromInt(3000),
                             FixedPos::FromInt(500)};
    std::vector<int32_t> slots{-1, -1, 5};
    EXPECT_TRUE(MarkMajorObjectivesInArea(*set, box, slots));
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 5}));
    std::vector<int32_t> one{-1, 9};
    // Only A has a slot; C, inside the box, would need a second.
    EXPECT_FALSE(MarkMajorObjectivesInArea(*set, box, std::span<int32_t>(one.data(), 1)));
    EXPECT_EQ(one, (std::vector<int32_t>{0, 9}));
    // The first open major location is the first in file order that is active and not completed.
    // The minor B is passed over even when nothing else is left, and the result is then null.
    EXPECT_EQ(FirstOpenMajorObjective(*set), &At(0));
    At(0).completed = true;
    EXPECT_EQ(FirstOpenMajorObjective(*set), &At(2));
    At(2).active = false;
    EXPECT_EQ(FirstOpenMajorObjective(*set), nullptr);
}

TEST_F(ViewsTest, ObjectiveWorthOnSeededDraws) {
    Load(kThree);
    LoadAttributes();
    StartTrail();
    std::vector<int16_t> values{0, 0, 0, 100, 0, 0};
    Hold(0, 1, 3, 400);
    At(0).runnerUpArmy = 2;
    At(0).runnerUpMen = 100;
    // 550000 major bonus, 1000 for a hold with no daring, 300 minutes left
    // and 25 points; +4 men of the holder, -1 of the other army.
    const int64_t w = 551327;
    // The worth is scaled by a factor from a random draw. Seeding again before each call makes the
    // expected factor and the one inside ObjectiveValue come from the same draw; without it the
    // two sides would differ by chance.
    plat::srand(1);
    const FixedPos f = StateTables::RandomTableFactor(0, 1);
    plat::srand(1);
    EXPECT_EQ(ObjectiveValue(At(0), values, 1), w * f.raw / FixedPos::One);
    EXPECT_NE(Trail().find(",73,"), std::string::npos);
    // A waypoint pays for daring; without the holder terms for army 2 the
    // minor factor applies.
    values[5] = 700;
    plat::srand(1);
    const FixedPos minor = StateTables::RandomTableFactor(6, 0);
    plat::srand(1);
    EXPECT_EQ(ObjectiveValue(At(1), values, 2), (1000 + 300 + 15) * minor.raw / FixedPos::One);
    // 160 units off with 16 units a yard: 10 yards less.
    plat::srand(1);
    const int32_t near = ObjectiveValue(At(1), values, 2);
    plat::srand(1);
    EXPECT_EQ(ObjectiveValueAtDistance(2, values, At(1),
                                       {FixedPos::FromInt(2160), FixedPos::FromInt(500)}),
              near - 10);
}

TEST_F(ViewsTest, ZeroDivisorsAndHugeWorthsStayInRange) {
    Load(kThree);
    // Every attribute level gets the number 0, so terms that divide by it have to drop out. What
    // remains for A is 300 minutes left plus 25 points, the 325 below.
    Write("unitattributes.csv", "NEW,A0\n1,0,L\nNEW,A1\n1,0,L\nNEW,A2\n1,0,L\nNEW,A3\n1,0,L\n"
                                "NEW,A4\n1,0,L\nNEW,A5\n1,0,L\n");
    LoadUnitAttributes(*App.unitAttributes);
    const std::vector<int16_t> values{0, 0, 0, 0, 0, 50};
    plat::srand(1);
    const FixedPos f = StateTables::RandomTableFactor(0, 1);
    plat::srand(1);
    EXPECT_EQ(ObjectiveValue(At(0), values, 1), 325 * f.raw / FixedPos::One);
    // With no attribute values at all, reading past the end must be avoided and the worth still
    // comes out positive.
    EXPECT_EQ(ObjectiveValue(At(0), std::vector<int16_t>{}, 1) > 0, true);
    At(0).points = FLT_MAX;
    // The time left is now 2^32 - 1 units, more than a 32-bit subtraction can hold, and the points
    // exceed any integer. The worth must clamp to the limits of int32_t in both directions instead
    // of wrapping.
    At(0).end = INT32_MAX;
    CurrentGameTime = INT32_MIN;
    EXPECT_EQ(ObjectiveValue(At(0), values, 1), INT32_MAX);
    At(0).points = -FLT_MAX;
    EXPECT_EQ(ObjectiveValue(At(0), values, 1), INT32_MIN);
}

TEST_F(ViewsTest, AreaSumKeepsTheBestMajor) {
    Load(kThree + Row("D", "d", "Major", "Hold", "0,9000,500,1,1,1,1,1,1,1,0,5:00:00,0,S"));
    LoadAttributes();
    At(2).points = 1.0e6f;
    const std::vector<int16_t> values{0, 0, 0, 100, 0, 300};
    const FixedPos box[4] = {FixedPos{}, FixedPos{}, FixedPos::FromInt(5000),
                             FixedPos::FromInt(1000)};
    // The sum is compared with single calls, each using up a draw, so the loop must visit A, B and
    // C in file order from the same seed. D at x 9000 lies outside the box, which ends at 5000,
    // and adds nothing.
    plat::srand(1);
    int64_t expected = 0;
    for (int32_t i = 0; i < 3; ++i)
        expected += ObjectiveValue(At(i), values, 1);
    plat::srand(1);
    int32_t best = 0;
    MapLocation* bestLocation = nullptr;
    EXPECT_EQ(SumObjectiveValuesInArea(*set, box, values, 1, best, bestLocation), expected);
    EXPECT_EQ(bestLocation, &At(2));
    EXPECT_GT(best, 1000000);
    // With no active location the sum is 0 and the two outputs keep what the caller put in, so the
    // caller has to initialise them.
    for (int32_t i = 0; i < 4; ++i)
        At(i).active = false;
    best = 7;
    bestLocation = nullptr;
    EXPECT_EQ(SumObjectiveValuesInArea(*set, box, values, 1, best, bestLocation), 0);
    EXPECT_EQ(best, 7);
    EXPECT_EQ(bestLocation, nullptr);
}

} // namespace
