/*
 * Times labelled steps by the system tick count and sums them per label. A CBench notes the tick
 * when it is built with gbBench on, and End, called by hand or by the destructor, adds the elapsed
 * milliseconds to the label's SBench in gBenchMark under a lock.
 */
#include "engine/core/CBench.h"

#include "platform/win32/Clock.h"

#include <mutex>

std::unordered_map<std::string, SBench> gBenchMark;
int32_t gbBench = 0;

namespace {

// Steps timed on the worker pool record beside the main thread.
std::mutex recordLock;

} // namespace

float SBench::Avg() const {
    return calls == 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(calls);
}

float SBench::HighAvg() const {
    // Runs of 0 ms add nothing to total, so this is the mean of the others: 0, 0 and 6 give 6,
    // where Avg gives 2.
    return highCalls == 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(highCalls);
}

void SBench::Record(uint32_t elapsed) {
    const bool first = calls == 0;
    ++calls;
    total += elapsed;
    if (elapsed > 20) {
        ++over20;
    } else if (elapsed > 15) {
        ++over15;
    } else if (elapsed > 10) {
        ++over10;
    } else if (elapsed > 5) {
        ++over5;
    }
    if (elapsed > 0) {
        ++highCalls;
    }
    if (first || elapsed > max) {
        max = elapsed;
    }
    if (first || elapsed < min) {
        min = elapsed;
    }
}

CBench::CBench(const char* label, const char* detail)
    : label_(label ? label : ""), start_(gbBench ? GetTickCount() : 0) {
    if (detail) {
        detail_ = std::string("-") + detail;
    }
}

CBench::~CBench() {
    End();
}

void CBench::End() {
    if (start_ == 0 || !gbBench) {
        return;
    }
    const uint32_t elapsed = GetTickCount() - start_;
    const std::lock_guard<std::mutex> hold(recordLock);
    gBenchMark[label_].Record(elapsed);
    start_ = 0;
}
