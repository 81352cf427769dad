/*
 * Turns the AI module's order records into a table keyed by upper-case name, then answers lookups
 * by name and by nearest value. LoadOrders empties and refills the table; entries keep pointers to
 * the records, so those must outlive them.
 */
#include "game/units/OrderTable.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/foundation/text/FormatString.h"
#include "game/units/AiDataWalk.h"
#include "game/units/AiModules.h"
#include "game/units/CUnit.h"

#include <cstdlib>

namespace {

constexpr int32_t kArtilleryShift = -60;
constexpr int32_t kCavalryShift = 40;

std::string Upper(std::string text) {
    return StrToUpper(text);
}

} // namespace

void LoadOrders(OrderTable& table) {
    App.ShowLoadingText("#{IDS_Loading_Orders}", 0);
    table.Clear();
    int32_t number = 0;
    for (const VuxOrderRecord* record : WalkOrders(CurrentAiData.orders)) {
        auto def = std::make_unique<OrderDef>();
        def->number = ++number;
        def->record = record;
        def->name = Upper(AiName(record->name));
        def->text = AiName(record->textKey);
        LocalizeText(def->text, false, true);
        // A later record with the same upper-case name replaces the earlier one, whose number then
        // goes unused. The move takes effect in the assignment, after the key is read.
        table.orders[def->name] = std::move(def);
    }
}

const OrderDef* OrderTable::Find(const std::string& name) const {
    const auto found = orders.find(Upper(name));
    return found == orders.end() ? nullptr : found->second.get();
}

const char* OrderTable::NearestByValue(int32_t wanted, int32_t arm) const {
    // Held in 64 bits so the shift cannot overflow: 100 becomes 40 for artillery and 140 for
    // cavalry.
    int64_t aim = wanted;
    if (arm == kBranchArtillery)
        aim += kArtilleryShift;
    else if (arm == kBranchCavalry)
        aim += kCavalryShift;
    const OrderDef* best = nullptr;
    int64_t bestDistance = 0;
    for (const auto& [name, def] : orders) {
        const int64_t distance = std::llabs(aim - def->record->value);
        if (!best || distance < bestDistance) {
            best = def.get();
            bestDistance = distance;
        }
    }
    return best ? best->name.c_str() : "";
}
