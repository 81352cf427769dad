// Stores arbitrary text as the entry of each of the four high-score files,
// fills every score list and the score variables from them, and checks that
// what the readers keep is read back whole after it is written again.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/scenario/HighScoreFiles.h"
#include "game/scenario/HighScoreLists.h"
#include "tests/support/TestLanguage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Does its work on the first call only and returns at once after that, so every input shares one
// user data folder. It has to run before StoreAsFile, which builds its paths from UserDataFolder.
void Setup() {
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    // Fixes the time zone so that local time conversions don't depend on the machine the target
    // runs on; tzset makes the new value take effect.
    setenv("TZ", "UTC", 1);
    tzset();
    // Has to be a writable array, because mkdtemp replaces the X characters in place with the name
    // it made.
    char folder[] = "/tmp/vuxfuzz-XXXXXX";
    UserDataFolder = std::string(mkdtemp(folder)) + "/";
    App.inBattleFrame = true;
    // Static, so the two line formats stay in existence after Setup returns and serve all later
    // inputs.
    static TestLanguage language{{"IDS_HS_LINE1", "%d %1.0f"}, {"IDS_HS_LINE2", "%d"}};
}

void LoadText(CWMemFile& file, const uint8_t* data, size_t size) {
    file.Write(data, static_cast<uint32_t>(size));
    // Puts the position back to the start so that a reader given this file begins at its first
    // byte.
    file.Rewind();
}

// Rows written back read as the same number of rows.
void CheckRoundTrip(const uint8_t* data, size_t size, ScoreTable table) {
    CWMemFile text;
    LoadText(text, data, size);
    std::vector<ScoreRow> rows;
    ReadScoreRows(text, table, rows);
    CWMemFile written;
    WriteScoreRows(rows, table, written);
    written.Rewind();
    std::vector<ScoreRow> again;
    ReadScoreRows(written, table, again);
    // Compares with the rows kept by the first read, not with the lines of the input, so a reader
    // may drop malformed lines. Only the counts are compared, not the fields.
    if (again.size() != rows.size())
        std::abort();
}

// Does for the map of built-in scores what CheckRoundTrip does for rows: read, write, read again,
// then compare the number of entries.
void CheckBuiltinRoundTrip(const uint8_t* data, size_t size) {
    CWMemFile text;
    LoadText(text, data, size);
    HighScoreMap map;
    ReadHighScoreFile(text, map);
    CWMemFile written;
    WriteHighScoreText(map, written);
    written.Rewind();
    HighScoreMap again;
    ReadHighScoreFile(written, again);
    if (again.size() != map.size())
        std::abort();
}

// Passes the same name as the package's file name and as the name given for its text, with the
// fuzzed bytes as the content.
void StoreAsFile(const uint8_t* data, size_t size, const char* fileName) {
    CWMemFile text;
    LoadText(text, data, size);
    BuildPackage(UserDataFolder + fileName, fileName, {}, &text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    CheckBuiltinRoundTrip(data, size);
    for (const ScoreTable table : {ScoreTable::Custom, ScoreTable::AddOn, ScoreTable::Multi})
        CheckRoundTrip(data, size, table);
    StoreAsFile(data, size, kHighScoreFileName);
    for (const ScoreTable table : {ScoreTable::Custom, ScoreTable::AddOn, ScoreTable::Multi})
        StoreAsFile(data, size, ScoreTableFileName(table));
    // One vector goes through all four fill calls without being cleared here. They run after the
    // four files are stored, so each reader can meet the fuzzed text.
    std::vector<std::string> items;
    FillHighScoreList(items);
    FillCustomHighScoreList(items, false);
    FillCustomHighScoreList(items, true);
    FillMultiHighScoreList(items);
    VariableStore variables;
    SetHighScoreVars(variables);
    return 0;
}
