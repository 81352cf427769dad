// The 64-bit weighted sum that packages store and that peers compare: over the
// integer fields of text tables (package and scenario sums) or the 32-bit
// words of data files (rule-file and map sums). Every sum reads its lines the
// same way, so a builder and a checker always agree.
#pragma once
#include "game/foundation/files/CWMemFile.h"

#include <cstdint>
#include <string>

class IntegritySum {
public:
    explicit IntegritySum(uint64_t start) : value_(start) {}

    // Adds the weighted value; the weight index runs on across calls.
    void Add(int32_t value);
    // Takes away what Add would add; used to check a stored sum.
    void Remove(int32_t value);
    // Every comma-separated field of every line as a decimal integer; the
    // file is read from its position to its end.
    void AddTextLines(CWMemFile& file);
    void RemoveTextLines(CWMemFile& file);
    // The file's data as little-endian 32-bit words, all but the last whole
    // word, when it holds at least 8 bytes.
    void AddWords(CWMemFile& file);

    uint64_t Value() const { return value_; }

private:
    uint32_t Term(int32_t value);
    template <typename Step> void ForEachField(CWMemFile& file, Step step);

    uint64_t value_;
    int weight_ = 0;
};

// The start of a package's sum: its build time plus the fixed addend.
uint64_t PackageSumSeed(uint64_t buildTime);
// Whether an entry of this name counts in a package sum: ".csv" or ".dat"
// after the first character, and neither of the two sound lists.
bool EntryIsSummed(const std::string& name);
