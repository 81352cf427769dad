// The handlers of the unit orders, one per command code, shared between the
// order files of the unit class.
#pragma once

#include <cstdint>

class CUnit;
struct GameCommand;

// Runs one order on an accepted unit; true when the code was handled.
using OrderHandler = bool (*)(CUnit& unit, GameCommand& command);

// The handler of a code; null outside the table and for codes that are not
// unit orders.
OrderHandler FindOrderHandler(int32_t code);

// The handlers of each group, entered into the table by code.
void AddMoveOrders(OrderHandler* table);
void AddActionOrders(OrderHandler* table);
void AddStateOrders(OrderHandler* table);

// The order's amount becomes the halt range unless it is zero.
void TakeHaltRange(CUnit& unit, const GameCommand& command);
// Remembers the cover the unit leaves when it stands in cover or a fort.
void NoteOrderCover(CUnit& unit);
