// The battle command executor over the command fixture: when the player's
// orders go by courier, the battle-wide commands and their preconditions,
// records from peers, and order texts sent by courier.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/MpCourierMessages.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/battle/PeerCommands.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/map/BattleMap.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/Couriers.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitTypes.h"
#include "tests/game/battle/CommandFixture.h"
#include "tests/support/LogCount.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace unittest {
namespace {

// Puts commands through TheUnitList and App.commandQueue and checks what each one changes, sends,
// queues or logs. SetUp replaces the courier calls, the multiplayer sink and the courier dispatch
// with lambdas that record into sent, lockstep and dispatched. An order that goes to a
// headquarters' recipient may land in sent or as a record in the queue, so tests look in both and
// empty both between cases; RunCommandQueue(false, false, 0) leaves the queue empty. Much of the
// state is global, so TearDown has to undo what a test changed. The constant is the weather's
// index in the variable store.
constexpr int kVarWeather = 8;

// A multiplayer game as the battle sees it: the session exists and its
// players hold their keys.
struct SessionGui : GuiServices {
    // Follows the global pointer, so a test enters multiplayer by calling StartSession and is out
    // of it again once TearDown clears MpSession.
    bool InMultiplayerSession() override { return MpSession != nullptr; }
};
struct SessionFrame : QuietLoading {
    bool SessionPlayerHolds(const OobKey& key) override {
        // Without a session the loop runs over an empty temporary list, so no key is held. With
        // one, the conditional yields a copy of the players, which the range-for keeps alive until
        // the loop ends.
        for (const MpPlayer& player : MpSession ? MpSession->players : std::vector<MpPlayer>{})
            if (OobKey::Equals(player.key, key))
                return true;
        return false;
    }
};

class CommandExecutorTest : public CommandFixture {
protected:
    // The base class comes first because it builds the battle. The lambdas installed after it
    // capture this fixture, so they may not outlive it.
    void SetUp() override {
        CommandFixture::SetUp();
        InstallFrameServices(&frame);
        InstallGuiServices(&gui);
        // Keeps one entry per record, not per courier, and names the headquarters as the sender;
        // the first unit passed in is ignored. SentFrom relies on that id.
        BrigadeServices.sendCourierData = [this](CUnit&, CUnitBrig& hq, CUnit& to, int count,
                                                 const GameCommand* records) {
            for (int i = 0; i < count; ++i)
                sent.push_back({hq.m_id, to.m_id, records[i]});
        };
        // Records the same way as the data call and also keeps the time, which the order text test
        // compares with the value it passed in. The message text is not kept.
        BrigadeServices.sendCourierOrders = [this](CUnitBrig& hq, CUnit& to, const std::string&,
                                                   int32_t time, CUnit&,
                                                   const std::vector<GameCommand>& records) {
            courierTime = time;
            for (const GameCommand& record : records)
                sent.push_back({hq.m_id, to.m_id, record});
        };
        // Only the code is kept, in order of arrival, which is enough to tell which orders were
        // shared with the other peers.
        InstallMpCommandSink(
            [this](MultiplayerSession&, const GameCommand& c) { lockstep.push_back(c.code); });
        InstallMpCourierDispatch(
            [this](int32_t index, int32_t player) { dispatched.emplace_back(index, player); });
    }
    // MpSession points at a member of this fixture and the installed lambdas capture it, so both
    // are taken out before the object goes. The queue is emptied before the base class takes the
    // battle down, so no record is left for the next test.
    void TearDown() override {
        MpSession = nullptr;
        DebugAlphaOmega = 0;
        InstallMpCommandSink({});
        InstallMpCourierDispatch({});
        InstallGuiServices(nullptr);
        ResetBrigadeServices();
        App.commandQueue.RunCommandQueue(false, false, 0);
        CommandFixture::TearDown();
    }

    // The player commands from the headquarters; the current unit is `unit`.
    static void PlayAs(CUnit& hq, CUnit& unit) {
        // The key and the unit pointer must name the same headquarters. The current unit is held
        // by id instead, which is why tests can take it away by setting -1.
        App.playerKey = hq.m_key;
        TheUnitList.playerUnit = &hq;
        TheUnitList.currentUnitId = unit.m_id;
    }
    // Stands the unit `yards` north of the other.
    static void StandOff(CUnit& unit, const CUnit& from, int yards) {
        // Only y differs from the other unit, so the distance is exactly the yards given. The
        // destination moves along with the first man, since a unit whose destination lies
        // elsewhere counts as moving, as the menu test shows.
        FixedVec2 at = from.Location();
        at.y = at.y + YardsToUnits(yards);
        unit.m_men[0].pose.position = at;
        unit.m_destination.position = at;
    }
    // Both options are written on each call, so a custom level from an earlier call does not
    // linger. The custom level decides only at difficulty 7, as the courier table test expects.
    static void SetDifficulty(int difficulty, int customLevel = 0) {
        FindOption("difficulty")->value = difficulty;
        FindOption("courierlvl")->value = customLevel;
    }
    // Starts from a fresh record so that unset fields hold their defaults. A unit id of -1
    // addresses no unit, and the executor then falls back on the current one.
    static GameCommand Order(int32_t code, int32_t unitId = -1, const std::string& text = {}) {
        GameCommand c = FreshGameCommand();
        c.code = code;
        c.unitId = unitId;
        SetCommandText(c.text, text);
        return c;
    }
    // Takes the record by value and returns the stamped copy, leaving the caller's alone. A filled
    // sender key is what makes the executor treat a record as a peer's; a local one has it empty.
    static GameCommand FromPeer(GameCommand c, const CUnit& sender) {
        std::memcpy(c.senderKey, sender.m_key.levels, sizeof c.senderKey);
        return c;
    }
    // Whether the headquarters sent something: by courier, or queued for the
    // recipient as its reason's record (no courier at hand).
    bool SentFrom(const CUnit& hq) const {
        for (const Sent& s : sent)
            if (s.from == hq.m_id)
                return true;
        // A record queued in place of a courier carries the id of the sending headquarters in
        // spare, so that field is matched here and not unitId, which names the recipient.
        for (const auto& record : App.commandQueue.Records())
            if (record->spare == hq.m_id)
                return true;
        return false;
    }
    // Returns copies, so the result stays valid after the queue has run and dropped its records.
    std::vector<GameCommand> Queued(int32_t code) const {
        std::vector<GameCommand> found;
        for (const auto& record : App.commandQueue.Records())
            if (record->code == code)
                found.push_back(*record);
        return found;
    }
    // A two-player game: the host holds the side, the peer the division.
    void StartSession(bool localHost) {
        // The flag chooses only which of the two peers this process plays; the keys stay the same.
        // The player list is assigned anew, so a test may call this twice to switch sides without
        // doubling the players.
        localPlayer.host = localHost;
        session.localPlayer = &localPlayer;
        session.players = {{"host", 100, Named("SIDE")->m_key}, {"peer", 100, Division()->m_key}};
        MpSession = &session;
    }

    struct Sent {
        int32_t from;
        int32_t to;
        GameCommand record;
    };
    SessionGui gui;
    SessionFrame frame;
    MultiplayerPlayer localPlayer;
    MultiplayerSession session;
    std::vector<Sent> sent;
    std::vector<int32_t> lockstep;
    std::vector<std::pair<int32_t, int32_t>> dispatched;
    int32_t courierTime = -1;
};

// --- Courier table ---

TEST_F(CommandExecutorTest, CourierTableDecidesByDifficultyLevelDistanceAndCommand) {
    // Indexed by difficulty 0 to 6. A headquarters sends by courier only if its key level is at or
    // under the entry, so -1 means no couriers at all.
    const int kCourierLevels[] = {-1, -1, -1, 1, 2, 3, 4};
    CUnit* regiment = Named("B1R1");
    for (int difficulty = 0; difficulty <= 7; ++difficulty) {
        // Difficulty 7 lies past the end of the array and takes the custom level instead, which is
        // set to 3 below. Difficulties 5 and 7 must therefore give the same answers.
        const int tableLevel = difficulty == 7 ? 3 : kCourierLevels[difficulty];
        for (const char* hqName : {"SIDE", "ARMY", "CORPS", "DIV", "B1"}) {
            CUnit* hq = Named(hqName);
            for (int yards : {40, 300}) {
                for (int32_t code : {order::kAdvance, order::kWheelLeft}) {
                    for (int alpha : {0, 1}) {
                        SetDifficulty(difficulty, 3);
                        DebugAlphaOmega = alpha;
                        PlayAs(*hq, *regiment);
                        StandOff(*hq, *regiment, yards);
                        sent.clear();
                        // Both sent and the queue have to be emptied for each combination, because
                        // SentFrom looks in both and a leftover from the last pass would count as
                        // a new dispatch.
                        App.commandQueue.RunCommandQueue(false, false, 0);
                        GameCommand order = Order(code);
                        TheUnitList.IssueUnitCommand(order);
                        // All four conditions must hold together: the debug switch off, an order
                        // that may travel, a headquarters far enough away, and one high enough in
                        // the chain for the level. If any of them fails, nothing may be sent.
                        const bool expected = alpha == 0 && code == order::kAdvance &&
                                              yards == 300 &&
                                              OobKey::Level(hq->m_key) <= tableLevel;
                        EXPECT_EQ(SentFrom(*hq), expected)
                            << "difficulty " << difficulty << ", " << hqName << ", " << yards
                            << " yards, code " << code << ", AlphaOmega " << alpha;
                    }
                }
            }
        }
    }
}

TEST_F(CommandExecutorTest, CourierOrderAddressesTheRecordsUnitNotTheCurrentOne) {
    SetDifficulty(7, 4);
    CUnit* division = Division();
    CUnit* near = Named("B1R1");
    CUnit* far = Named("B2R1");
    // The order of these two calls matters: the division is placed first, and the far regiment is
    // then measured from its new position. The current unit ends up 10 yards away, too near for a
    // courier, and the addressed one 300 yards away, so a courier proves which distance was used.
    StandOff(*division, *near, 10);
    StandOff(*far, *division, 300);
    PlayAs(*division, *near);
    GameCommand order = Order(order::kAdvance, far->m_id);
    EXPECT_TRUE(TheUnitList.IssueUnitCommand(order));
    EXPECT_TRUE(SentFrom(*division)) << "distance is measured to the addressed unit";
    // These loops would also pass with nothing to look at; the SentFrom check above makes sure
    // that at least one of them has an entry.
    for (const auto& record : App.commandQueue.Records())
        EXPECT_EQ(record->unitId, far->m_id);
    for (const Sent& s : sent)
        EXPECT_EQ(s.to, far->m_id);

    sent.clear();
    App.commandQueue.RunCommandQueue(false, false, 0);
    // With no unit id in the record and no current unit there is no recipient left, so the order
    // must fail without sending or queueing anything.
    TheUnitList.currentUnitId = -1;
    GameCommand orphan = Order(order::kAdvance);
    EXPECT_FALSE(TheUnitList.IssueUnitCommand(orphan)) << "neither a unit id nor a current unit";
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

// A widget's order given while the game stands still carries no unit id: it
// runs on the current unit once time moves, never on an enemy that became
// current meanwhile.
TEST_F(CommandExecutorTest, OrderGivenWhilePausedRunsOnTheCurrentUnitOnceTimeMoves) {
    SetDifficulty(0);
    const FixedVec2 to = FixedVec2::FromInts(2800, 3600);
    // Both passes give the order while B1R1 is current. The first keeps that unit, the second
    // makes the enemy current before time moves on.
    for (const char* current : {"B1R1", "E1"}) {
        CUnit* unit = Named(current);
        const FixedPose before = unit->m_destination;
        PlayAs(*Brigade1(), *Named("B1R1"));
        GameCommand order = Order(order::kMoveDir);
        order.point = to;
        order.point2 = FixedVec2::FromInts(0, 1);
        App.paused = true;
        // False here means the order did not run at once, not that it was lost: the next line
        // finds it waiting in the queue.
        EXPECT_FALSE(TheUnitList.HandleUserCommand(order, true));
        ASSERT_EQ(Queued(order::kMoveDir).size(), 1u);
        TheUnitList.currentUnitId = unit->m_id;
        App.paused = false;
        App.commandQueue.RunCommandQueue(true, false, 1);
        // The record leaves the queue in both passes. For the enemy it is used up without effect,
        // so it cannot run later on some other unit.
        EXPECT_TRUE(Queued(order::kMoveDir).empty()) << current;
        if (unit->PlayerCanCommand())
            EXPECT_EQ(unit->m_destination.position, to) << current;
        else
            EXPECT_EQ(unit->m_destination, before) << current;
    }
}

TEST_F(CommandExecutorTest, MultiplayerOrdersGoIntoTheLockstepExceptLocalOnes) {
    StartSession(true);
    PlayAs(*Division(), *Named("B1R1"));
    // The list gathers over all three orders, so a single entry at the end shows that the other
    // two never reached the sink.
    for (int32_t code : {order::kAdvance, order::kGuard, order::kTarget}) {
        GameCommand order = Order(code);
        TheUnitList.IssueUnitCommand(order);
    }
    EXPECT_EQ(lockstep, (std::vector<int32_t>{order::kAdvance})) << "guard and target run here";
}

TEST_F(CommandExecutorTest, PeerOrderGoesByCourierFromTheSendersHeadquarters) {
    SetDifficulty(7, 3);
    StartSession(true);
    CUnit* division = Division();
    CUnit* regiment = Named("B1R1");
    // PlayAs is not called: the headquarters comes from the sender key in the record. The call
    // answers true at both distances, whether the order runs directly or is sent on.
    for (int yards : {40, 300}) {
        StandOff(*division, *regiment, yards);
        sent.clear();
        App.commandQueue.RunCommandQueue(false, false, 0);
        GameCommand order = FromPeer(Order(order::kAdvance, regiment->m_id), *division);
        EXPECT_TRUE(TheUnitList.ExecuteCommand(order));
        EXPECT_EQ(SentFrom(*division), yards == 300) << yards << " yards";
    }
    // The last pass, at 300 yards, leaves its record in sent or in the queue. This check keeps the
    // front() calls below off an empty list.
    ASSERT_FALSE(App.commandQueue.Records().empty() && sent.empty());
    const GameCommand carried =
        sent.empty() ? *App.commandQueue.Records().front() : sent.front().record;
    EXPECT_TRUE(OobKey::IsEmpty(CommandSenderKey(carried))) << "the carried copy is local";
    EXPECT_EQ(carried.spare, division->m_id);

    sent.clear();
    App.commandQueue.RunCommandQueue(false, false, 0);
    // The division still stands 300 yards off, far enough for the advance above to be sent, so
    // only the code can make the difference here.
    GameCommand wheel = FromPeer(Order(order::kWheelLeft, regiment->m_id), *division);
    TheUnitList.ExecuteCommand(wheel);
    EXPECT_FALSE(SentFrom(*division)) << "wheels never go by courier";
}

// --- Executor table ---

TEST_F(CommandExecutorTest, WeatherSetsVisibilityWithinTheAttributesLevels) {
    // The highest valid level. It must be above 0, or the cases for level 1 and for a too large
    // number could not be told from level 0.
    const int last = App.unitAttributes->LevelCount(0) - 1;
    ASSERT_GT(last, 0);
    CUnit* regiment = Named("B1R1");
    // The number is read from the start of the text and held to the valid levels: "0 clear" gives
    // 0, 999 gives the last level, -4 gives 0, and text without a number counts as 0.
    for (const auto& [text, level] : std::vector<std::pair<std::string, int>>{
             {"1", 1}, {"0 clear", 0}, {"999", last}, {"-4", 0}, {"junk", 0}}) {
        GameCommand weather = Order(CmdWeather, -1, text);
        EXPECT_TRUE(TheUnitList.ExecuteCommand(weather));
        const int yards = App.unitAttributes->LevelValue(0, level);
        EXPECT_EQ(store.GetNumberByIndex(kVarWeather, -1), level) << text;
        EXPECT_EQ(store.GetTextByIndex(kVarWeather),
                  App.unitAttributes->LevelName(level, 0, false));
        // The range is kept in several places: the list's value, its square, the map's float and
        // each checked unit's own level and value. They must change together, or the parts of the
        // battle would disagree on how far one sees.
        EXPECT_EQ(TheUnitList.visibility, FixedPos::FromInt(yards)) << text;
        EXPECT_EQ(TheUnitList.visibilitySq,
                  FixedMul(FixedPos::FromInt(yards), FixedPos::FromInt(yards)));
        EXPECT_FLOAT_EQ(TheMap.visibility, static_cast<float>(yards));
        EXPECT_EQ(regiment->m_attrLevel[0], level);
        EXPECT_EQ(regiment->m_attrValue[0], yards);
    }
}

TEST_F(CommandExecutorTest, ReplayCommandsStepAndSaturate) {
    GameCommand play = Order(CmdReplayPlay, -1, "3");
    EXPECT_TRUE(TheUnitList.ExecuteCommand(play));
    EXPECT_EQ(TheUnitList.replayStep, 3);
    // Play sets the step, while Frame adds its number to the snapshot and sets the step to 0: 5
    // and 2 give 7.
    GameCommand frame2 = Order(CmdReplayFrame, -1, "2");
    TheUnitList.replaySnapshot = 5;
    EXPECT_TRUE(TheUnitList.ExecuteCommand(frame2));
    EXPECT_EQ(TheUnitList.replaySnapshot, 7);
    EXPECT_EQ(TheUnitList.replayStep, 0) << "playback holds";
    // One short of the limit, so the sum must stop at INT_MAX; the text is itself too large for an
    // int. The case below does the same downward, where INT_MIN + 1 less 5 must stop at INT_MIN.
    TheUnitList.replaySnapshot = INT_MAX - 1;
    GameCommand far = Order(CmdReplayFrame, -1, "99999999999");
    TheUnitList.ExecuteCommand(far);
    EXPECT_EQ(TheUnitList.replaySnapshot, INT_MAX);
    TheUnitList.replaySnapshot = INT_MIN + 1;
    GameCommand back = Order(CmdReplayFrame, -1, "-5");
    TheUnitList.ExecuteCommand(back);
    EXPECT_EQ(TheUnitList.replaySnapshot, INT_MIN);
}

TEST_F(CommandExecutorTest, MenusQueueTheClassLayoutOnlyWhenTheyApply) {
    CUnit* regiment = Named("B1R1");
    regiment->m_classType->texts = {"MenuIdle0", "MenuIdle1", "MenuMove2", "MenuFight3"};
    PlayAs(*Division(), *regiment);
    struct Case {
        int32_t code;
        int32_t arg;
        bool current;
        std::string layout;
    };
    // CmdLoadMenu takes arg as the index into the four class texts, so 4 and -1 lie outside and
    // queue nothing. CmdShowMenu picks by what the unit is doing: arg is 0 here, yet the second
    // idle menu is expected. An empty layout stands for nothing queued.
    const std::vector<Case> cases = {
        {CmdLoadMenu, 1, true, "MenuIdle1"}, {CmdLoadMenu, 3, true, "MenuFight3"},
        {CmdLoadMenu, 4, true, ""},          {CmdLoadMenu, -1, true, ""},
        {CmdLoadMenu, 1, false, ""},         {CmdShowMenu, 0, true, "MenuIdle1"},
    };
    for (const Case& c : cases) {
        App.commandQueue.RunCommandQueue(false, false, 0);
        TheUnitList.currentUnitId = c.current ? regiment->m_id : -1;
        GameCommand menu = Order(c.code);
        menu.arg = c.arg;
        EXPECT_TRUE(TheUnitList.ExecuteCommand(menu)) << "consumed in every case";
        const auto layouts = Queued(CmdLoadLayout);
        EXPECT_EQ(layouts.empty() ? std::string() : CommandTextOf(layouts.front().text), c.layout)
            << "code " << c.code << " arg " << c.arg;
    }
    App.commandQueue.RunCommandQueue(false, false, 0);
    // A destination away from the unit's own place makes it count as moving, so the same show
    // command now picks the third text.
    regiment->m_destination.position = Named("B1R2")->Location();
    regiment->m_state = 0;
    GameCommand show = Order(CmdShowMenu);
    TheUnitList.ExecuteCommand(show);
    ASSERT_EQ(Queued(CmdLoadLayout).size(), 1u);
    EXPECT_EQ(CommandTextOf(Queued(CmdLoadLayout).front().text), "MenuMove2");

    App.commandQueue.RunCommandQueue(false, false, 0);
    TheUnitList.currentUnitId = Enemy()->m_id;
    TheUnitList.ExecuteCommand(show);
    EXPECT_TRUE(Queued(CmdLoadLayout).empty()) << "no menu for a unit the player may not command";
}

TEST_F(CommandExecutorTest, ReportsToTheSuperiorNeedTheirAssignment) {
    CUnitDiv* division = Division();
    CUnit* corps = Named("CORPS");
    PlayAs(*division, *division);
    // With the corps this close, the report is looked for in the queue and not among the couriers.
    StandOff(*corps, *division, 3);
    struct Case {
        std::string text;
        int32_t kind;
        int32_t index;
        bool sends;
        int32_t kindAfter;
        int32_t indexAfter;
    };
    // "donequad" needs kind 2 without an index, "donevp" kind 1 with one, and "doneloc" kind 4 or
    // 5. Sending one of these resets the assignment to 0 and -1. "help" goes out and leaves the
    // assignment as it was, and "advance" is an order and not a report, so nothing is sent.
    const std::vector<Case> cases = {
        {"donequad", 2, -1, true, 0, -1}, {"donequad", 0, -1, false, 0, -1},
        {"donequad", 2, 4, false, 2, 4},  {"donevp", 1, 4, true, 0, -1},
        {"donevp", 1, -1, false, 1, -1},  {"donevp", 0, 4, false, 0, 4},
        {"doneloc", 5, -1, true, 0, -1},  {"doneloc", 4, -1, true, 0, -1},
        {"doneloc", 1, -1, false, 1, -1}, {"help", 3, 2, true, 3, 2},
        {"advance", 2, -1, false, 2, -1},
    };
    // Four different values, so that a mix-up of the coordinates shows: the first point's x must
    // be 1 and the second point's y must be 4.
    division->m_taskArea = {FixedPos::FromInt(1), FixedPos::FromInt(2), FixedPos::FromInt(3),
                            FixedPos::FromInt(4)};
    for (const Case& c : cases) {
        App.commandQueue.RunCommandQueue(false, false, 0);
        division->m_taskKind = c.kind;
        division->m_taskIndex = c.index;
        GameCommand report = Order(CmdMyCourier, -1, c.text);
        // True also when no report goes out, so the caller cannot tell from the answer; the queue
        // and the assignment show it.
        EXPECT_TRUE(TheUnitList.ExecuteCommand(report)) << c.text;
        const auto& queued = App.commandQueue.Records();
        EXPECT_EQ(!queued.empty(), c.sends) << c.text << " kind " << c.kind;
        EXPECT_EQ(division->m_taskKind, c.kindAfter) << c.text;
        EXPECT_EQ(division->m_taskIndex, c.indexAfter) << c.text;
        if (queued.empty())
            continue;
        const GameCommand& r = *queued.front();
        EXPECT_EQ(r.unitId, corps->m_id);
        EXPECT_EQ(r.arg, division->m_id);
        EXPECT_EQ(r.flags & CommandFlagPassDown, 0u);
        if (c.text == "donequad") {
            EXPECT_EQ(CommandPoint(r).x, FixedPos::FromInt(1));
            EXPECT_EQ(CommandPoint2(r).y, FixedPos::FromInt(4));
        }
        if (c.text == "donevp") {
            // The division's own index is already back at -1 by now, so the report must have taken
            // the 4 before the reset.
            EXPECT_EQ(r.aux1, 4);
        }
        if (c.text == "help") {
            EXPECT_EQ(CommandPoint(r), division->Location());
        }
    }
    App.commandQueue.RunCommandQueue(false, false, 0);
    StartSession(true);
    // The same assignment that sent a report in the first case, so the session alone is what holds
    // it back. The assignment must then survive, as nothing was reported.
    division->m_taskKind = 2;
    division->m_taskIndex = -1;
    GameCommand report = Order(CmdMyCourier, -1, "donequad");
    EXPECT_TRUE(TheUnitList.ExecuteCommand(report));
    EXPECT_TRUE(App.commandQueue.Records().empty()) << "no reports in multiplayer";
    EXPECT_EQ(division->m_taskKind, 2);
}

TEST_F(CommandExecutorTest, OtherBattleCodesAndUnitOrders) {
    CUnitBrig* brigade = Brigade1();
    PlayAs(*brigade, *brigade);
    GameCommand takeAll = Order(CmdTcAllOn);
    EXPECT_TRUE(TheUnitList.ExecuteCommand(takeAll));
    EXPECT_TRUE(brigade->m_takeCommand);
    GameCommand giveAll = Order(CmdTcAllOff);
    EXPECT_TRUE(TheUnitList.ExecuteCommand(giveAll));
    EXPECT_FALSE(brigade->m_takeCommand);

    // The index travels in arg and the player in amount, a fixed-point number that is turned back
    // into the integer 2.
    GameCommand courier = Order(CmdMultiCourMsg);
    courier.arg = 7;
    courier.amount = FixedPos::FromInt(2);
    EXPECT_TRUE(TheUnitList.ExecuteCommand(courier));
    EXPECT_EQ(dispatched, (std::vector<std::pair<int32_t, int32_t>>{{7, 2}}));

    GameCommand onMap = Order(order::kAdvance, brigade->m_id);
    onMap.flags = CommandFlagNeedsPoint;
    EXPECT_FALSE(TheUnitList.ExecuteCommand(onMap)) << "waits for the command map";
    TheUnitList.currentUnitId = -1;
    // No id, the first index past the end of the roster, and one far beyond it. With no current
    // unit to fall back on, each must fail and log a line. The count of 3 also shows that the
    // order waiting for the map logged none.
    for (int32_t id : {-1, static_cast<int32_t>(TheUnitList.roster.size()), 30000}) {
        GameCommand lost = Order(order::kAdvance, id);
        EXPECT_FALSE(TheUnitList.ExecuteCommand(lost)) << id << ", no current unit";
    }
    EXPECT_EQ(logcount::CountIn(LogText(), "Commands: nothing runs"), 3) << LogText();
}

// A headquarters runs its tactics and answers false, as it does for every
// task: the queue takes that for an order run, not one nothing runs.
TEST_F(CommandExecutorTest, AHeadquartersTaskAnswersFalseAndIsNotLoggedAsUnrun) {
    CUnitBrig* brigade = Brigade1();
    GameCommand attack = Order(CmdTactics, brigade->m_id);
    attack.arg = 5;
    // False alone is no sign of failure for a headquarters, so the kind taken from arg is what
    // proves that the task arrived.
    EXPECT_FALSE(TheUnitList.ExecuteCommand(attack));
    EXPECT_EQ(brigade->m_taskKind, 5) << "the task is taken";
    // The same record now goes through the queue, which must drop it after one run despite the
    // false answer, and log nothing.
    App.QueueCommands(1, &attack);
    App.commandQueue.RunCommandQueue(true, false, 1);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_EQ(LogText().find("nothing runs"), std::string::npos) << LogText();
}

TEST_F(CommandExecutorTest, TheCommandQueueRunsBattleRecordsWhileTimeAdvances) {
    store.SetNumberByIndex(kVarWeather, 0);
    GameCommand weather = Order(CmdWeather, -1, "1");
    App.QueueCommands(1, &weather);
    // With 0 as the last argument no game time passes and the record stays queued; the call with 1
    // runs and removes it. The variable starts at 0 so that the change to 1 can be seen.
    App.commandQueue.RunCommandQueue(true, false, 0);
    EXPECT_EQ(store.GetNumberByIndex(kVarWeather, -1), 0);
    EXPECT_EQ(App.commandQueue.Records().size(), 1u) << "waits for game time";
    App.commandQueue.RunCommandQueue(true, false, 1);
    EXPECT_EQ(store.GetNumberByIndex(kVarWeather, -1), 1);
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

// --- Peer table ---

TEST_F(CommandExecutorTest, PeerRecordsRunOnlyWithinTheSendersCommand) {
    StartSession(true);
    CUnit* division = Division();
    CUnit* host = Named("SIDE");
    struct Case {
        int32_t code;
        const char* unit;
        const CUnit* sender;
        bool accepted;
    };
    const int32_t chat = CommandCodeFromName("multisendchat");
    // The division may order itself and units below it, but not the enemy, its own superior or no
    // unit at all. Of the battle-wide codes tried, it may send only the courier message and the
    // chat. The host's key and a record without a sender pass in every case listed. "NONE" finds
    // no unit and becomes -1.
    const std::vector<Case> cases = {
        {order::kAdvance, "B1R1", division, true},
        {order::kAdvance, "DIV", division, true},
        {order::kAdvance, "E1", division, false},
        {order::kAdvance, "CORPS", division, false},
        {order::kAdvance, "NONE", division, false},
        {CmdWeather, "NONE", division, false},
        {CmdLoadMenu, "B1R1", division, false},
        {CmdMultiCourMsg, "NONE", division, true},
        {CmdWeather, "NONE", host, true},
        {order::kAdvance, "E1", host, true},
        {order::kAdvance, "E1", nullptr, true},
        {CmdLoadMenu, "NONE", nullptr, true},
        {chat, "NONE", division, true},
    };
    for (const Case& c : cases) {
        const CUnit* unit = Named(c.unit);
        GameCommand record = Order(c.code, unit ? unit->m_id : -1);
        if (c.sender)
            record = FromPeer(record, *c.sender);
        EXPECT_EQ(PeerCommandAccepted(TheUnitList, record), c.accepted)
            << CommandName(c.code) << " for " << c.unit;
    }
}

TEST_F(CommandExecutorTest, RefusedPeerRecordLogsTheSameLineOnBothPeers) {
    // The line is built from the record alone: its code, the sender's key and the unit. Nothing in
    // it depends on which peer writes it, so two passes must give the same text twice.
    const std::string line =
        "Peer command refused: code 7, key 1,1,1,1,0,0, unit " + std::to_string(Enemy()->m_id);
    for (bool localHost : {true, false}) {
        StartSession(localHost);
        GameCommand order = FromPeer(Order(order::kAdvance, Enemy()->m_id), *Division());
        EXPECT_FALSE(TheUnitList.ExecuteCommand(order));
    }
    EXPECT_EQ(logcount::CountIn(LogText(), line), 2) << LogText();

    const int weatherBefore = store.GetNumberByIndex(kVarWeather, -1);
    GameCommand weather = FromPeer(Order(CmdWeather, -1, "1"), *Division());
    EXPECT_FALSE(TheUnitList.ExecuteCommand(weather));
    EXPECT_EQ(store.GetNumberByIndex(kVarWeather, -1), weatherBefore);
    GameCommand scripted = FromPeer(Order(CmdWeather, -1, "1"), *Named("SIDE"));
    EXPECT_TRUE(TheUnitList.ExecuteCommand(scripted)) << "the host's script runs";
    EXPECT_EQ(store.GetNumberByIndex(kVarWeather, -1), 1);
    GameCommand courier = FromPeer(Order(CmdMultiCourMsg), *Division());
    EXPECT_TRUE(TheUnitList.ExecuteCommand(courier));
    EXPECT_EQ(dispatched.size(), 1u);
}

// --- Order texts by courier ---

TEST_F(CommandExecutorTest, SendCommandTextByCourierParsesPiecesAndFlagsThem) {
    CUnitBrig* brigade = Brigade1();
    CUnit* regiment = Named("B1R1");
    App.playerKey = brigade->m_key;
    // Each doubled backslash in the literal is a single one in the text and parts two orders.
    // Three pieces go in, and the two known ones come out in their order.
    TheUnitList.SendCommandTextByCourier("advance\\nosuchorder\\stop", brigade->m_id,
                                         regiment->m_id, "Forward!", 1234);
    ASSERT_EQ(sent.size(), 2u) << "the unknown piece is dropped";
    EXPECT_EQ(sent[0].record.code, order::kAdvance);
    EXPECT_EQ(sent[1].record.code, order::kStop);
    EXPECT_EQ(sent[0].record.flags, 0xEu) << "the player commands the recipient";
    EXPECT_EQ(sent[0].to, regiment->m_id);
    EXPECT_EQ(courierTime, 1234) << "the value goes through unchanged";

    sent.clear();
    // The lock takes the bits 0x2 and 0x4 away from the 0xE seen above and leaves 0x8.
    regiment->m_flags |= kWorkLocked;
    TheUnitList.SendCommandTextByCourier("advance", brigade->m_id, regiment->m_id, "", 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].record.flags, 0x8u) << "a locked unit of the player's";

    sent.clear();
    // Both calls must send nothing: first the regiment, which is no headquarters, is the sender,
    // then the recipient is missing.
    TheUnitList.SendCommandTextByCourier("advance", regiment->m_id, brigade->m_id, "", 0);
    TheUnitList.SendCommandTextByCourier("advance", brigade->m_id, -1, "", 0);
    EXPECT_TRUE(sent.empty()) << "a sender that is no commander, or no recipient";
}

TEST_F(CommandExecutorTest, SendCommandTextByCourierKeepsToTheCourierBound) {
    std::string text;
    // Twenty orders more than a courier may carry. As sent holds one entry per record, its size
    // shows that the list is cut exactly at the bound and not refused as a whole.
    for (int i = 0; i < kMaxCourierRecords + 20; ++i)
        text += "stop\\";
    TheUnitList.SendCommandTextByCourier(text, Brigade1()->m_id, Named("B1R1")->m_id, "", 0);
    EXPECT_EQ(sent.size(), static_cast<size_t>(kMaxCourierRecords));
    EXPECT_NE(LogText().find("the rest dropped"), std::string::npos);
}

} // namespace
} // namespace unittest
