// The demo battle played by two processes on 127.0.0.1 against single play
// of the same game ticks in the same passes (the lockstep's pace follows the
// frame rate, so its passes are replayed), at the demo's size (n) and with
// every brigade repeated four times (4n), in one run: time per turn
// ("ratio_n", "ratio_4n": lockstep against single play, goal at most 1.5;
// the lockstep's passes that wait for a frame count to it; "cpu_ratio_n",
// "cpu_ratio_4n": the same in the host process's processor time, which a
// busy machine disturbs less), the turn
// latency of a client's order from its queueing to its run on both peers
// ("latency_turns", "latency_ms"), and the frame packet bytes per turn per
// player ("bytes_4n_per_n" about 1, "largest_packet" under 1200).
#include "bench/app/BenchBattle.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPlayerList.h"
#include "tests/support/LoopbackSession.h"
#include "tests/support/TestChild.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set in the client process: "<port>:<scenario>:<result file>".
const char* const PeerVariable = "VUX_BENCH_MP_PEER";
constexpr const char* Password = "bench-loopback";
constexpr int32_t kMeasuredTicks = 3 * kRecordingInterval;
// The client's timed orders carry this plus the turn they were queued at.
constexpr int32_t kOrderMark = 700000;
constexpr uint32_t kOrderEvery = 10;

double CpuSecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               BenchBattle::Clock::now().time_since_epoch())
        .count();
}

MpSessionSetup Setup(bool host, const std::string& name, uint16_t port) {
    return LoopbackSetup(host, name, port, Password);
}

bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000 && TheMpSession && !done(); ++round)
        MpReceivePackets(*TheMpSession, 10);
    return TheMpSession && done();
}

struct TimedOrder {
    uint32_t queued = 0, ran = 0;
    int64_t queuedNs = 0, ranNs = 0;
};

struct StepRun {
    double seconds = 0, cpuSeconds = 0;
    uint32_t turns = 0;
    // By the turn the order was queued at.
    std::map<uint32_t, TimedOrder> orders;
    // Passes that ran no game ticks (waiting for a frame or keeping pace).
    uint32_t idlePasses = 0;
    // The game ticks of each timed pass that ran any.
    std::vector<int32_t> passTicks;
    // The own frame packets as the last turn left them.
    MpStepState step;
};

void NoteRunOrders(StepRun& run, uint32_t turn) {
    for (const auto& record : App.commandQueue.Records()) {
        if (record->code != CmdMoveTo || record->arg < kOrderMark)
            continue;
        TimedOrder& order = run.orders[static_cast<uint32_t>(record->arg - kOrderMark)];
        order.ran = turn;
        order.ranNs = NowNs();
    }
}

void QueueTimedOrder(StepRun& run, uint32_t turn) {
    GameCommand command = FreshGameCommand();
    command.code = CmdMoveTo;
    command.arg = kOrderMark + static_cast<int32_t>(turn);
    MpQueueCommand(*TheMpSession, command);
    TimedOrder& order = run.orders[turn];
    order.queued = turn;
    order.queuedNs = NowNs();
}

// The lockstep's passes until game time has moved `ticks`; a client queues a
// timed order every ten turns, both note when each came out of a turn.
StepRun RunInStep(int32_t ticks, bool client) {
    StepRun run;
    const int32_t end = CurrentGameTime + ticks;
    // The clock starts with the first turn that waited for the other peer's
    // frame, once both have loaded the battle.
    const uint32_t first = TheMpSession->lockstep.CompletedTurns() + MpFrameLead;
    BenchBattle::Clock::time_point start = BenchBattle::Clock::now();
    std::clock_t cpuStart = std::clock();
    bool timed = false;
    for (int pass = 0; pass < 10000000 && TheMpSession && App.levelReady && CurrentGameTime < end;
         ++pass) {
        const uint32_t before = TheMpSession->lockstep.CompletedTurns();
        App.realTicks = kHeadlessFrameTicks;
        App.frameTicks = MpFrameStep(*TheMpSession);
        if (!TheMpSession)
            break;
        if (App.frameTicks == 0 && TheMpSession->lockstep.CompletedTurns() > first)
            ++run.idlePasses;
        const uint32_t turn = TheMpSession->lockstep.CompletedTurns();
        if (turn != before) {
            NoteRunOrders(run, turn);
            if (client && turn % kOrderEvery == 0)
                QueueTimedOrder(run, turn);
            if (turn == first) {
                start = BenchBattle::Clock::now();
                cpuStart = std::clock();
                timed = true;
            }
            run.turns = turn > first ? turn - first : 0;
            run.step = TheMpSession->step;
        }
        if (timed && App.frameTicks > 0)
            run.passTicks.push_back(App.frameTicks);
        WarRender(App);
    }
    run.seconds = std::chrono::duration<double>(BenchBattle::Clock::now() - start).count();
    run.cpuSeconds = CpuSecondsSince(cpuStart);
    return run;
}

struct TurnCost {
    double ms = 0, cpuMs = 0;
};

// Single play of the scenario just started in the passes the lockstep ran
// while timed, per lockstep turn.
TurnCost SinglePlayPerTurn(const StepRun& run) {
    const BenchBattle::Clock::time_point start = BenchBattle::Clock::now();
    const std::clock_t cpuStart = std::clock();
    for (const int32_t ticks : run.passTicks) {
        if (!App.levelReady)
            break;
        App.realTicks = kHeadlessFrameTicks;
        App.frameTicks = ticks;
        WarRender(App);
    }
    const double seconds = std::chrono::duration<double>(BenchBattle::Clock::now() - start).count();
    return TurnCost{1000.0 * seconds / run.turns, 1000.0 * CpuSecondsSince(cpuStart) / run.turns};
}

bool StartRepeated(BenchBattle& battle, const std::string& scenario) {
    return scenario == "Demo" || battle.WriteRepeated(scenario, 4);
}

// The client half, registered only in the process the benchmark starts.
void LockstepClientProcess(benchmark::State& state) {
    std::istringstream fields(std::getenv(PeerVariable));
    std::string port, scenario, result;
    std::getline(fields, port, ':');
    std::getline(fields, scenario, ':');
    std::getline(fields, result, ':');
    BenchBattle battle;
    StepRun run;
    if (StartRepeated(battle, scenario) &&
        MpOpenSessionWith(Setup(false, "Sud", static_cast<uint16_t>(std::atoi(port.c_str())))) &&
        PumpUntil([] { return TheMpSession->inBattle; })) {
        App.commandQueue.RunCommandQueue(false, true, 0);
        if (HeadlessSession::Start(scenario, 0, 1, 7))
            run = RunInStep(kMeasuredTicks, true);
    }
    std::ofstream out(result);
    out << run.step.framePackets << " " << run.step.framePacketBytes << " "
        << run.step.largestFramePacket << "\n";
    for (const auto& [turn, order] : run.orders)
        out << order.queued << " " << order.queuedNs << " " << order.ran << " " << order.ranNs
            << "\n";
    MpLeaveSession(false);
    for (auto _ : state) {
    }
}

[[maybe_unused]] const bool ClientRegistered =
    std::getenv(PeerVariable) &&
    benchmark::RegisterBenchmark("LockstepClientProcess", LockstepClientProcess)->Iterations(1);

struct SessionFigures {
    StepRun run;
    TurnCost perTurn;
    double bytesPerTurn = 0;
    size_t largestPacket = 0;
    double latencyTurns = 0, latencyMs = 0;
    double idlePassesPerTurn = 0;
};

// Adds the client's figures from its result file to the host's: its frame
// packets (the bytes per turn are the two players' mean), and the latency of
// its orders, each up to its run on the later of the two peers.
void AddLatency(SessionFigures& figures, const StepRun& host, const std::string& resultFile) {
    std::ifstream in(resultFile);
    uint64_t packets = 0, bytes = 0;
    size_t largest = 0;
    if (in >> packets >> bytes >> largest && packets > 0) {
        figures.bytesPerTurn = (figures.bytesPerTurn + static_cast<double>(bytes) / packets) / 2;
        figures.largestPacket = std::max(figures.largestPacket, largest);
    }
    double turns = 0, ms = 0;
    int count = 0;
    TimedOrder order;
    while (in >> order.queued >> order.queuedNs >> order.ran >> order.ranNs) {
        const auto found = host.orders.find(order.queued);
        if (order.queuedNs == 0 || order.ranNs == 0 || found == host.orders.end())
            continue;
        turns += std::max(order.ran, found->second.ran) - order.queued;
        ms += (std::max(order.ranNs, found->second.ranNs) - order.queuedNs) / 1e6;
        ++count;
    }
    figures.latencyTurns = count ? turns / count : 0;
    figures.latencyMs = count ? ms / count : 0;
}

// Hosts the scenario for a client process and plays the ticks in step.
bool PlayHosted(const std::string& scenario, const std::string& folder, SessionFigures& figures) {
    if (!MpOpenSessionWith(Setup(true, "Nord", 0)))
        return false;
    const std::string resultFile = folder + "/client_" + scenario + ".txt";
    TestChild client("LockstepClientProcess",
                     std::string(PeerVariable) + "=" + std::to_string(TheMpSession->peer.Port()) +
                         ":" + scenario + ":" + resultFile,
                     folder + "/client_" + scenario + ".log", "--benchmark_filter=");
    if (!PumpUntil([] { return TheMpSession->players.size() == 2; }))
        return false;
    TheMpSession->players[0].key = OobKey{{1, 1, 1, 1, 0, 0}, 0};
    TheMpSession->players[1].key = OobKey{{2, 1, 1, 1, 0, 0}, 0};
    TheMpSession->scenario = scenario;
    MpSendPlayerList(*TheMpSession);
    MpLaunchGame();
    App.commandQueue.RunCommandQueue(false, true, 0);
    if (!TheMpSession->inBattle || !HeadlessSession::Start(scenario, 0, 1, 3))
        return false;
    figures.run = RunInStep(kMeasuredTicks, false);
    const StepRun& run = figures.run;
    if (!TheMpSession || run.turns == 0)
        return false;
    const MpStepState& step = run.step;
    figures.perTurn =
        TurnCost{1000.0 * run.seconds / run.turns, 1000.0 * run.cpuSeconds / run.turns};
    figures.idlePassesPerTurn = static_cast<double>(run.idlePasses) / run.turns;
    figures.bytesPerTurn =
        step.framePackets ? static_cast<double>(step.framePacketBytes) / step.framePackets : 0;
    figures.largestPacket = step.largestFramePacket;
    MpLeaveSession(false);
    const bool clientPassed = client.Wait();
    AddLatency(figures, run, resultFile);
    App.UnloadLevel(false);
    return clientPassed;
}

void LockstepAgainstSinglePlay(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.WriteRepeated("Demo4", 4)) {
        state.SkipWithError("the repeated demo was not written");
        return;
    }
    TempDir results;
    std::map<std::string, SessionFigures> hosted;
    std::map<std::string, TurnCost> single;
    for (auto _ : state) {
        for (const std::string scenario : {"Demo", "Demo4"}) {
            if (!PlayHosted(scenario, results.path(), hosted[scenario])) {
                MpLeaveSession(false);
                state.SkipWithError(("the session of " + scenario + " did not run").c_str());
                return;
            }
            HeadlessSession::Start(scenario, 0, 1, 3);
            single[scenario] = SinglePlayPerTurn(hosted[scenario].run);
            App.UnloadLevel(false);
        }
    }
    const SessionFigures& n = hosted["Demo"];
    const SessionFigures& n4 = hosted["Demo4"];
    state.counters["ms_per_turn_mp_n"] = n.perTurn.ms;
    state.counters["ms_per_turn_single_n"] = single["Demo"].ms;
    state.counters["ratio_n"] = n.perTurn.ms / single["Demo"].ms;
    state.counters["cpu_ratio_n"] = n.perTurn.cpuMs / single["Demo"].cpuMs;
    state.counters["ms_per_turn_mp_4n"] = n4.perTurn.ms;
    state.counters["ms_per_turn_single_4n"] = single["Demo4"].ms;
    state.counters["ratio_4n"] = n4.perTurn.ms / single["Demo4"].ms;
    state.counters["cpu_ratio_4n"] = n4.perTurn.cpuMs / single["Demo4"].cpuMs;
    state.counters["idle_passes_per_turn_n"] = n.idlePassesPerTurn;
    state.counters["idle_passes_per_turn_4n"] = n4.idlePassesPerTurn;
    state.counters["latency_turns"] = (n.latencyTurns + n4.latencyTurns) / 2;
    state.counters["latency_ms"] = (n.latencyMs + n4.latencyMs) / 2;
    state.counters["bytes_per_turn_n"] = n.bytesPerTurn;
    state.counters["bytes_per_turn_4n"] = n4.bytesPerTurn;
    state.counters["bytes_4n_per_n"] = n.bytesPerTurn > 0 ? n4.bytesPerTurn / n.bytesPerTurn : 0;
    state.counters["largest_packet"] =
        static_cast<double>(std::max(n.largestPacket, n4.largestPacket));
}
BENCHMARK(LockstepAgainstSinglePlay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
