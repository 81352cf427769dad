// Reads arbitrary text as a master file, as a scenario over a fixed master
// or as a sandbox file (the first byte picks), then builds the command tree,
// filters the command rows and runs every row operation on the store.
#include "game/app/shared/GameApp.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/OobRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The rows differ in length on purpose of coverage: after the 10, the first has eight more fields,
// the second nine and the last none, so a merge meets both full and short master rows.
const char* const kMaster = "header\n"
                            "u,A,a1,a2,1,0,0,0,0,0,BRIG,p,w,40,f,g,Line,10,1,2,3,4,5,6,7,8\n"
                            "u,B,b1,b2,1,1,0,0,0,0,LINE,p,w,40,f,g,Line,10,1,2,3,4,5,6,7,8,9\n"
                            "u,C,c1,c2,2,0,0,0,0,0,BRIG,p,w,40,f,g,Line,10\n";

void Attach(CWMemFile& file, const void* data, size_t size) {
    // One byte more than the data, so an empty input still asks malloc for a nonzero size.
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
}

void Read(int which, const uint8_t* data, size_t size, OrderOfBattle& store) {
    CWMemFile file;
    Attach(file, data, size);
    if (which == 0) {
        ReadMasterOob(file, "master", store);
    } else if (which == 1) {
        CWMemFile master;
        // strlen leaves out the terminating zero, so the master ends at its last line break as a
        // text file would.
        Attach(master, kMaster, std::strlen(kMaster));
        MergeScenarioOob(file, "scenario", master, "master", store);
    } else {
        ReadSandboxOob(file, "sandbox", store);
    }
    std::string masterName;
    // The read above has moved the position, so the file is rewound to let the detection see the
    // same text from the start.
    file.Rewind();
    DetectOobFile(file, masterName);
}

void RunRowOperations(OrderOfBattle& store, uint8_t seed) {
    const int32_t count = static_cast<int32_t>(store.rows.size());
    // The remainder by count + 1 gives 0 to count, so the index can be one past the last row and
    // an empty store causes no division by zero. With 3 rows, seed 7 gives index 3.
    const std::string id = store.RowId(seed % (count + 1));
    std::vector<std::string> out;
    store.CollectSubordinateIds(id, out);
    store.ParentRowId(id);
    store.CollectArmyRows(out, seed & 1);
    // Ranges from -1 to count, thus one step outside the rows at both ends: with 3 rows, seed 5
    // gives -1 and seed 4 gives 3.
    store.SplitRow(out, seed % (count + 2) - 1);
    store.SetRowField(seed % (count + 1), seed % 40, -seed);
    store.SetRowMainFormation(seed % (count + 1));
    // Here the index must name a real row, so the remainder is by count itself and an empty store
    // takes a default key instead.
    const OobKey key = count > 0 ? RowKey(store.rows[seed % count]) : OobKey{};
    store.SetUnitPose(FixedPose{}, key);
    store.RowIndexOfKey(key);
    store.DropLinkField();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    if (size == 0)
        return 0;
    App.mainFormation = "Column";
    OrderOfBattle store;
    Read(data[0] % 3, data + 1, size - 1, store);
    OobKey key;
    // Bit 2 swaps the first row's id for an empty one and bit 3 sets the flag. Both overlap the
    // remainder that picks the reader: byte 12 reads a master file with an empty id and the flag
    // on.
    store.BuildArmyTree(key, (data[0] & 4) ? std::string() : store.RowId(0), data[0] & 8);
    RunRowOperations(store, data[0]);
    OrderOfBattle leaders;
    // Works on a copy of the rows as the operations above left them, so the filter can't change
    // store.
    leaders.rows = store.rows;
    leaders.KeepSideLeaders(data[0] % 3);
    return 0;
}
