// A simulated extra latency on what a peer receives: each packet is held back
// a random min..min+variance ms, yet never handed on before what came earlier
// from the same connection on the same channel, and a connection's own events
// (connected, disconnected) never before any of its data nor its data before
// them. The draws come from a generator of its own, so holding packets never
// touches the simulation's random numbers.
#pragma once

#include "platform/net/NetTypes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <unordered_map>

class NetLatency {
public:
    using Clock = std::chrono::steady_clock;
    // The channel of a connection's events.
    static constexpr int EventChannel = -1;

    // Extra latency from now on (0 and 0: none); packets held keep their time.
    void Configure(uint16_t minMs, uint16_t varianceMs, uint64_t seed);
    // True while packets must pass through the hold: latency on, or packets
    // still held that a later one must not overtake.
    bool Holding() const { return active_ || !held_.empty(); }
    // Holds the packet that arrived at `now` from the connection `source`.
    void Hold(NetPacket packet, const void* source, int channel, Clock::time_point now);
    // Moves the packets due by `now` to the end of `ready`, in their order;
    // true when it moved any.
    bool Release(std::deque<NetPacket>& ready, Clock::time_point now);
    // When the next held packet is due.
    std::optional<Clock::time_point> NextDue() const;
    void Clear();

private:
    // The latest time given on each channel of a connection and to its events.
    struct Order {
        std::array<Clock::time_point, NetChannelCount> channels{};
        Clock::time_point events{};
    };

    Clock::time_point DueTime(const void* source, int channel, Clock::time_point now);

    bool active_ = false;
    uint16_t minMs_ = 0;
    uint16_t varianceMs_ = 0;
    std::minstd_rand draws_;
    // Equal times keep the order they were held in.
    std::multimap<Clock::time_point, NetPacket> held_;
    std::unordered_map<const void*, Order> orders_;
};
