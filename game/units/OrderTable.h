// The kinds of order headquarters give, as the AI module hands them over:
// known by name, numbered in array order, with their translated texts.
#pragma once

#include "plugins/include/vux_ai.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct OrderDef {
    // 1 for the first record, counting up.
    int32_t number = 0;
    const VuxOrderRecord* record = nullptr;
    // Upper case.
    std::string name;
    std::string text;
};

class OrderTable {
public:
    void Clear() { orders.clear(); }
    // By name in any case; null when unknown.
    const OrderDef* Find(const std::string& name) const;
    // The name of the order whose value is nearest the wanted one, shifted
    // by the arm (artillery -60, cavalry +40); the first of equals in table
    // order; "" for an empty table.
    const char* NearestByValue(int32_t wanted, int32_t arm) const;

    std::map<std::string, std::unique_ptr<OrderDef>> orders;
};

// Builds the table from the current AI order array.
void LoadOrders(OrderTable& table);
