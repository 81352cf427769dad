// Profiling stopwatches: a CBench times one step of work under a label
// ("Group,Step") and adds the run to that label's record in gBenchMark. Both
// deliverables share the one table and the one switch, which the engine exports.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct SBench {
    uint32_t calls = 0;
    uint32_t total = 0; // milliseconds
    uint32_t max = 0;
    uint32_t min = 2147483647;
    uint32_t highCalls = 0; // runs of at least 1 ms
    uint32_t over5 = 0;     // runs of 6 to 10 ms
    uint32_t over10 = 0;    // 11 to 15 ms
    uint32_t over15 = 0;    // 16 to 20 ms
    uint32_t over20 = 0;    // more than 20 ms

    float Avg() const;
    float HighAvg() const;
    // Adds one run of `elapsed` milliseconds.
    void Record(uint32_t elapsed);
};

extern std::unordered_map<std::string, SBench> gBenchMark;
// Timing on (non-zero) or off for the whole process.
extern int32_t gbBench;

class CBench {
public:
    explicit CBench(const char* label, const char* detail = nullptr);
    CBench(const CBench&) = default;
    CBench& operator=(const CBench&) = default;
    ~CBench();

    // Stops the stopwatch and records the run once; later calls record nothing.
    void End();

private:
    std::string label_;
    std::string detail_;
    uint32_t start_ = 0; // tick count at construction; 0 = not running
};
