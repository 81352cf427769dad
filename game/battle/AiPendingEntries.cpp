// Callbacks 68-327 drive units, headquarters, divisions, armies, couriers and
// the sandbox campaign. Until the unit classes and the command steps behind
// them exist, each logs once that it was called and answers 0 or null.
#include "game/units/AiCallbackTable.h"

#include <type_traits>

namespace {

template <int Index, class Result, class... Args> Result NotBuilt(Args...) {
    NoteEntryNotBuilt(Index);
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

template <int Index, class Result, class... Args> void SetNotBuilt(Result (*&slot)(Args...)) {
    slot = &NotBuilt<Index, Result, Args...>;
}

constexpr int kFirstPending = 68;

} // namespace

void FillPendingEntries(AiCallbackTable& table) {
#define VUX_PENDING_ENTRY(index, result, name, parameters)                                         \
    if constexpr (index >= kFirstPending)                                                          \
        SetNotBuilt<index>(table.name);
    VUX_AI_ENTRIES(VUX_PENDING_ENTRY)
#undef VUX_PENDING_ENTRY
}
