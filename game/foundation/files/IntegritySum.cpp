/*
 * Builds a weighted 64-bit sum over 32-bit numbers, taken from text fields or from raw
 * little-endian words. Each number is multiplied by the next weight of a repeating table, so a
 * number's place in the sequence counts as well as its value. The weight position runs on across
 * lines and files.
 */
#include "game/foundation/files/IntegritySum.h"

#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"

uint32_t IntegritySum::Term(int32_t value) {
    const uint32_t product =
        static_cast<uint32_t>(package::kSumWeights[static_cast<size_t>(weight_)]) *
        static_cast<uint32_t>(value);
    weight_ = (weight_ + 1) % static_cast<int>(package::kSumWeights.size());
    return product;
}

// The product wraps at 32 bits and is then sign-extended: 0xFFFFFFFF is added as -1, which lowers
// the 64-bit sum by one.
void IntegritySum::Add(int32_t value) {
    value_ += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(Term(value))));
}

void IntegritySum::Remove(int32_t value) {
    value_ -= static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(Term(value))));
}

// Starts at the file's current position, without rewinding. CsvReadInt has to shorten `line` for
// the inner loop to end; an empty line uses up no weight.
template <typename Step> void IntegritySum::ForEachField(CWMemFile& file, Step step) {
    std::string line;
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        while (!line.empty()) {
            int32_t value = 0;
            CsvReadInt(line, value, ',');
            step(value);
        }
    }
}

void IntegritySum::AddTextLines(CWMemFile& file) {
    ForEachField(file, [this](int32_t value) { Add(value); });
}

void IntegritySum::RemoveTextLines(CWMemFile& file) {
    ForEachField(file, [this](int32_t value) { Remove(value); });
}

void IntegritySum::AddWords(CWMemFile& file) {
    file.Rewind();
    const uint32_t size = file.Size();
    if (size < 8)
        return;
    // Stops before the last whole word: 12 bytes give two words and 8 give one.
    for (uint32_t word = 0; word + 1 < size / 4; ++word) {
        uint8_t bytes[4];
        file.Read(bytes, 4);
        Add(static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                 uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24));
    }
}

// VerifySum takes this off the stored sum, and what is left must equal the sum of the contents.
uint64_t PackageSumSeed(uint64_t buildTime) {
    return buildTime + package::kSumAddend;
}

bool EntryIsSummed(const std::string& name) {
    const std::string lower = LowerText(name);
    return (ContainsAfterFirst(lower, ".csv") || ContainsAfterFirst(lower, ".dat")) &&
           lower.find("vuxmp3.csv") == std::string::npos &&
           lower.find("vuxwav.csv") == std::string::npos;
}
