/*
 * Checks when and in what order NetLatency gives back the packets it holds. The fixture holds each
 * packet at one fixed start time and lets Release append to a single deque, so a packet's place
 * there is its order of release. Time moves only through the argument of ReleaseAt, so nothing
 * here sleeps.
 */
#include "platform/net/NetLatency.h"
#include "platform/win32/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <utility>

namespace {

using Clock = NetLatency::Clock;
using std::chrono::milliseconds;

// Packets held under a clock the test moves. Each carries its channel, its
// source (0 or 1) and a running number.
class NetLatencyTest : public ::testing::Test {
protected:
    const Clock::time_point start = Clock::now();
    NetLatency latency;
    std::deque<NetPacket> ready;
    int sources[2] = {};
    uint8_t next = 0;

    void Hold(int source, int channel) {
        NetPacket packet;
        // The tests read these bytes back: byte 0 is the channel plus one, byte 1 the source, byte
        // 2 the running number.
        packet.data = {static_cast<uint8_t>(channel + 1), static_cast<uint8_t>(source), next++};
        // The address of the array element stands for the connection, so the value of the int does
        // not matter.
        latency.Hold(std::move(packet), &sources[source], channel, start);
    }

    size_t ReleaseAt(int ms) {
        const size_t before = ready.size();
        latency.Release(ready, start + milliseconds(ms));
        return ready.size() - before;
    }

    // Where the packet of that running number came out.
    size_t PlaceOf(uint8_t number) const {
        for (size_t i = 0; i < ready.size(); ++i)
            if (ready[i].data[2] == number)
                return i;
        // A missing number gives a place past the end, which would pass a "comes later" check; the
        // test that compares places therefore asserts the full count first.
        return ready.size();
    }
};

TEST_F(NetLatencyTest, PacketsWaitMinToMinPlusVarianceInChannelOrderWithTheirOwnDraws) {
    plat::srand(1234);
    // The 60 holds must leave this state unchanged, so the delays cannot be drawn from plat's
    // shared generator.
    const uint32_t gameState = plat::randState();
    latency.Configure(5, 100, 77);
    // Two sources and three channels give six streams of ten packets; packet 7, for example, is
    // source 1 on channel 3.
    for (int i = 0; i < 60; ++i)
        Hold(i % 2, 2 + i % 3);
    EXPECT_EQ(plat::randState(), gameState);

    EXPECT_EQ(ReleaseAt(4), 0u);
    const size_t early = ReleaseAt(50);
    EXPECT_GT(early, 0u);
    EXPECT_LT(early, 60u) << "the times are spread over the variance";
    // The longest delay is 5 + 100 = 105 ms, so nothing may be left after this.
    EXPECT_EQ(ReleaseAt(105), 60u - early);
    EXPECT_FALSE(latency.NextDue());

    std::map<std::pair<int, int>, int> last;
    for (const NetPacket& packet : ready) {
        // Numbers must rise within one source and channel; order between different streams is left
        // open.
        const auto key = std::make_pair(packet.data[1], packet.data[0]);
        const auto found = last.find(key);
        EXPECT_TRUE(found == last.end() || found->second < packet.data[2]);
        last[key] = packet.data[2];
    }
}

TEST_F(NetLatencyTest, AConnectionsEventsNeitherOvertakeNorAreOvertakenByItsData) {
    latency.Configure(5, 100, 3);
    for (int i = 0; i < 8; ++i)
        Hold(0, 2 + i % 2);            // 0..7
    Hold(0, NetLatency::EventChannel); // 8
    Hold(1, NetLatency::EventChannel); // 9: another connection's
    for (int i = 0; i < 8; ++i)
        Hold(0, 4); // 10..17
    ASSERT_EQ(ReleaseAt(105), 18u);
    // The event has to keep its place against channels 2, 3 and 4 of its connection, not just
    // among packets of one channel.
    const size_t event = PlaceOf(8);
    for (uint8_t number = 0; number < 8; ++number)
        EXPECT_LT(PlaceOf(number), event) << int(number);
    for (uint8_t number = 10; number < 18; ++number)
        EXPECT_GT(PlaceOf(number), event) << int(number);
}

TEST_F(NetLatencyTest, SwitchedOffItLetsNothingOvertakeWhatItStillHolds) {
    latency.Configure(50, 0, 1);
    Hold(0, 2); // 0, due at 50
    // Packet 0 keeps its due time of 50 although the delay is now zero.
    latency.Configure(0, 0, 1);
    ASSERT_TRUE(latency.Holding());
    Hold(0, 2); // 1: behind 0
    Hold(1, 2); // 2: nothing of its connection held
    // Only packet 2 leaves at once; packet 1 waits for 0 and both come out at 50.
    EXPECT_EQ(ReleaseAt(0), 1u);
    EXPECT_EQ(ready[0].data[2], 2);
    EXPECT_EQ(ReleaseAt(50), 2u);
    EXPECT_EQ(ready[1].data[2], 0);
    EXPECT_EQ(ready[2].data[2], 1);
    EXPECT_FALSE(latency.Holding());
}

} // namespace
