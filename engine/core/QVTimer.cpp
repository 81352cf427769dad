/*
 * Turns differences between clock readings into ticks. Initialize must come first: it probes the
 * clocks through sources_, settles which one serves and at what rate, and takes the first reading.
 * GetTicks then measures from the previous reading and moves it on, while the profiling slots keep
 * separate start readings and leave the total alone. The measured processor rate is shared by all
 * timers of the process.
 */
#include "engine/core/QVTimer.h"

#include "platform/win32/Clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include <atomic>

namespace Quorvane {
namespace {

bool MachineHasTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID leaf 1 reports the time-stamp counter in bit 4 of EDX.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & (1u << 4)) != 0;
#else
    return false;
#endif
}

uint64_t MachineTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

bool MachinePerformanceFrequency(int64_t* frequency) {
    LARGE_INTEGER value;
    const bool ok = QueryPerformanceFrequency(&value) != 0;
    *frequency = ok ? value.QuadPart : 0;
    return ok;
}

bool MachinePerformanceCounter(int64_t* count) {
    LARGE_INTEGER value;
    const bool ok = QueryPerformanceCounter(&value) != 0;
    *count = ok ? value.QuadPart : 0;
    return ok;
}

uint32_t MachineTickCount() {
    return GetTickCount();
}

// Counts of the time-stamp counter per second, measured once per process.
std::atomic<int64_t> gProcessorFrequency{0};

} // namespace

QVTimerSources QVTimerSources::Machine() {
    return {MachineHasTimeStampCounter, MachineTimeStampCounter, MachinePerformanceFrequency,
            MachinePerformanceCounter, MachineTickCount};
}

QVTimer::QVTimer() : sources_(QVTimerSources::Machine()) {}

QVTimer::QVTimer(const QVTimerSources& sources) : sources_(sources) {}

void QVTimer::Initialize(int32_t ticksPerSecond) {
    hasTimeStampCounter_ = sources_.hasTimeStampCounter() ? 1 : 0;
    int64_t performanceFrequency = 0;
    hasPerformanceCounter_ = sources_.performanceFrequency(&performanceFrequency) ? 1 : 0;
    // Kept as the rate for the performance counter; replaced below only if the time-stamp counter
    // is measured, because CounterTicks must divide by the rate of the clock in use.
    frequency_ = performanceFrequency;
    ticksPerSecond_ = ticksPerSecond;
    if (hasTimeStampCounter_) {
        // A counter whose rate cannot be measured is not used.
        const int64_t measured = GetProcessorFrequency();
        hasTimeStampCounter_ = measured > 0 ? 1 : 0;
        if (measured > 0) {
            frequency_ = measured;
        }
    }
    // Chosen only now, since the measurement may have ruled out the time-stamp counter.
    const Source source = CurrentSource();
    if (source == Source::TickCount) {
        lastTickCount_ = sources_.tickCount();
    } else {
        lastCount_ = ReadCounter(source);
    }
    // With the reading just stored, this adds only the tiny span since then, not the time since
    // the clock's zero.
    GetTicks();
}

QVTimer::Source QVTimer::CurrentSource() const {
    if (hasTimeStampCounter_) {
        return Source::TimeStamp;
    }
    return hasPerformanceCounter_ ? Source::Performance : Source::TickCount;
}

int64_t QVTimer::ReadCounter(Source source) const {
    if (source == Source::TimeStamp) {
        return static_cast<int64_t>(sources_.timeStampCounter());
    }
    if (source == Source::Performance) {
        int64_t count = 0;
        sources_.performanceCounter(&count);
        return count;
    }
    return sources_.tickCount();
}

float QVTimer::CounterTicks(int64_t difference) const {
    // Doubles keep large counts exact before the final narrowing. At 10,000,000 counts per second
    // and 60 ticks, a difference of 500,000 is 0.05 s, or 3 ticks.
    return static_cast<float>(static_cast<double>(difference) / static_cast<double>(frequency_) *
                              ticksPerSecond_);
}

float QVTimer::TickCountTicks(uint32_t difference) const {
    const float millisecond = 0.001f;
    return static_cast<float>(static_cast<float>(difference) * ticksPerSecond_ * millisecond);
}

float QVTimer::GetTicks() {
    // With a rate of 0 each call reports one tick, reads no clock and leaves the total as it was.
    float result = 1.0f;
    if (ticksPerSecond_ != 0) {
        const Source source = CurrentSource();
        if (source == Source::TickCount) {
            const uint32_t now = sources_.tickCount();
            // Unsigned subtraction survives the wrap of the millisecond count: from 0xFFFFFFF0 to
            // 0x10 gives 32.
            result = TickCountTicks(now - lastTickCount_);
            lastTickCount_ = now;
        } else {
            const int64_t now = ReadCounter(source);
            result = CounterTicks(now - lastCount_);
            lastCount_ = now;
        }
        total_ += result;
    }
    lastTicks_ = result;
    return result;
}

void QVTimer::StartProfiling(int32_t slot) {
    if (slot >= 0 && slot < kProfilingSlots) {
        // The raw reading is stored, so Initialize must not change the clock between start and
        // end.
        profiling_[slot] = ReadCounter(CurrentSource());
    }
}

float QVTimer::EndProfiling(int32_t slot) {
    if (slot < 0 || slot >= kProfilingSlots) {
        return 0.0f;
    }
    const Source source = CurrentSource();
    const int64_t now = ReadCounter(source);
    if (source == Source::TickCount) {
        // The readings were widened to 64 bits; cutting the difference back to 32 restores the
        // wrap handling of GetTicks. The slot is not cleared, so it can be read again.
        return TickCountTicks(static_cast<uint32_t>(now - profiling_[slot]));
    }
    return CounterTicks(now - profiling_[slot]);
}

// Time-stamp counts per second: five trials of a fixed busy loop, each timed by
// both counters; the trial with the longest performance-counter span is kept.
// 0 when no trial could be timed.
int64_t QVTimer::GetProcessorFrequency() const {
    // The first successful measurement serves every later timer, whatever sources that timer was
    // given.
    const int64_t cached = gProcessorFrequency.load();
    if (cached > 0) {
        return cached;
    }
    int64_t keptPerformance = 0;
    uint64_t keptStamps = 0;
    for (int trial = 0; trial < 5; ++trial) {
        int64_t performanceStart = 0;
        int64_t performanceEnd = 0;
        // The performance readings enclose the time-stamp readings, so both cover the same loop.
        sources_.performanceCounter(&performanceStart);
        const uint64_t stampStart = sources_.timeStampCounter();
        // volatile stops the compiler from removing the loop.
        volatile int32_t counter = 0;
        while (counter < 500000) {
            counter = counter + 1;
        }
        const uint64_t stampEnd = sources_.timeStampCounter();
        sources_.performanceCounter(&performanceEnd);
        // Starting from 0, this also drops trials in which the performance counter did not
        // advance.
        if (performanceEnd - performanceStart > keptPerformance) {
            keptPerformance = performanceEnd - performanceStart;
            keptStamps = stampEnd - stampStart;
        }
    }
    int64_t performanceFrequency = 0;
    if (keptPerformance <= 0) {
        return 0;
    }
    const double seconds = sources_.performanceFrequency(&performanceFrequency)
                               ? static_cast<double>(keptPerformance) / performanceFrequency
                               : static_cast<double>(keptPerformance);
    // A span of 20,000 at 10,000,000 per second is 0.002 s; 6,000,000 stamps in it give
    // 3,000,000,000 per second.
    const auto result = static_cast<int64_t>(static_cast<double>(keptStamps) / seconds);
    gProcessorFrequency.store(result);
    return result;
}

} // namespace Quorvane
