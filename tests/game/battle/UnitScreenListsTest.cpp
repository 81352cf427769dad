// The screens' unit lists and officer trees over a fixture order of battle
// (side down to regiments, artillery, a wagon, a courier, cavalry, a detached
// and a routed regiment, an enemy): the fourteen list variables pinned in a
// golden file, the item styles, the multiplayer names, what the walks leave
// out, and chains that loop. Set VUX_WRITE_GOLDEN to rewrite the file.
#include "game/battle/SbcCampaign.h"
#include "tests/game/battle/ScreensFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace unittest;

// The directory comes from the build as a string macro, joined to the rest at compile time.
const char* const kGoldenPath = VUX_FIXTURES_DIR "/screens/unit_lists.txt";

// The golden file holds its blocks in this order, so adding or moving a token changes the file.
const char* const kTokens[] = {"&listcas",     "&listtarg",  "&listsubs",     "&listallsubs",
                               "&listoffsubs", "&listpeers", "&listallpeers", "&listpeersub",
                               "&listdetach",  "&liststats", "&listsbcoff",   "&treesbcseloff",
                               "&treeseloff",  "&treealloob"};

// Fills the screens' list variables by token and compares keys, which are unit ids, and texts.
// SetUp brings the fixture's order of battle into the states the lists must tell apart: detached,
// routed, hidden, and units with casualties and sightings between them. The roster, the running
// campaign and the player's key are globals which tests change on top of that.
class UnitScreenListsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        float points = 1.0f;
        for (CUnit* unit : TheUnitList.roster) {
            unit->m_name = unit->m_idName;
            unit->m_name2 = unit->m_idName + "2";
            // Steps of a quarter give each unit its own points, so a text that took another unit's
            // value shows in the golden file.
            unit->m_points = points;
            points += 0.25f;
        }
        CUnitBrig::DetachUnit(*Hq("B1"), Named("B1R3"), false);
        Named("B1R3")->m_unitFlags |= kUnitDetached;
        // The regiment leaves the list of subordinates before it joins the routed ones, so it
        // stands under B2 in one list only.
        CUnitBrig::RemoveSub(*Hq("B2"), Named("B2R2"), true);
        CUnitBrig::AddRouted(*Hq("B2"), Named("B2R2"));
        CUnitBrig::AddHidden(*Hq("B2"), Named("HORSE"));
        CUnit& enemy = *Named("E1");
        CUnit& regiment = *Named("B1R1");
        // Each unit's map is keyed by the other unit's id. The casualty list of B1R1 puts E1's
        // entry for it first, 12, and its own entry for E1 second, 30.
        enemy.m_attackers[regiment.m_id].kills = 12;
        regiment.m_attackers[enemy.m_id].kills = 30;
        Named("B1R2")->m_attackers[enemy.m_id].kills = 4;
        regiment.m_enemiesSeen.Add(enemy.m_id, FixedPos::FromInt(100));
        TheUnitList.currentUnitId = Named("B1")->m_id;
    }
    void TearDown() override {
        // Tests point this at a campaign on their own stack, which is gone by now.
        RunningSbcCampaign = nullptr;
        ScreensFixture::TearDown();
    }

    // A null unit stands for the id -1. The token must be known, and keys and texts must run in
    // parallel, since callers index both with one counter.
    static ScreenList Fill(const char* token, const char* unit) {
        ScreenList out;
        EXPECT_TRUE(FillUnitListVariable(TheUnitList, token, unit ? Named(unit)->m_id : -1, out));
        EXPECT_EQ(out.keys.size(), out.texts.size());
        return out;
    }
    // The listed units by id name, for lists whose texts are checked
    // elsewhere.
    static std::vector<std::string> Units(const ScreenList& list) {
        std::vector<std::string> names;
        for (const std::string& key : list.keys)
            names.push_back(TheUnitList.GetUnit(std::stoi(key))->m_idName);
        return names;
    }
    // One block of the golden file: a heading with token and unit, then an indented line with the
    // key and text of each item.
    static std::string Dump(const char* token, const char* unit) {
        const ScreenList list = Fill(token, unit);
        std::string text = std::string(token) + " " + (unit ? unit : "-1") + "\n";
        for (size_t i = 0; i < list.keys.size(); ++i)
            text += "  " + list.keys[i] + " " + list.texts[i] + "\n";
        return text;
    }
};

TEST_F(UnitScreenListsTest, TheFourteenListsArePinned) {
    SbcCampaign campaign;
    campaign.armies.resize(3);
    campaign.armies[0].unitIndex = Named("ARMY")->m_id;
    campaign.armies[1].unitIndex = Named("E1")->m_id;
    // 999 names no unit, so the campaign lists are also pinned with an army that cannot be found.
    campaign.armies[2].unitIndex = 999;
    RunningSbcCampaign = &campaign;
    std::string text;
    for (const char* token : kTokens) {
        // The cast gives the braced list a single element type; a bare nullptr beside the string
        // literals would not compile.
        for (const char* unit : {static_cast<const char*>(nullptr), "DIV", "B2", "B1R1", "E1"})
            text += Dump(token, unit);
    }
    // Writing comes before reading, so a run that rewrites the file compares the text with itself
    // and passes. The temporary stream closes at the end of the statement, which puts the text on
    // disk before it is opened again. Binary mode keeps the line ends the same on every platform.
    if (std::getenv("VUX_WRITE_GOLDEN"))
        std::ofstream(kGoldenPath, std::ios::binary) << text;
    std::ifstream in(kGoldenPath, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str());
    ScreenList none;
    EXPECT_FALSE(FillUnitListVariable(TheUnitList, "&listnothing", -1, none));
}

TEST_F(UnitScreenListsTest, ItemStylesLayTheirColumns) {
    CUnit& regiment = *Named("B1R1");
    // 2.25 is exact in binary and lies halfway between two results; the texts below expect 2.2.
    regiment.m_points = 2.25f;
    const std::string status = regiment.StatusTextId();
    struct Case {
        const char* unit;
        int32_t style;
        std::string text;
    };
    // In style 10 the dashes grow with the level: one for SIDE, two for ARMY, four for DIV and
    // five for B1, but B1R1 also gets five. Style 11 sets the regiment one deeper than its
    // brigade, with six, and drops the digit for the brigade. The digit in front differs by kind:
    // 1 for B1, 2 for HORSE, 3 for GUNS.
    const Case cases[] = {
        {"B1R1", 1, "B1R1\\2.2"},
        {"B1R1", 3, "B1R1"},
        {"B1R1", 12, "B1R1\\2.2\\#{" + status + "}"},
        {"SIDE", 10, "-SIDE"},
        {"ARMY", 10, "--ARMY"},
        {"DIV", 10, "----DIV"},
        {"B1", 10, "1-----B1"},
        {"GUNS", 10, "3-----GUNS"},
        {"HORSE", 10, "2-----HORSE"},
        {"B1R1", 10, "1-----B1R1"},
        {"B1", 11, "-----B1"},
        {"B1R1", 11, "1------B1R1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitListItemText(*Named(c.unit), c.style), c.text) << c.unit << " " << c.style;
    const std::string unitText = UnitListItemText(regiment, 0);
    EXPECT_EQ(unitText.substr(0, 13), "B1R1\\2.2\\500\\") << unitText;
    // Six separators make seven columns.
    EXPECT_EQ(std::count(unitText.begin(), unitText.end(), '\\'), 6);
    // A style outside the known ones still gives a full text; the second column, B22, is the
    // second name that SetUp built from the id.
    EXPECT_EQ(UnitListItemText(*Named("B2"), 99).substr(0, 13), "B2\\B22\\3.2\\35");
}

TEST_F(UnitScreenListsTest, APlayersNameFollowsTheUnitInItemTexts) {
    MpSession = &session;
    session.players = {{"Alice", 100, Named("B1")->m_key}, {"Bob", 100, Named("E1")->m_key}};
    EXPECT_EQ(UnitListItemText(*Named("B1"), 3), "B1 (Alice)");
    EXPECT_EQ(UnitListItemText(*Named("B1"), 10), "1-----B1 (Alice)");
    EXPECT_EQ(UnitListItemText(*Named("B2"), 3), "B2");
    App.playerKey = Named("DIV")->m_key;
    // B1 appears twice, first as Alice's unit and then as a peer of B2, so the two parts are not
    // checked against each other. Bob's E1 is missing because it belongs to the other side.
    EXPECT_EQ(Units(Fill("&listpeersub", "B2")),
              (std::vector<std::string>{"B1", "DIV", "B1", "CAVHQ", "ARTY", "B2R1"}))
        << "players' officers of the own side first; the own officer is not among them";
    session.players.push_back({"Cid", 100, {{9, 9, 9, 9, 9, 9}, 0}});
    EXPECT_EQ(Units(Fill("&listpeersub", "B2")).size(), 6u) << "a key naming no unit is skipped";
}

TEST_F(UnitScreenListsTest, WalksLeaveOutRemovedAndOutOfPlayUnits) {
    Named("B1R1")->m_outOfPlay = true;
    Named("B1R2")->m_unitFlags |= kUnitPlaceholder;
    // With its two other regiments left out, B1 has nothing to offer: B1R3 is already detached and
    // does not appear.
    EXPECT_TRUE(Fill("&listdetach", "B1").keys.empty());
    EXPECT_EQ(Units(Fill("&listdetach", "B2")), std::vector<std::string>{"B2R1"});
    EXPECT_EQ(Units(Fill("&treealloob", nullptr)).size(), 8u);
    // Taking B2 out of play costs the tree exactly one entry.
    Named("B2")->m_outOfPlay = true;
    EXPECT_EQ(Units(Fill("&treealloob", nullptr)).size(), 7u);
    EXPECT_EQ(Units(Fill("&listsubs", "DIV")),
              (std::vector<std::string>{"B1", "B2", "CAVHQ", "ARTY"}))
        << "the subordinate list shows its lists as they are";
}

TEST_F(UnitScreenListsTest, OfficerTreeModes) {
    SbcCampaign campaign;
    campaign.armies.resize(2);
    campaign.armies[0].unitIndex = Named("E1")->m_id;
    campaign.armies[1].unitIndex = Named("CORPS")->m_id;
    RunningSbcCampaign = &campaign;
    const ScreenList mode0 = Fill("&listsbcoff", nullptr);
    EXPECT_EQ(mode0.texts, std::vector<std::string>{"CORPS"}) << "the player's side only";
    // An empty key means no player side, and then both armies are listed in the order of the
    // campaign.
    App.playerKey = OobKey{};
    EXPECT_EQ(Fill("&listsbcoff", nullptr).texts, (std::vector<std::string>{"E1", "CORPS"}));
    App.playerKey = Named("DIV")->m_key;
    // B2R2 is routed and HORSE hidden, so B2R1 is all that stands below B2.
    EXPECT_EQ(Fill("&treesbcseloff", "B2").texts,
              (std::vector<std::string>{"1-----B2", "1-----B2R1"}));
    EXPECT_EQ(Units(Fill("&treeseloff", "E1")).front(), "SIDE")
        << "from an enemy: the player's own unit's chain";
    EXPECT_EQ(Fill("&treeseloff", "E1").texts, Fill("&treeseloff", "B1R1").texts);
    App.playerKey = OobKey{};
    EXPECT_EQ(Fill("&treeseloff", "E1").texts, std::vector<std::string>{"1------E1"})
        << "no player side: the enemy's own chain";
}

TEST_F(UnitScreenListsTest, LoopingChainsAreListedOnceAndEnd) {
    CUnitBrig& div = *Hq("DIV");
    // Puts DIV below its own subordinate, so a walk down would go round for ever, and lists B1R1 a
    // second time under the same brigade.
    Hq("B1")->m_subordinates.push_back(&div);
    Hq("B1")->m_subordinates.push_back(Named("B1R1"));
    const std::vector<std::string> tree = Units(Fill("&treesbcseloff", "DIV"));
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "DIV"), 1);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "B1R1"), 1);
    EXPECT_EQ(Units(Fill("&listsubs", "B1")),
              (std::vector<std::string>{"B1R1", "B1R2", "DIV", "B1R3"}));
    // Now the way up is a ring as well: DIV leads to B1 and B1 back to DIV, with no top to reach.
    div.m_superior = Named("B1");
    EXPECT_FALSE(Fill("&treeseloff", "B1R1").keys.empty()) << "the climb ends";
}

TEST_F(UnitScreenListsTest, CasualtiesAndTargetsOfTheUnit) {
    EXPECT_EQ(Fill("&listcas", "B1R1").texts, std::vector<std::string>{"E1\\12\\30"});
    EXPECT_EQ(Fill("&listcas", "E1").texts,
              (std::vector<std::string>{"B1R1\\30\\12", "B1R2\\4\\0"}));
    Named("B1R1")->m_attackers[9999].kills = 5;
    // Zero on both sides does not remove the line; the entry in the map is enough to list E1.
    Named("B1R1")->m_attackers[Named("E1")->m_id].kills = 0;
    Named("E1")->m_attackers.clear();
    EXPECT_EQ(Fill("&listcas", "B1R1").texts, std::vector<std::string>{"E1\\0\\0"})
        << "ids naming no unit are skipped";
    EXPECT_EQ(Fill("&listtarg", "B1R1").texts, std::vector<std::string>{"E1"});
    ScreenList none;
    // An id off the roster must leave the list empty in each of the three fillers, which are
    // called directly here and not through a token.
    TheUnitList.FillCasualtyList(9999, none);
    TheUnitList.FillTargetList(9999, none);
    TheUnitList.FillOfficerTree(1, 9999, none);
    EXPECT_TRUE(none.keys.empty());
}

} // namespace
