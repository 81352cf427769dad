/*
 * Makes a tree node knowing just its row and key; links and counts keep their defaults.
 */
#include "game/units/OobEntry.h"

OobEntry::OobEntry(int32_t rowIndex, const OobKey& key) : rowIndex(rowIndex), key(key) {}
