// Arrays an AI module might hand over, made from arbitrary bytes: the walks
// must stop at their end marks or the record limit, and the tables built from
// them must answer every question without reading past what they were given.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/AiModules.h"
#include "game/units/BattlePlans.h"
#include "game/units/CUnit.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills play, personality and order arrays by repeating the input, lays usable text pointers over
// the raw bytes, publishes the arrays in CurrentAiData and has AskTables load and question the
// tables. The answers are not compared with anything; an input fails only by breaking the run. The
// pointers must be set before the load. The arrays hold one record more than the limit, so a walk
// stopped only by VUX_AI_MAX_RECORDS still ends inside them.
constexpr size_t kRecords = VUX_AI_MAX_RECORDS + 1;
// Personalities asked for a standing order, and plays given order names.
constexpr size_t kAskedEntries = 16;
constexpr int kProbes[] = {-1000, -1, 0, 1, 2, 3, 13, 50, 100, 255, 1000, 30000};

// Stands wherever at says and agrees to engage any unit, so AskTables can place its units freely.
class FakeUnit : public CUnit {
public:
    FixedVec2 Location() const override { return at; }
    bool CanEngageUnit(CUnit*, int) override { return true; }
    FixedVec2 at;
};

// Fills `size` bytes from the input, over and over.
void FillCycling(void* to, size_t size, const uint8_t* data, size_t length) {
    auto* out = static_cast<uint8_t*>(to);
    size_t filled = std::min(size, length);
    std::memcpy(out, data, filled);
    // The filled part stays a multiple of length until the last round, so copying from the start
    // continues the cycle and doubles it: 3 bytes into 20 fill 3, 6, 12, then 20. A length of 0
    // would divide by zero, so callers must not pass it.
    while (filled < size) {
        const size_t part = std::min(filled / length * length, size - filled);
        std::memcpy(out + filled, out, part);
        filled += part;
    }
}

// The texts names may point to: pieces of the input, an empty one, a long one.
std::vector<std::string> Texts(const uint8_t* data, size_t size) {
    std::vector<std::string> texts = {"", std::string(400, 'n')};
    const std::string input(reinterpret_cast<const char*>(data), size);
    // A piece may contain zero bytes, and read as a C string it then ends early.
    for (size_t at = 0; at < input.size() && texts.size() < 16; at += 7)
        texts.push_back(input.substr(at, 7));
    return texts;
}

// With 16 texts, byte 20 gives null, 16 the empty text and 17 the long one. The pointer is good
// only while texts lives unchanged.
const char* PickText(const std::vector<std::string>& texts, uint8_t byte) {
    return byte % 5 == 0 ? nullptr : texts[byte % texts.size()].c_str();
}

void AskTables(const VuxPlayRecord* plays) {
    PersonalityTable personalities;
    LoadPersonalities(personalities);
    OrderTable orders;
    LoadOrders(orders);
    BattlePlanTable plans;
    plans.TakeAiValues(plays);
    FakeUnit hq;
    hq.m_attrLevel.assign(10, 4);
    for (const int p : kProbes) {
        personalities.Find(p);
        // The mask keeps the second argument within 0 to 3 for negative probes too: -1 gives 3 and
        // -1000 gives 0.
        orders.NearestByValue(p, p & 3);
        plans.RandomAiValue(p, p / 3);
        plans.AiValueAtLeast(p);
        GameCommand out{};
        for (size_t i = 0; i < personalities.entries.size() && i < kAskedEntries; ++i)
            personalities.entries[i]->PickStandingOrder(FixedPos::FromInt(p), p, out, hq);
    }
    // Input may yield no plays at all, and then there is no first entry to assign from.
    if (!plans.aiValues.empty()) {
        std::array<FakeUnit, 4> units;
        std::vector<CUnit*> list;
        for (size_t i = 0; i < units.size(); ++i) {
            units[i].at = FixedVec2::FromInts(static_cast<int32_t>(i) * 40, 0);
            list.push_back(&units[i]);
        }
        // These are not cleared between pairs, so each later pair starts from what the earlier
        // ones left.
        std::array<FixedVec2, VUX_AI_PLAY_ENTRIES> positions{};
        std::array<int32_t, VUX_AI_PLAY_ENTRIES> used{};
        std::array<CUnit*, VUX_AI_PLAY_ENTRIES> assigned{};
        for (int pair = 0; pair < VUX_AI_PLAY_PAIRS; ++pair)
            AssignNearestUnits(list, pair, plans.aiValues[0]->entries, positions.data(),
                               used.data(), assigned.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    static std::vector<VuxPlayRecord> plays(kRecords);
    static std::vector<VuxPersonality> personalities(kRecords);
    static std::vector<VuxOrderRecord> orders(kRecords);
    // Also keeps the length in FillCycling and the divisor of i % size below from being 0.
    if (size < 2)
        return 0;
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    const std::vector<std::string> texts = Texts(data, size);
    FillCycling(plays.data(), plays.size() * sizeof(VuxPlayRecord), data, size);
    FillCycling(personalities.data(), personalities.size() * sizeof(VuxPersonality), data, size);
    FillCycling(orders.data(), orders.size() * sizeof(VuxOrderRecord), data, size);
    for (size_t i = 0; i < kAskedEntries; ++i) {
        for (VuxPlayEntry& entry : plays[i].entries)
            for (VuxPlayPair& pair : entry.pairs)
                pair.order = PickText(texts, pair.number);
    }
    // The raw bytes left here are no valid addresses, so both pointers of every order are
    // replaced. Neighbouring bytes choose them, and the last one wraps round to data[0].
    for (size_t i = 0; i < kRecords; ++i) {
        orders[i].name = PickText(texts, data[i % size]);
        orders[i].textKey = PickText(texts, data[(i + 1) % size]);
    }
    CurrentAiData = {plays.data(), personalities.data(), orders.data()};
    AskTables(plays.data());
    // The orders point into texts, which ends with this call, so the global must not keep them.
    CurrentAiData = {};
    return 0;
}
