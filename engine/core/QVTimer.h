// Elapsed time in ticks of a rate the caller chooses, from the processor's
// time-stamp counter, the performance counter or the millisecond tick count,
// whichever the machine offers first.
#pragma once

#include <cstdint>

namespace Quorvane {

// The clocks the timer reads. The defaults are the machine's; tests put their
// own in place to drive the timer.
struct QVTimerSources {
    bool (*hasTimeStampCounter)();
    uint64_t (*timeStampCounter)();
    bool (*performanceFrequency)(int64_t* frequency);
    bool (*performanceCounter)(int64_t* count);
    uint32_t (*tickCount)();

    static QVTimerSources Machine();
};

class QVTimer {
public:
    static constexpr int32_t kProfilingSlots = 16;

    QVTimer();
    explicit QVTimer(const QVTimerSources& sources);

    void Initialize(int32_t ticksPerSecond);
    // Ticks elapsed since the previous call; 1 before Initialize.
    float GetTicks();
    void StartProfiling(int32_t slot);
    // Ticks since StartProfiling of the same slot.
    float EndProfiling(int32_t slot);

    float GetTotal() const { return total_; }
    float GetRate() const { return static_cast<float>(ticksPerSecond_); }
    float GetLastTicks() const { return lastTicks_; }

private:
    enum class Source { TimeStamp, Performance, TickCount };

    Source CurrentSource() const;
    int64_t ReadCounter(Source source) const;
    float CounterTicks(int64_t difference) const;
    float TickCountTicks(uint32_t difference) const;
    int64_t GetProcessorFrequency() const;

    QVTimerSources sources_;
    int32_t ticksPerSecond_ = 0;
    int64_t frequency_ = 1000;
    int64_t lastCount_ = 0;
    uint32_t lastTickCount_ = 0;
    float total_ = 0.0f;
    int32_t hasTimeStampCounter_ = 0;
    int32_t hasPerformanceCounter_ = 0;
    int64_t profiling_[kProfilingSlots] = {};
    float lastTicks_ = 0.0f;
};

} // namespace Quorvane
