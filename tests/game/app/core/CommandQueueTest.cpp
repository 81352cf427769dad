/*
 * Drives the command queue with recording consumers and checks what is run, kept or dropped. A
 * record is offered to the screen first; if that declines, it goes to the battle, waits or is
 * dropped, depending on the input mode and the arguments of RunCommandQueue. Of those arguments,
 * false for the first discards the queue without offering anything, the second forces records
 * through, and a third of 0 means paused. The tests read the offers in order and then the records
 * still queued.
 */
#include "game/app/shared/CommandQueue.h"

#include "game/app/shared/CommandParser.h"
#include "game/foundation/log/GameLog.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int32_t kScreenCode = 76; // taken by the screen interpreter

// One offer as the consumer saw it. The flags are copied at that moment, so a mark set by the
// queue before the offer shows up here.
struct Offered {
    char consumer; // 'S' screen, 'B' battle
    int32_t code;
    uint32_t flags;
    friend bool operator==(const Offered&, const Offered&) = default;
};

// Records every offer; the screen takes kScreenCode only.
struct RecordingConsumers : CommandConsumers {
    std::vector<Offered> offers;
    int32_t inputMode = 0;
    bool multiplayer = false;
    // No test queues a record with code -1, so by default the battle accepts everything.
    int32_t battleDeclines = -1;
    std::function<void(const GameCommand&)> onBattle;

    bool ScreenExecute(const GameCommand& command) override {
        offers.push_back({'S', command.code, command.flags});
        return command.code == kScreenCode;
    }
    bool BattleExecute(const GameCommand& command) override {
        offers.push_back({'B', command.code, command.flags});
        // The hook may post records or drain the queue. The code is read again after it returns,
        // so the record being run has to stay alive through a nested drain.
        if (onBattle)
            onBattle(command);
        return command.code != battleDeclines;
    }
    int32_t CurrentInputMode() override { return inputMode; }
    bool InMultiplayerSession() override { return multiplayer; }

    // Leaves out the screen's offers, which come for the same records and would double each battle
    // order.
    std::vector<int32_t> BattleCodes() const {
        std::vector<int32_t> codes;
        for (const Offered& offer : offers) {
            if (offer.consumer == 'B')
                codes.push_back(offer.code);
        }
        return codes;
    }
};

GameCommand Order(int32_t code) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    return command;
}

class CommandQueueRuns : public ::testing::Test {
protected:
    // Posts the records one call at a time, so their order comes from the queue and not from an
    // array.
    void Queue(std::initializer_list<int32_t> codes) {
        for (int32_t code : codes) {
            const GameCommand command = Order(code);
            queue.QueueCommands(1, &command);
        }
    }
    std::vector<int32_t> QueuedCodes() const {
        std::vector<int32_t> codes;
        for (const auto& command : queue.Records())
            codes.push_back(command->code);
        return codes;
    }

    RecordingConsumers consumers;
    // Holds a pointer to the consumers, so it is declared after them and destroyed first.
    CommandQueue queue{&consumers};
};

TEST_F(CommandQueueRuns, PausedOrdersWaitInOrderWhileScreenCommandsRun) {
    Queue({41, 5, kScreenCode, 7});
    queue.RunCommandQueue(true, false, 0);
    EXPECT_TRUE(consumers.BattleCodes().empty());
    // Every record goes to the screen even while paused, so the third offer is the third record.
    EXPECT_EQ(consumers.offers[2], (Offered{'S', kScreenCode, 0}));
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{41, 5, 7}));

    Queue({8});
    queue.RunCommandQueue(true, false, 6);
    // The orders held back by the pause run first, then the one posted later.
    EXPECT_EQ(consumers.BattleCodes(), (std::vector<int32_t>{41, 5, 7, 8}));
    EXPECT_TRUE(queue.Records().empty());
}

TEST_F(CommandQueueRuns, WaitingOrdersStayAheadOfRecordsLeftByTheLimit) {
    const int32_t s = kScreenCode;
    // Only records that run count towards the limit of five. 41 and 5 wait, the first five screen
    // commands run, and 7 and the last screen command stay queued. If waiting orders counted too,
    // the run would stop after the third screen command.
    Queue({41, s, 5, s, s, s, s, 7, s});
    queue.RunCommandQueue(true, false, 0);
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{41, 5, 7, s}));
}

TEST_F(CommandQueueRuns, FiveRecordsPerRunOutsideASession) {
    Queue({0, 1, 2, 3, 4, 5, 6});
    queue.RunCommandQueue(true, false, 1);
    // The first run takes 0 to 4 and the second takes the other two, which brings the total to
    // seven.
    EXPECT_EQ(consumers.BattleCodes(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{5, 6}));
    queue.RunCommandQueue(true, false, 1);
    EXPECT_EQ(consumers.BattleCodes().size(), 7u);

    consumers.offers.clear();
    // In a session the limit doesn't apply, and all seven run at once.
    consumers.multiplayer = true;
    Queue({0, 1, 2, 3, 4, 5, 6});
    queue.RunCommandQueue(true, false, 1);
    EXPECT_EQ(consumers.BattleCodes().size(), 7u);
    EXPECT_TRUE(queue.Records().empty());
}

TEST_F(CommandQueueRuns, MenuScreensDropWhatTheirInterpreterDeclines) {
    consumers.inputMode = MenuScreenInputMode;
    Queue({41});
    queue.RunCommandQueue(true, false, 0);
    // The battle is never asked in this mode, and the pause doesn't keep the record either.
    EXPECT_EQ(consumers.offers, (std::vector<Offered>{{'S', 41, 0}}));
    EXPECT_TRUE(queue.Records().empty());
}

// Records that wait, that a consumer runs or that the battle answers false
// (a unit's answer, false also for orders it ran) leave no line; one dropped
// under a menu screen is logged.
TEST_F(CommandQueueRuns, OnlyRecordsThatNothingRunsAreLogged) {
    TempDir dir;
    OpenGameLog(dir.path() + "/game.log");
    // 42 is offered to the battle and answered false. It still leaves the queue and must not be
    // logged.
    consumers.battleDeclines = 42;
    Queue({41, 42, kScreenCode});
    // Paused: 41 and 42 wait and the screen command runs. The next run passes both orders to the
    // battle.
    queue.RunCommandQueue(true, false, 0);
    queue.RunCommandQueue(true, false, 1);
    consumers.inputMode = MenuScreenInputMode;
    Queue({43, kScreenCode});
    queue.RunCommandQueue(true, false, 1);
    // Closed before the file is read, so that the whole log is on disk.
    GameLogFile.Close();

    const std::string log = logcount::FileText(dir.path() + "/game.log");
    EXPECT_EQ(logcount::CountIn(log, "Commands: "), 1) << log;
    const std::string line = "Commands: nothing runs " + CommandToString(Order(43));
    EXPECT_EQ(logcount::CountIn(log, line), 1) << line << " in\n" << log;
}

TEST_F(CommandQueueRuns, ForcingMarksEveryRecordAndRunsWhilePaused) {
    Queue({41, 42});
    queue.RunCommandQueue(true, true, 0);
    // Each order is offered to the screen and then to the battle, so the battle's offers are the
    // second and the fourth.
    EXPECT_EQ(consumers.offers[1], (Offered{'B', 41, CommandFlagForced}));
    EXPECT_EQ(consumers.offers[3], (Offered{'B', 42, CommandFlagForced}));

    consumers.offers.clear();
    // Forcing doesn't bring the battle in under a menu screen: the record is marked, offered to
    // the screen alone and dropped.
    consumers.inputMode = MenuScreenInputMode;
    Queue({43});
    queue.RunCommandQueue(true, true, 0);
    EXPECT_EQ(consumers.offers, (std::vector<Offered>{{'S', 43, CommandFlagForced}}));

    consumers.offers.clear();
    Queue({44, 45});
    // Discarding wins over forcing and over a running clock: nothing is offered and the queue ends
    // empty.
    queue.RunCommandQueue(false, true, 5);
    EXPECT_TRUE(consumers.offers.empty());
    EXPECT_TRUE(queue.Records().empty());
}

TEST_F(CommandQueueRuns, QueuedRecordsAreWholeCopiesAndNonPositiveCountsAddNothing) {
    GameCommand commands[2] = {Order(1), Order(2)};
    commands[0].aux3 = 77;
    commands[0].senderKey[5] = 9;
    commands[0].spare = -4;
    queue.QueueCommands(0, commands);
    queue.QueueCommands(-3, commands);
    // With a count of 0 the pointer isn't read, so null is allowed.
    queue.QueueCommands(0, nullptr);
    EXPECT_TRUE(queue.Records().empty());
    queue.QueueCommands(2, commands);
    // Changing the source after queueing must not reach the queued copy, which still holds 77.
    commands[0].aux3 = 0;
    ASSERT_EQ(QueuedCodes(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(+queue.Records().front()->aux3, 77);
    EXPECT_EQ(+queue.Records().front()->senderKey[5], 9);
    EXPECT_EQ(+queue.Records().front()->spare, -4);
}

TEST_F(CommandQueueRuns, RecordsPostedWhileRunningGoBehindAndDrainingIsSafe) {
    // Code 1 posts another record from inside the run, and code 2 empties the queue from inside
    // it.
    consumers.onBattle = [this](const GameCommand& command) {
        if (command.code == 1)
            Queue({9});
        if (command.code == 2)
            queue.RunCommandQueue(false, false, 0);
    };
    Queue({1, 3});
    queue.RunCommandQueue(true, false, 1);
    // 9 goes behind 3 but still runs in the same call, as three records are within the limit.
    EXPECT_EQ(consumers.BattleCodes(), (std::vector<int32_t>{1, 3, 9}));

    consumers.offers.clear();
    Queue({41, 2, 4, 5});
    queue.RunCommandQueue(true, false, 0);
    // While paused the battle isn't called, so the hook for code 2 doesn't fire and all four
    // records wait.
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{41, 2, 4, 5}));
    queue.RunCommandQueue(true, false, 1);
    // The nested drain removes 4 and 5 before the outer run reaches them, and the outer run must
    // end without touching them.
    EXPECT_EQ(consumers.BattleCodes(), (std::vector<int32_t>{41, 2}));
    EXPECT_TRUE(queue.Records().empty());
}

TEST(CommandQueueDefaults, DeclineEveryRecord) {
    // Without consumers every offer is declined. A paused run keeps the record, while a forced run
    // drops it even though nothing took it.
    CommandQueue queue;
    const GameCommand command = Order(41);
    queue.QueueCommands(1, &command);
    queue.RunCommandQueue(true, false, 0);
    EXPECT_EQ(queue.Records().size(), 1u);
    queue.RunCommandQueue(true, true, 0);
    EXPECT_TRUE(queue.Records().empty());
}

} // namespace
