/*
 * Assembles the AI callback table from one fill function per family and names its entries for the
 * log.
 */
#include "game/units/AiCallbackTable.h"

#include "game/foundation/log/GameLog.h"

#include <array>

namespace {

// The macro turns each entry of the shared list into its name as text. AiEntryName subscripts this
// array with the entry's index, so the list must stay in index order.
constexpr std::array<const char*, VUX_AI_ENTRY_COUNT> kEntryNames = {
#define VUX_ENTRY_NAME(index, result, name, parameters) #name,
    VUX_AI_ENTRIES(VUX_ENTRY_NAME)
#undef VUX_ENTRY_NAME
};

std::array<bool, VUX_AI_ENTRY_COUNT> notedEntries{};

} // namespace

void BuildAiCallbackTable(AiCallbackTable& table) {
    // Must come before the fills: it clears whatever an earlier build or a plug-in left, including
    // the data words.
    table = AiCallbackTable{};
    FillValueEntries(table);
    FillGameEntries(table);
    FillPendingEntries(table);
    FillUnitEntries(table);
    FillCourierEntries(table);
    FillDivisionEntries(table);
    FillHqEntries(table);
}

const char* AiEntryName(int index) {
    return index >= 0 && index < VUX_AI_ENTRY_COUNT ? kEntryNames[static_cast<size_t>(index)] : "";
}

void NoteEntryNotBuilt(int index) {
    if (index < 0 || index >= VUX_AI_ENTRY_COUNT || notedEntries[static_cast<size_t>(index)])
        return;
    notedEntries[static_cast<size_t>(index)] = true;
    Log("AI callback %s (%d) is not available yet", AiEntryName(index), index);
}
