// Feeds arbitrary bytes to the table readers: the line reader, the field
// operations in an order chosen by the input, and the INI parser.
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The line comes in by value, so whatever the operations do to it leaves the caller's string
// alone. Bit 0 of the selector picks the separator, and the whole byte picks the first operation.
void RunFieldOps(uint8_t selector, std::string line) {
    const char separator = (selector & 1) ? ',' : ' ';
    std::string field;
    char buffer[256];
    int32_t number = 0;
    FixedPos fixed;
    // The cap of 64 steps ends the loop even when an operation takes nothing off the line.
    for (int step = 0; step < 64 && !line.empty(); ++step) {
        // The selector only shifts the starting point of a fixed cycle: 6 runs cases 6, 7, 0, 1
        // and so on.
        switch ((selector + step) % 8) {
        case 0:
            CsvGetField(line, separator, field, step % 4);
            break;
        case 1:
            CsvGetFieldText(line, buffer, 1 + step % 3);
            break;
        case 2:
            CsvGetFieldInt(line, separator, number, 1 + step % 2);
            break;
        case 3:
            CsvReadFixed(line, fixed, separator);
            break;
        case 4: {
            RECT rect;
            CsvReadRect(line, rect);
            break;
        }
        case 5: {
            double d;
            CsvReadDouble(line, d, separator);
            float f;
            CsvReadFloat(line, f);
            break;
        }
        case 6: {
            uint32_t u;
            int64_t wide;
            CsvReadUInt(line, u);
            CsvReadInt64(line, wide);
            break;
        }
        default:
            // The field holds what the last case 0 step left, or nothing when none has run yet.
            CsvCopyFields(field, line, 2);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    CWMemFile file;
    // The fuzzer's input must not be changed, so the file is given a heap copy.
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
    std::string line;
    for (int lines = 0; lines < 256 && file.Tell() < file.Size(); ++lines) {
        ReadTextLine(line, file, data[0] & 2);
        RunFieldOps(data[0], line);
    }
    // The line loop moved the position, so it goes back for the INI parser to see the same bytes.
    file.Rewind();
    IniMap map;
    ParseIni(file, map);
    file.Close();
    return 0;
}
