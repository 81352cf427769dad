// The demo battle in a multiplayer session: a host in this process and
// clients in child processes, on 127.0.0.1, each running the battle as the
// lockstep lets it. Every peer orders its own units by turn, one sends a
// courier message and each one a chat line; their battles must agree at every
// recording point, and the armies meet within the two game minutes. The
// three-player battles go through the host's choice of scenario: every peer
// loads it from its exchange folder, and the clients take the host's building
// polygons. A client killed mid-battle is removed at one turn on every peer
// that is left, and a host left alone plays on.
#include "game/app/shared/CommandQueue.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpCourierMessages.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapLaterSteps.h"
#include "game/net/MpBuildingPolys.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Files.h"
#include "tests/game/battle/DemoFight.h"
#include "tests/game/battle/HeadlessGameFixture.h"
#include "tests/support/LoopbackSession.h"
#include "tests/support/TestChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Set in the child process: "<port>:<name>:<folder>:<exchange>:<loss
// percent>", the exchange "1" when the battle comes through the exchange
// folder.
const char* const PeerVariable = "VUX_DEMO_MP_PEER";
constexpr const char* Password = "demo-loopback";

// The players in player order, each with the officer it plays.
struct SessionOfficer {
    const char* player;
    OobKey key;
    const char* unit;
};
const SessionOfficer SessionOfficers[] = {
    {"Nord", OobKey{{1, 1, 1, 1, 1, 0}, 0}, "NORTH_BDE1"},
    {"Sud", OobKey{{2, 1, 1, 1, 1, 0}, 0}, "SOUTH_BDE1"},
    {"Ost", OobKey{{1, 1, 1, 1, 2, 0}, 0}, "NORTH_BDE2"},
};

// Each player's orders to its own regiments: at the turn, forward to the
// point.
struct ScriptedOrder {
    uint32_t player;
    uint32_t turn;
    const char* unit;
    int32_t x, z;
};
const ScriptedOrder SessionOrders[] = {
    {0, 10, "NORTH_BDE1_REG1", 6750, 7950}, {1, 11, "SOUTH_BDE1_REG1", 6750, 8050},
    {2, 12, "NORTH_BDE2_REG1", 8750, 7950}, {0, 20, "NORTH_BDE1_REG2", 7250, 7950},
    {1, 21, "SOUTH_BDE1_REG2", 7250, 8050}, {2, 22, "NORTH_BDE2_REG2", 9250, 7950},
};
// The second player's brigade sends a regiment forward by courier.
constexpr uint32_t CourierPlayer = 1;
constexpr uint32_t CourierTurn = 15;
constexpr uint32_t ChatTurn = 18;

std::string ChatText(uint32_t player) {
    return std::string(SessionOfficers[player].player) + " holds the line";
}

// The battle's length: two game minutes, or the seconds VUX_DEMO_SESSION_SECONDS
// gives, so that a sanitizer build plays a slice of what the optimised build
// plays whole (and sees no contact yet).
int32_t BattleTicks() {
    const char* seconds = std::getenv("VUX_DEMO_SESSION_SECONDS");
    const int32_t chosen = seconds ? std::atoi(seconds) : 0;
    return chosen > 0 ? chosen * kTicksPerSecond : 2 * kTicksPerMinute;
}

bool WholeBattle() {
    return BattleTicks() == 2 * kTicksPerMinute;
}

// The battle's message list as the session adds to it, kept for the test.
struct ShownSessionMessages : MpScreenFacade {
    std::vector<std::string> lines;
    void AddMessage(const std::string& text) override {
        lines.push_back(text);
        MpScreenFacade::AddMessage(text);
    }
};

std::vector<std::string> ReadSessionLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The battle executor as the game has it, which also notes the scripted
// orders as they reach it.
class OrderWatch : public CommandConsumers {
public:
    explicit OrderWatch(std::function<void(const GameCommand&)> seen) : seen_(std::move(seen)) {
        App.commandQueue.SetConsumers(this);
    }
    ~OrderWatch() override { App.commandQueue.SetConsumers(nullptr); }
    bool BattleExecute(const GameCommand& command) override {
        seen_(command);
        return CommandConsumers::BattleExecute(command);
    }

private:
    std::function<void(const GameCommand&)> seen_;
};

// One peer's play: its script by turn, and what every peer must see alike,
// written as it happens (a killed peer leaves what it wrote): the battle at
// every recording point in "<name>.points", and in "<name>.events" the
// orders reaching the battle, couriers dispatched, players leaving and officers
// handed to the computer.
class ScriptedSessionPeer {
public:
    ScriptedSessionPeer(const std::string& folder, uint32_t own)
        : own_(own), points_(folder + SessionOfficers[own].player + ".points"),
          events_(folder + SessionOfficers[own].player + ".events") {
        for (const MpPlayer& entry : TheMpSession->players)
            names_.push_back(entry.name);
        for (size_t i = 0; i < names_.size(); ++i)
            commanded_.push_back(
                TheUnitList.FindUnitByName(SessionOfficers[i].unit)->m_takeCommand);
        watch_ = std::make_unique<OrderWatch>(
            [this](const GameCommand& command) { NoteOrder(command); });
        InstallMpCourierDispatch([this](int32_t index, int32_t player) {
            Event("at " + std::to_string(CurrentGameTime) + ": courier " + std::to_string(index) +
                  " of player " + std::to_string(player) + " dispatched");
            MpDispatchSessionCourier(index, player);
        });
    }

    // Plays until game time has passed `ticks`; the session's step gives the
    // ticks while there is one, the frame's own ticks after. `afterPass`
    // sees the ticks played so far.
    void Play(int32_t ticks, const std::function<void(int32_t)>& afterPass = {}) {
        const int32_t start = CurrentGameTime;
        for (int pass = 0; pass < 10000000 && App.levelReady && CurrentGameTime < start + ticks;
             ++pass) {
            const int32_t before = CurrentGameTime / kRecordingInterval;
            App.realTicks = kHeadlessFrameTicks;
            App.frameTicks = TheMpSession ? Step(*TheMpSession) : kHeadlessFrameTicks;
            WarRender(App);
            NoteUnits();
            if (CurrentGameTime / kRecordingInterval != before) {
                WriteBattlePoint(points_, TakeBattlePoint());
                points_.flush();
            }
            if (afterPass)
                afterPass(CurrentGameTime - start);
        }
    }

private:
    int32_t Step(MpNetSession& session) {
        const uint32_t before = session.lockstep.CompletedTurns();
        const int32_t ticks = MpFrameStep(session);
        if (TheMpSession != &session)
            return ticks;
        NoteLeavers(session, before);
        for (uint32_t turn = before + 1; turn <= session.lockstep.CompletedTurns(); ++turn)
            RunScript(session, turn);
        return ticks;
    }

    void RunScript(MpNetSession& session, uint32_t turn) {
        for (const ScriptedOrder& order : SessionOrders) {
            if (order.player != own_ || order.turn != turn)
                continue;
            GameCommand command = FreshGameCommand();
            command.code = CmdMoveTo;
            command.unitId = TheUnitList.FindUnitByName(order.unit)->m_id;
            command.point = FixedVec2::FromInts(order.x, order.z);
            MpQueueCommand(session, command);
        }
        if (own_ == CourierPlayer && turn == CourierTurn)
            MpSendCourierMessage("Forward", TheUnitList.FindUnitByName("SOUTH_BDE1")->m_id,
                                 TheUnitList.FindUnitByName("SOUTH_BDE1_REG1")->m_id, "advance",
                                 -1);
        if (turn == ChatTurn + own_)
            MpSendChat(ChatText(own_));
    }

    // Players leave at a turn boundary: before the turn the pass may run.
    void NoteLeavers(const MpNetSession& session, uint32_t turn) {
        for (size_t i = 0; i < names_.size() && i < session.players.size(); ++i) {
            if (!names_[i].empty() && session.players[i].name.empty())
                Event("after turn " + std::to_string(turn) + ": " + names_[i] + " left");
            names_[i] = session.players[i].name;
        }
    }

    void NoteUnits() {
        for (size_t i = 0; i < commanded_.size(); ++i) {
            const bool now = TheUnitList.FindUnitByName(SessionOfficers[i].unit)->m_takeCommand;
            if (commanded_[i] && !now)
                Event("at " + std::to_string(CurrentGameTime) + ": " + SessionOfficers[i].unit +
                      " to the computer");
            commanded_[i] = now;
        }
    }

    void NoteOrder(const GameCommand& command) {
        if (command.code != CmdMoveTo)
            return;
        for (const ScriptedOrder& order : SessionOrders) {
            const CUnit* unit = TheUnitList.FindUnitByName(order.unit);
            if (unit && command.unitId == unit->m_id &&
                command.point == FixedVec2::FromInts(order.x, order.z))
                Event("at " + std::to_string(CurrentGameTime) + ": " + order.unit + " ordered to " +
                      std::to_string(order.x) + "," + std::to_string(order.z));
        }
    }

    void Event(const std::string& line) { events_ << line << std::endl; }

    uint32_t own_;
    std::ofstream points_, events_;
    std::vector<std::string> names_;
    std::vector<bool> commanded_;
    // Last, so that it goes first: no order is noted into a closed file.
    std::unique_ptr<OrderWatch> watch_;
};

using DemoSessionBattleTest = HeadlessGame;

bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000 && TheMpSession && !done(); ++round)
        MpReceivePackets(*TheMpSession, 10);
    return TheMpSession && done();
}

// The peer's exchange folder in its user folder, as the game's start makes it.
void UseExchangeFolder() {
    NetRoleName = "NetServ";
    MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
    plat::CreateFolder(MpTransferFolder);
}

// The map's building polygons as the peers exchange them, in one line.
std::string PolygonLine() {
    MpPolyRecord record;
    MpCapturePolys(record);
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint32_t bits) { hash = (hash ^ bits) * 1099511628211ull; };
    for (const float value : record.floats)
        mix(std::bit_cast<uint32_t>(value));
    for (const int32_t value : record.ints)
        mix(static_cast<uint32_t>(value));
    return "polygons " + std::to_string(record.objectCount) + " " + std::to_string(hash);
}

// The session's polygon exchange at the map load, on the real clock: a
// client waits for the host's polygons as a player's game does, however long
// the host takes to load, where the held clock would let its wait run out at
// once. The held time goes on from where it was.
void (*SessionPolygonExchange)() = nullptr;
void ExchangePolygonsOnTheRealClock() {
    const DWORD held = GetTickCount();
    plat::ReleaseTickCount();
    SessionPolygonExchange();
    plat::HoldTickCount(held);
}

MpSessionSetup SessionSetup(bool host, const std::string& name, uint16_t port) {
    return LoopbackSetup(host, name, port, Password);
}

// The messages the peer's session showed, for the host to read.
void WriteShown(const std::string& path, const ShownSessionMessages& shown) {
    std::ofstream out(path);
    for (const std::string& line : shown.lines)
        out << line << "\n";
}

// The client half, run only in a child process.
TEST_F(DemoSessionBattleTest, ClientProcess) {
    const char* peerSetting = std::getenv(PeerVariable);
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of the session battles";
    std::istringstream fields(peerSetting);
    std::string port, name, folder, exchange, loss;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, folder, ':');
    std::getline(fields, exchange, ':');
    std::getline(fields, loss, ':');
    if (exchange == "1")
        UseExchangeFolder();
    auto owned = std::make_unique<ShownSessionMessages>();
    ShownSessionMessages& shown = *owned;
    InstallMpScreens(std::move(owned));
    MpSessionSetup setup =
        SessionSetup(false, name, static_cast<uint16_t>(std::atoi(port.c_str())));
    setup.simulatedLoss = std::atoi(loss.c_str()) / 100.0;
    ASSERT_TRUE(MpOpenSessionWith(setup));
    SessionPolygonExchange = MpBuildingPolysHook;
    MpBuildingPolysHook = ExchangePolygonsOnTheRealClock;
    ASSERT_TRUE(PumpUntil([] { return TheMpSession->inBattle; }));
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(Start(exchange == "1" ? NetRoleName : "Demo", 0, 1, 7));
    if (exchange == "1") {
        std::string received = "#{IDS_Got_the_buildings}";
        LocalizeText(received, false, false);
        std::ofstream out(folder + name + ".polygons");
        if (LogText().find(received) != std::string::npos)
            out << PolygonLine() << "\n";
    }
    ScriptedSessionPeer(folder, TheMpSession->local.playerIndex).Play(BattleTicks());
    WriteShown(folder + name + ".shown", shown);
    MpLeaveSession(false);
    InstallMpScreens(nullptr);
}

// The host of a battle for client processes with these names, each losing
// that share in percent of the datagrams it receives.
class SessionHost {
public:
    SessionHost(const std::string& folder, const std::vector<std::string>& names, bool exchange,
                int lossPercent)
        : folder_(folder), names_(names), exchange_(exchange) {
        auto owned = std::make_unique<ShownSessionMessages>();
        shown_ = owned.get();
        InstallMpScreens(std::move(owned));
        if (exchange)
            UseExchangeFolder();
        EXPECT_TRUE(MpOpenSessionWith(SessionSetup(true, SessionOfficers[0].player, 0)));
        // One after the other, so that each client takes its place in the
        // player order.
        for (const std::string& name : names) {
            clients_.push_back(std::make_unique<TestChild>(
                "DemoSessionBattleTest.ClientProcess",
                std::string(PeerVariable) + "=" + std::to_string(TheMpSession->peer.Port()) + ":" +
                    name + ":" + folder + ":" + (exchange ? "1:" : "0:") +
                    std::to_string(lossPercent),
                folder + name + ".log"));
            const size_t players = clients_.size() + 1;
            EXPECT_TRUE(PumpUntil([players] { return TheMpSession->players.size() == players; }))
                << name;
        }
    }
    ~SessionHost() {
        MpLeaveSession(false);
        InstallMpScreens(nullptr);
        NetRoleName.clear();
        MpTransferFolder.clear();
    }

    // Launches the battle once every client is in, through the exchange when
    // chosen so; the host plays the first officer, the clients the next.
    void Launch() {
        ASSERT_EQ(TheMpSession->players.size(), names_.size() + 1);
        for (size_t i = 0; i < names_.size(); ++i)
            ASSERT_EQ(TheMpSession->players[i + 1].name, names_[i]);
        if (exchange_)
            ChooseDemoThroughExchange();
        else
            TheMpSession->scenario = "Demo";
        for (size_t i = 0; i < TheMpSession->players.size(); ++i)
            TheMpSession->players[i].key = SessionOfficers[i].key;
        MpSendPlayerList(*TheMpSession);
        MpLaunchGame();
        ASSERT_TRUE(TheMpSession->inBattle);
        App.commandQueue.RunCommandQueue(false, true, 0);
        ASSERT_TRUE(HeadlessSession::Start(exchange_ ? NetRoleName : "Demo", 0, 1, 3));
        if (exchange_) {
            EXPECT_FALSE(TheMap.collisionObjs.empty());
            polygons_ = PolygonLine();
        }
    }

    void Play(const std::function<void(int32_t)>& afterPass = {}) {
        const DemoFight start = DemoFight::Survey();
        ScriptedSessionPeer(folder_, 0).Play(BattleTicks(), afterPass);
        // The lines meet and men fall. Which side loses men first, and
        // whether a battery has fired by then, is not fixed: the session's
        // seed comes from the clock.
        if (WholeBattle()) {
            const DemoFight end = DemoFight::Survey();
            EXPECT_TRUE(end.MenLostSince(start)) << "men " << start.men[1] << "/" << start.men[2]
                                                 << " to " << end.men[1] << "/" << end.men[2];
        }
    }

    // Every client played what the host played: the same recording points
    // and events, and it showed every player's chat line.
    void ExpectClientsAgree() {
        const std::vector<BattlePoint> points = Points("Nord");
        const std::vector<std::string> events = Events("Nord");
        EXPECT_GE(points.size(), static_cast<size_t>(BattleTicks() / kRecordingInterval));
        for (size_t i = 0; i < names_.size(); ++i) {
            ASSERT_TRUE(clients_[i]->Wait()) << names_[i];
            EXPECT_EQ(FirstDifference(points, Points(names_[i])), "") << "peer " << names_[i];
            EXPECT_EQ(events, Events(names_[i])) << names_[i];
            if (exchange_) {
                EXPECT_EQ(ReadSessionLines(folder_ + names_[i] + ".polygons"),
                          std::vector<std::string>{polygons_})
                    << names_[i];
            }
            const std::vector<std::string> shown = ReadSessionLines(folder_ + names_[i] + ".shown");
            for (size_t player = 0; player <= names_.size(); ++player)
                EXPECT_EQ(std::count(shown.begin(), shown.end(),
                                     "<" + std::string(SessionOfficers[player].player) + "> " +
                                         ChatText(static_cast<uint32_t>(player))),
                          1)
                    << names_[i] << " shows player " << player << "'s chat";
        }
    }

    // The host's events include the scripted orders of every player reaching
    // the battle (where the unit then heads depends on who stands there), the
    // courier and the host's own sight of every chat line.
    void ExpectScriptRan() {
        const std::vector<std::string> events = Events("Nord");
        auto has = [&events](const std::string& tail) {
            return std::any_of(events.begin(), events.end(), [&](const std::string& line) {
                return line.size() >= tail.size() &&
                       line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            });
        };
        for (const ScriptedOrder& order : SessionOrders) {
            if (order.player > names_.size())
                continue;
            EXPECT_TRUE(has(std::string(order.unit) + " ordered to " + std::to_string(order.x) +
                            "," + std::to_string(order.z)))
                << order.unit;
        }
        EXPECT_TRUE(has("courier 0 of player " + std::to_string(CourierPlayer) + " dispatched"));
        for (size_t player = 0; player <= names_.size(); ++player)
            EXPECT_NE(std::find(shown_->lines.begin(), shown_->lines.end(),
                                "<" + std::string(SessionOfficers[player].player) + "> " +
                                    ChatText(static_cast<uint32_t>(player))),
                      shown_->lines.end())
                << "player " << player << "'s chat";
    }

    std::vector<BattlePoint> Points(const std::string& name) const {
        return ReadBattlePoints(folder_ + name + ".points");
    }
    std::vector<std::string> Events(const std::string& name) const {
        return ReadSessionLines(folder_ + name + ".events");
    }
    void Kill(size_t client) { clients_[client].reset(); }

private:
    // The host's choice of the demo through "multisetscen", which fills the
    // exchange folder and sends its files to every client.
    static void ChooseDemoThroughExchange() {
        GameCommand command = FreshGameCommand();
        command.code = 119;
        ASSERT_TRUE(MpRunCommand("Demo", OobKey::ToMapKey(SessionOfficers[0].key), command));
        ASSERT_EQ(TheMpSession->scenario, "Demo");
    }

    std::string folder_;
    std::vector<std::string> names_;
    bool exchange_;
    // The host's building polygons, which every client takes.
    std::string polygons_;
    ShownSessionMessages* shown_ = nullptr;
    std::vector<std::unique_ptr<TestChild>> clients_;
};

void PlayAndCompare(const std::string& folder, const std::vector<std::string>& names, bool exchange,
                    int lossPercent) {
    SessionHost host(folder, names, exchange, lossPercent);
    ASSERT_NO_FATAL_FAILURE(host.Launch());
    host.Play();
    host.ExpectScriptRan();
    host.ExpectClientsAgree();
}

TEST_F(DemoSessionBattleTest, TwoProcessesPlayTheSameBattle) {
    PlayAndCompare(dir.path() + "/", {"Sud"}, false, 0);
}

TEST_F(DemoSessionBattleTest, TwoProcessesEachClientLosingATenthOfThePackets) {
    PlayAndCompare(dir.path() + "/", {"Sud"}, false, 10);
}

TEST_F(DemoSessionBattleTest, ThreeProcessesPlayTheHostsChoice) {
    PlayAndCompare(dir.path() + "/", {"Sud", "Ost"}, true, 0);
}

TEST_F(DemoSessionBattleTest, ThreeProcessesPlayTheHostsChoiceEachClientLosingATenth) {
    PlayAndCompare(dir.path() + "/", {"Sud", "Ost"}, true, 10);
}

// The lines of `lines` that are not in `all`, where `lines` must be the
// beginning of `all` but for its last line, which a kill may have cut.
std::string NotTheBeginningOf(const std::vector<std::string>& lines,
                              const std::vector<std::string>& all) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (i >= all.size() || lines[i] != all[i])
            return "line " + std::to_string(i) + ": " + lines[i];
    return {};
}

// Ost is killed a third into the battle, Sud two thirds in: Sud and the host
// remove Ost after the same turn and hand its brigade to the computer alike;
// then the host, alone, hands Sud's brigade over and plays to the end.
TEST_F(DemoSessionBattleTest, KilledClientsAreRemovedAtOneTurnAndALoneHostPlaysOn) {
    const std::string folder = dir.path() + "/";
    SessionHost host(folder, {"Sud", "Ost"}, false, 0);
    TheMpSession->peer.SetTimeoutTime(500);
    ASSERT_NO_FATAL_FAILURE(host.Launch());
    host.Play([&host](int32_t played) {
        if (played >= BattleTicks() / 3)
            host.Kill(1);
        if (played >= BattleTicks() * 2 / 3)
            host.Kill(0);
    });
    EXPECT_EQ(TheMpSession, nullptr) << "the lone host's session goes on";
    const std::vector<BattlePoint> points = host.Points("Nord");
    EXPECT_GE(points.size(), static_cast<size_t>(BattleTicks() / kRecordingInterval));
    const std::vector<std::string> events = host.Events("Nord");
    for (const std::string name : {"Sud", "Ost"}) {
        std::vector<BattlePoint> own = host.Points(name);
        if (!own.empty())
            own.pop_back(); // perhaps cut by the kill
        ASSERT_LE(own.size(), points.size()) << name;
        EXPECT_EQ(FirstDifference(
                      std::vector<BattlePoint>(points.begin(),
                                               points.begin() + static_cast<ptrdiff_t>(own.size())),
                      own),
                  "")
            << "peer " << name;
        EXPECT_EQ(NotTheBeginningOf(host.Events(name), events), "") << name;
    }
    EXPECT_GE(host.Points("Sud").size(), points.size() / 2) << "Sud played on with the host";
    // After Ost left: the same lines on Sud and the host.
    const std::vector<std::string> sud = host.Events("Sud");
    for (const std::string tail : {": Ost left", ": NORTH_BDE2 to the computer"}) {
        auto found = [&tail](const std::vector<std::string>& lines) {
            return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(tail) != std::string::npos;
            });
        };
        ASSERT_NE(found(events), events.end()) << tail;
        ASSERT_NE(found(sud), sud.end()) << tail << " on Sud";
        EXPECT_EQ(*found(events), *found(sud));
    }
    for (const std::string tail : {": Sud left", ": SOUTH_BDE1 to the computer"})
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&tail](const std::string& line) {
            return line.find(tail) != std::string::npos;
        })) << tail;
}

} // namespace
