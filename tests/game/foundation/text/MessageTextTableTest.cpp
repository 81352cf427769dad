/*
 * Loads message texts from files in memory and looks them up by key without regard to case. Files
 * are added in order, then FinishLoading is called before the first lookup. The random source is
 * handed in by the test, which makes the generated keys predictable.
 */
#include "game/foundation/text/MessageTextTable.h"
#include "game/foundation/files/CWMemFile.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// A random source that replays the given values, then repeats the last.
MessageTextTable::RandomSource Replay(std::deque<int> values) {
    // The lambda owns its copy of the list and is mutable because it removes values from it. The
    // list must not be empty, as front() would then be undefined.
    return [values]() mutable {
        const int v = values.front();
        if (values.size() > 1)
            values.pop_front();
        return v;
    };
}

void AddText(MessageTextTable& table, const std::string& text) {
    CWMemFile file;
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Rewind();
    table.AddFile(file);
}

TEST(MessageTextTable, EntriesCommentsAndHeaders) {
    MessageTextTable table(Replay({0}));
    // A line starting with $ opens an entry, and its first word without quotes is the key. The
    // whole header stays in the text, and further lines are joined with a backslash. Lines before
    // the first header and // comments are dropped, but a single slash is kept.
    AddText(table, "orphan line\r\n"
                   "$Intro First line\r\n"
                   "Second\r\n"
                   "// a comment\r\n"
                   "Third\r\n"
                   "$\"Quoted\"Key rest\r\n"
                   "$Bare\r\n"
                   "$Again\r\n"
                   "/\r\n");
    // An entry stays open past the end of its file, so the first line here still belongs to Again.
    // A repeated key replaces the earlier text completely.
    AddText(table, "carried over\r\n$intro replaced\r\nnew\r\n$Last");
    table.FinishLoading();
    const struct {
        const char* key;
        const char* text; // null: absent
    } cases[] = {
        {"INTRO", "$intro replaced\\new"},
        {"QuotedKey", "$\"Quoted\"Key rest"},
        {"bare", "$Bare"},
        {"again", "$Again\\/\\carried over"},
        {"last", "$Last"},
        {"orphan", nullptr},
        {"First", nullptr},
    };
    for (const auto& c : cases) {
        // A failed lookup must leave the caller's text alone.
        std::string text = "unchanged";
        EXPECT_EQ(table.Lookup(c.key, text), c.text != nullptr) << c.key;
        EXPECT_EQ(text, c.text ? c.text : "unchanged") << c.key;
    }
}

TEST(MessageTextTable, AFirstFileOnlyEntryKeepsItsLines) {
    MessageTextTable table(Replay({0}));
    AddText(table, "$Intro First line\nSecond\n// note\nThird\n");
    table.FinishLoading();
    std::string text;
    ASSERT_TRUE(table.Lookup("intro", text));
    EXPECT_EQ(text, "$Intro First line\\Second\\Third");
}

TEST(MessageTextTable, GeneratedKeysAreNeverInUse) {
    // Keys are WARSTR followed by 100 plus the random number. The first request draws 0 twice,
    // finds 100 taken, and settles on 5 for 105. The second draws 0 and 5, both taken, then 32767
    // for 32867.
    MessageTextTable table(Replay({0, 0, 5, 0, 5, 32767}));
    AddText(table, "$WARSTR100 taken\n");
    table.FinishLoading();
    std::string key;
    ASSERT_TRUE(table.AddGenerated(key, "first", false));
    EXPECT_EQ(key, "WARSTR105");
    ASSERT_TRUE(table.AddGenerated(key, "second", false));
    EXPECT_EQ(key, "WARSTR32867");
    std::string text;
    ASSERT_TRUE(table.Lookup("warstr105", text));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(table.Lookup("WARSTR100", text));
    EXPECT_EQ(text, "$WARSTR100 taken");

    key = "WARSTR105";
    // With true the key passed in is reused and its text replaced, so no new key is made.
    ASSERT_TRUE(table.AddGenerated(key, "overwritten", true));
    ASSERT_TRUE(table.Lookup("WARSTR105", text));
    EXPECT_EQ(text, "overwritten");

    // With every random number in use, the first free number is taken.
    ASSERT_TRUE(table.AddGenerated(key, "third", false));
    // The source now repeats 32767, whose key is taken. The search from 100 upwards finds 101
    // free.
    EXPECT_EQ(key, "WARSTR101");

    table.Clear();
    EXPECT_FALSE(table.Lookup("WARSTR100", text));
    EXPECT_FALSE(table.Lookup("WARSTR101", text));
}

} // namespace
