/*
 * Gives each incoming packet a due time and keeps it in a map sorted by that time. Hold takes the
 * time from DueTime, and Release hands over all that is due. Nothing here locks, so the caller
 * must keep calls from overlapping.
 */
#include "platform/net/NetLatency.h"

#include <algorithm>
#include <utility>

void NetLatency::Configure(uint16_t minMs, uint16_t varianceMs, uint64_t seed) {
    active_ = minMs > 0 || varianceMs > 0;
    minMs_ = minMs;
    varianceMs_ = varianceMs;
    // Folds both halves of the seed into 32 bits: halves of 5 and 3 give 6. The same seed restarts
    // the same draws.
    draws_.seed(static_cast<uint32_t>(seed ^ seed >> 32));
}

NetLatency::Clock::time_point NetLatency::DueTime(const void* source, int channel,
                                                  Clock::time_point now) {
    Clock::time_point due = now;
    if (active_) {
        const uint32_t extra =
            minMs_ + std::uniform_int_distribution<uint32_t>(0, varianceMs_)(draws_);
        due += std::chrono::milliseconds(extra);
    }
    Order& order = orders_[source];
    due = std::max(due, order.events);
    if (channel == EventChannel) {
        // An event waits for the latest data on every channel, and the data after it waits for the
        // event through order.events.
        due = std::max(due, *std::max_element(order.channels.begin(), order.channels.end()));
        order.events = due;
    } else {
        Clock::time_point& last = order.channels[static_cast<size_t>(channel)];
        // With delays of 50 to 70 ms, a packet arriving at 0 may be due at 70; the next, arriving
        // at 5 with a draw of 50, would be due at 55 and is raised to 70.
        due = std::max(due, last);
        last = due;
    }
    return due;
}

void NetLatency::Hold(NetPacket packet, const void* source, int channel, Clock::time_point now) {
    held_.emplace(DueTime(source, channel, now), std::move(packet));
}

bool NetLatency::Release(std::deque<NetPacket>& ready, Clock::time_point now) {
    const auto end = held_.upper_bound(now);
    const bool moved = end != held_.begin();
    for (auto it = held_.begin(); it != end; ++it)
        ready.push_back(std::move(it->second));
    held_.erase(held_.begin(), end);
    // Every time noted is past once nothing is held: none orders a later one.
    if (held_.empty())
        orders_.clear();
    return moved;
}

std::optional<NetLatency::Clock::time_point> NetLatency::NextDue() const {
    if (held_.empty())
        return std::nullopt;
    return held_.begin()->first;
}

void NetLatency::Clear() {
    held_.clear();
    orders_.clear();
}
