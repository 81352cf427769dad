/*
 * Holds the table of scenario names and finds a name's index by a linear search that ignores case,
 * so the order of the entries decides the index callers get.
 */
#include "game/scenario/BuiltinScenarios.h"

#include <cctype>

std::array<std::string, kBuiltinScenarioCount> BuiltinScenarios = {
    "Demo",           "Harrow Ford", "Kestrel Ridge", "Alderwick",      "Saltmarsh Road",
    "Greyfen Mill",   "Brackenhill", "Dunmore Gap",   "Oxley Heights",  "Fallow Creek",
    "Corran Bridge",  "Westby Farm", "Lantern Hill",  "Marrow Wood",    "Stonecross",
    "Hallam Church",  "Thornbury",   "Eastmere",      "Redwater Ferry", "Copse at Vell",
    "The Long March",
};

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // may hold for letters outside ASCII.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

int FindBuiltinScenario(const std::string& name) {
    for (int i = 0; i < kBuiltinScenarioCount; ++i) {
        if (SameNoCase(BuiltinScenarios[static_cast<size_t>(i)], name))
            return i;
    }
    return -1;
}
