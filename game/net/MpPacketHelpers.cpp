/*
 * Small checks and log lines that message handlers call before they act on a packet: who sent it,
 * where its body starts and whether a text is acceptable.
 */
#include "game/net/MpPacketHelpers.h"

#include "game/foundation/log/GameLog.h"

#include <algorithm>
#include <set>

namespace mp {

void NotAvailable(const char* what) {
    static std::set<const char*> noted;
    if (noted.insert(what).second)
        Log("Multiplayer: %s is not available yet", what);
}

void Dropped(const NetPacket& packet, const char* why) {
    Log("Multiplayer: dropped message %u from %s: %s",
        packet.data.empty() ? 0u : unsigned{packet.data[0]}, packet.address.ToString().c_str(),
        why);
}

bool HasControlCharacters(const std::string& text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and count
    // as below 32.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

BitStream Body(const NetPacket& packet) {
    // Needs at least the id byte: on an empty packet size() - 1 would wrap.
    return BitStream(packet.data.data() + 1, packet.data.size() - 1);
}

int32_t SenderIndex(const MpNetSession& session, const NetPacket& packet) {
    // Entry 0 is the host itself, so the search starts at 1.
    for (size_t i = 1; i < session.players.size(); ++i) {
        if (!session.players[i].name.empty() && session.players[i].guid == packet.guid)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool AcceptableName(const std::string& name) {
    return !name.empty() && name.size() <= MaxNameLength && !HasControlCharacters(name);
}

} // namespace mp
