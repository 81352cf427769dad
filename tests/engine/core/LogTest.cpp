/*
 * Drives the engine log from two ends: local QVLog objects for storage, callback and debug output,
 * and the global hub QV for message labels, fatal errors, error names and allocation. Lines handed
 * to the callback collect in the shared gReceived, so a test clears it and registers Receive
 * before acting, then sets a null callback when done. The log sink and the message box answer are
 * process-wide as well, so tests that set them in this process set them back before they end.
 */
#include "FatalErrors.h"

#include "engine/core/QVEngine.h"
#include "platform/win32/Log.h"
#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quorvane::QVLog;

namespace {

std::vector<std::string> gReceived;
void Receive(const std::string& line) {
    gReceived.push_back(line);
}

} // namespace

TEST(QVLog, KeepsTheLastThousandLinesOldestFirst) {
    QVLog log;
    log.logSwitch = 0;
    for (int i = 1; i <= 1001; ++i) {
        log.AddString("line " + std::to_string(i));
    }
    EXPECT_EQ(log.GetCount(), 1000);
    EXPECT_STREQ(log.GetString(0), "line 2");
    EXPECT_STREQ(log.GetString(999), "line 1001");
    EXPECT_EQ(log.GetString(1000), nullptr);
    EXPECT_EQ(log.GetString(-1), nullptr);
    log.Clear();
    EXPECT_EQ(log.GetString(0), nullptr);
}

TEST(QVLog, StoresSeventyNineCharactersAndHandsTheCallbackTheWholeLine) {
    QVLog log;
    log.logSwitch = 0;
    gReceived.clear();
    log.SetCallback(Receive);
    const std::string longLine(100, 'x');
    log.AddString(longLine);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0], longLine);
    EXPECT_EQ(std::string(log.GetString(0)), std::string(79, 'x'));
    log.SetCallback(nullptr);
    log.AddString("quiet");
    EXPECT_EQ(gReceived.size(), 1u);
}

TEST(QVLog, LogSwitchSendsLinesToTheDebugOutput) {
    std::vector<std::string> output;
    plat::SetLogSink([&](const std::string& line) { output.push_back(line); });
    QVLog log;
    // The sink receives the line without its trailing newline.
    log.AddString("QV: (INFO) shown\n");
    log.logSwitch = 0;
    log.AddString("hidden");
    plat::SetLogSink(nullptr);
    EXPECT_EQ(output, std::vector<std::string>{"QV: (INFO) shown"});
}

TEST(LogMessage, LabelsEachLevel) {
    struct Case {
        int32_t level;
        const char* line;
    };
    // Levels outside 1 to 4, here 0 and 99, take the FATAL label.
    const Case cases[] = {{1, "QV: (INFO) value 7\n"},  {2, "QV: (WARNING) value 7\n"},
                          {3, "QV: (ERROR) value 7\n"}, {4, "QV: (FATAL) value 7\n"},
                          {0, "QV: (FATAL) value 7\n"}, {99, "QV: (FATAL) value 7\n"}};
    gReceived.clear();
    QV.log.SetCallback(Receive);
    for (const Case& c : cases) {
        QV.LogMessage(c.level, "value %d", 7);
    }
    QV.log.SetCallback(nullptr);
    ASSERT_EQ(gReceived.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(gReceived[i], cases[i].line) << "level " << cases[i].level;
    }
}

TEST(LogMessage, CutsLongLinesTo1023Characters) {
    gReceived.clear();
    QV.log.SetCallback(Receive);
    // The label counts towards the limit: "QV: (INFO) " takes 11 characters, which leaves at most
    // 1012 for the text.
    QV.LogMessage(Quorvane::QV_LOG_INFO, "%s", std::string(5000, 'y').c_str());
    QV.log.SetCallback(nullptr);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].size(), 1023u);
    EXPECT_EQ(gReceived[0].rfind("QV: (INFO) yyy", 0), 0u);
}

TEST(FatalError, RegisteredHandlerDecidesAndTheEngineGoesOn) {
    FatalErrors fatal;
    QV.FatalError("Something broke", "Caption");
    // The handler's record joins message and caption with a bar. Reaching this line at all shows
    // that FatalError returned.
    EXPECT_EQ(fatal.errors(), std::vector<std::string>{"Something broke|Caption"});
}

TEST(FatalError, RetryAndIgnoreReturnToTheCaller) {
    for (int answer : {IDRETRY, IDIGNORE}) {
        plat::SetMessageBoxAnswer(answer);
        QV.FatalError("Recoverable", "Box");
    }
    plat::SetMessageBoxAnswer(std::nullopt);
    SUCCEED();
}

TEST(FatalErrorDeathTest, AbortEndsTheProcessWithCodeOne) {
    // This style starts the child by running the test binary again, so it does not inherit threads
    // in the middle of their work. The IDABORT answer is set inside the statement and so exists
    // only in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::SetMessageBoxAnswer(IDABORT);
            QV.FatalError("Cannot go on", "Fatal");
        },
        testing::ExitedWithCode(1), "");
}

TEST(GetErrorString, NamesDirectXResultCodes) {
    EXPECT_STREQ(QV.GetErrorString(static_cast<int32_t>(0x88760868u)), "D3DERR_DEVICELOST");
    EXPECT_STREQ(QV.GetErrorString(0x12345), "Unknown");
}

TEST(EngineMalloc, GivesZeroFilledBlocksAndLogsFailures) {
    auto* block = static_cast<unsigned char*>(QV.malloc(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    QV.free(block);
    gReceived.clear();
    QV.log.SetCallback(Receive);
    // A negative size gives null and exactly one log line, instead of ending the process.
    EXPECT_EQ(QV.malloc(-1), nullptr);
    QV.log.SetCallback(nullptr);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_NE(gReceived[0].find("(FATAL) ERROR: Memory Allocation Error"), std::string::npos);
}
