/*
 * Saves or loads the rows of an order of battle through a single routine: a header text, the row
 * count, then the rows.
 */
#include "game/battle/OobFiles.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/units/OrderOfBattle.h"

void OrderOfBattle::Serialize(SaveArchive& archive) {
    std::string header = kSandboxOobHeader;
    archive.Text(header, 0);
    int32_t count = static_cast<int32_t>(rows.size());
    archive.Int(count, 0);
    if (archive.storing) {
        for (std::string& row : rows)
            archive.Text(row, 0);
        return;
    }
    // Every row takes at least its four length bytes.
    if (count < 0 || static_cast<uint32_t>(count) > archive.BytesLeft() / 4) {
        Log("Order of battle: %d rows do not fit the file", count);
        archive.MarkFailed();
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        std::string row;
        archive.Text(row, 0);
        rows.push_back(std::move(row));
    }
    // ids_ may hold row indexes from before the load; RowIndexOfId builds it again when next
    // asked.
    ids_.clear();
}
