/*
 * Counts modes up to id -1, the table limit or a zero width, which an unfilled table has at its
 * first entry.
 */
#include "engine/core/QVDisplayModes.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

std::span<const QVVideoMode> DisplayModes(const QVEngine& engine) {
    size_t count = 0;
    while (count < static_cast<size_t>(kMaxModes) && engine.modeTable[count].id != -1 &&
           engine.modeTable[count].width > 0)
        ++count;
    return {engine.modeTable, count};
}

} // namespace Quorvane
