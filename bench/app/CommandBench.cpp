// The command parser on unit orders, and the vocabulary's name lookup (its
// folded-name index) against a plain hash lookup of the same names.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "tests/game/app/commands/FakeRoster.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The list is built on the first call and shared afterwards. Entry i is the name of code i, which
// lets BM_HashLookupOfNames use the index as the code.
const std::vector<std::string>& VocabularyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int32_t code = 0; code < CommandCount; ++code)
            all.emplace_back(CommandName(code));
        return all;
    }();
    return names;
}

void BM_ParseUnitOrders(benchmark::State& state) {
    // Declared before the services that point to it, so it is destroyed after them.
    FakeRoster roster;
    FakeServices services;
    services.roster = &roster;
    services.formations["LINE"] = 1;
    roster.Add("SMITH");
    roster.Add("JONES");
    // SMITH and LINE are registered in upper case but ordered here in lower case, so the mix
    // includes names whose case differs.
    const std::string orders[] = {"moveto",
                                  "Aadvance",
                                  "wheelleft:22.5",
                                  "movefwd:50:1",
                                  "form:line",
                                  "movespec:north:100",
                                  "courier:JONES:go",
                                  "movespec:leftflankof:smith",
                                  "addcommqueue:Mtarget:x"};
    size_t i = 0;
    for (auto _ : state) {
        // Each order starts from a fresh command so that no field of the previous one carries
        // over; the reset is part of the measured time.
        GameCommand command = FreshGameCommand();
        // The nine orders take turns: iteration 9 is back at "moveto". The reported rate is
        // therefore an average over the mix.
        benchmark::DoNotOptimize(ParseCommand(command, orders[i % std::size(orders)], 0, 1));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CommandCodeFromName(benchmark::State& state) {
    // Fetched ahead of the loop to keep building the list out of the timing.
    const std::vector<std::string>& names = VocabularyNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommandCodeFromName(names[i % names.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

// The baseline: the same names in a hash map, the name folded to lower case
// first as the index does.
void BM_HashLookupOfNames(benchmark::State& state) {
    const std::vector<std::string>& names = VocabularyNames();
    std::unordered_map<std::string, int32_t> codes;
    for (int32_t code = 0; code < CommandCount; ++code)
        codes.emplace(names[static_cast<size_t>(code)], code);
    // Kept outside the loop so that assign can reuse its buffer instead of allocating for each
    // name.
    std::string folded;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = names[i % names.size()];
        folded.assign(name);
        // Folds only A to Z, whatever the locale: 'Q' becomes 'q', while digits and signs stay as
        // they are.
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const auto found = codes.find(folded);
        benchmark::DoNotOptimize(found == codes.end() ? -1 : found->second);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ParseUnitOrders);
BENCHMARK(BM_CommandCodeFromName);
BENCHMARK(BM_HashLookupOfNames);
