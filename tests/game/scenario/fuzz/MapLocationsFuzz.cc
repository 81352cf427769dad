// The first byte picks: a maplocations.csv whose locations then go through
// frames, hold surveys, the location commands, the recording lines and the
// screen and AI views; or an objective tip format that the checker must
// pass only when the formatter can take the tip's values.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocationQueries.h"
#include "game/battle/MapLocationViews.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/PrintfCheck.h"
#include "tests/support/TestLanguage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the next byte of the tail (0 past its end).
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Gives 0 to 255. Running out of input is no error: the rest of the run goes on with zeros, so
    // even a short input goes through all steps.
    int32_t Next() { return at < size ? data[at++] : 0; }
};

void Attach(CWMemFile& file, const uint8_t* data, size_t size) {
    // The extra byte keeps the request above zero when the input is empty; the file is still told
    // of size bytes only.
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
}

// Builds one survey from the tail and applies it to each open objective. Armies count from 1, so
// slot 0 is left as constructed. Men come in steps of 7 up to 1785, and commanders run from 0 to
// 2.
void Survey(MapLocationSet& set, Bytes& bytes) {
    ObjectiveSurvey survey;
    for (int32_t a = 1; a <= kSurveyArmies; ++a) {
        survey.men[a] = bytes.Next() * 7;
        survey.commanders[a] = bytes.Next() % 3;
    }
    const int32_t count = bytes.Next() % 6;
    // The count is asked for again on each pass, so the loop follows the set if an update changes
    // which objectives are open.
    for (int32_t n = 0; n < CountOpenObjectives(set); ++n)
        UpdateObjectiveHold(set, OpenObjectiveIndex(set, n), 3600, count, survey);
}

void Command(MapLocationSet& set, Bytes& bytes) {
    GameCommand command = FreshGameCommand();
    command.code = bytes.Next() & 1 ? CmdObjActivate : CmdLogMsg;
    // Ranges from -2 to 253, so the command also meets negative indexes and ones far past the end
    // of a short location list.
    command.arg = bytes.Next() - 2;
    // A text of 0 to 255 letters, to exercise both an empty text and one longer than a short
    // field.
    SetCommandText(command.text, std::string(static_cast<size_t>(bytes.Next()), 'm'));
    ExecLocationCommand(command, set);
}

void Views(MapLocationSet& set, Bytes& bytes) {
    UpdateObjectiveVars(set);
    int32_t priority = 0;
    // Walks the indexes from 0 until SetObjectiveVars refuses one, so At is asked only for an
    // index that was just accepted.
    for (int32_t i = 0; SetObjectiveVars(i, set, priority); ++i)
        ObjectiveTip(*set.At(i));
    std::vector<std::string> list;
    FillObjectiveList(set, list);
    std::string text;
    ObjectiveHoldStatusRange(text, set, bytes.Next() % 3, {});
    // Both fuzzed values fit int16_t: the first runs from -128 to 127, the second from -25600 to
    // 25400 (255 * 200 - 25600).
    const std::vector<int16_t> values{0, 0,
                                      0, static_cast<int16_t>(bytes.Next() - 128),
                                      0, static_cast<int16_t>(bytes.Next() * 200 - 25600)};
    const FixedPos box[4] = {FixedPos{}, FixedPos{}, FixedMax, FixedMax};
    int32_t best = 0;
    MapLocation* bestLocation = nullptr;
    SumObjectiveValuesInArea(set, box, values, bytes.Next() % 3, best, bestLocation);
    std::vector<int32_t> slots(4, -1);
    MarkMajorObjectivesInArea(set, box, slots);
}

// The same bytes are used twice: as the text of the location file and, from their start again, as
// the numbers that drive the steps. Apart from the readers' own work nothing is compared here; the
// run only has to finish.
void RunLocations(const uint8_t* data, size_t size) {
    MapLocationSet set;
    CWMemFile file;
    Attach(file, data, size);
    ReadMapLocations(set, file);
    Bytes bytes{data, size};
    for (int step = 0; step < 8; ++step) {
        // Time moves on by 0 to 91800 before the expiry check, and a zero byte leaves it standing.
        // Eight steps add at most 734400.
        CurrentGameTime += bytes.Next() * 360;
        ExpireObjectives(set, 360);
        Survey(set, bytes);
        Command(set, bytes);
    }
    CWMemFile recording;
    WriteObjectiveLines(set, recording);
    Views(set, bytes);
}

void RunFormat(const uint8_t* data, size_t size) {
    // Built with an explicit size because the input has no terminating zero; c_str below supplies
    // one.
    const std::string format(reinterpret_cast<const char*>(data), size);
    // One letter for each argument of the FormatString call below, in the same order: three
    // strings, three integers, a double, three integers. Change both together, or the checker will
    // pass formats that read the wrong argument type.
    if (!PrintfFormatMatches(format, "sssdddfddd"))
        return;
    std::string out;
    FormatString(out, format.c_str(), "name", "owner", "kind", 1, 2, 3, 4.5, 6, 7, 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VariableStore store;
    static TestLanguage language{{"IDS_OBJLINE", "%s %s %s %d %d %d %f %d %d %d"}};
    // Runs once, on the first input. App.variables keeps a pointer to store, which is why store is
    // static.
    static const bool ready = [] {
        OpenGameLog("/dev/null");
        App.variables = &store;
        UnitsPerYard = FixedPos::FromInt(2);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    // Globals outlive an input, so the clock is set back to make a run depend on its own bytes and
    // not on the ones before.
    CurrentGameTime = 0;
    // An odd first byte tests a format, an even one the locations: the character '1' (0x31) picks
    // the format, '0' (0x30) the file.
    if (data[0] & 1)
        RunFormat(data + 1, size - 1);
    else
        RunLocations(data + 1, size - 1);
    return 0;
}
