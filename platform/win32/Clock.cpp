/*
 * Derives the tick count and the performance counter from one steady clock, measured from kStart.
 * The tick count is either the raw milliseconds plus a bias or, while held, a stored value that
 * only Sleep and a new hold move; the performance counter ignores both.
 */
#include "platform/win32/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point kStart = Clock::now();
std::atomic<DWORD> gTickBias{0};
std::atomic<bool> gTickHeld{false};
std::atomic<DWORD> gHeldTick{0};

DWORD RawTickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart);
    return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
}

} // namespace

DWORD GetTickCount() {
    if (gTickHeld.load())
        return gHeldTick.load();
    return RawTickCount() + gTickBias.load();
}

DWORD timeGetTime() {
    return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - kStart);
    count->QuadPart = ns.count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    // A held clock moves by the time slept instead, so timed code runs at once.
    if (gTickHeld.load()) {
        gHeldTick.fetch_add(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace plat {

void SetTickCount(DWORD now) {
    // Unsigned wrap-around makes any target work: with raw 1000 and `now` 200 the bias is 2^32 -
    // 800, so raw 1500 reads 700.
    gTickBias.store(now - RawTickCount());
}

void HoldTickCount(DWORD now) {
    // The value is stored before the flag, so a reader that sees the hold also sees its tick.
    gHeldTick.store(now);
    gTickHeld.store(true);
}

void ReleaseTickCount() {
    if (gTickHeld.exchange(false))
        SetTickCount(gHeldTick.load());
}

} // namespace plat
