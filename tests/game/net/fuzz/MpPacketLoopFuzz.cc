// The session's packet handler over arbitrary messages, as host and as
// client. The first byte sets the role (host, joined, in battle), the second
// picks the sending connection; the rest is the message. Nothing is sent
// anywhere: the session's peer has no connections.
#include "game/app/shared/GameApp.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpScreenFacade.h"

#include <cstdlib>

namespace {

struct SilentScreens : MpScreenFacade {
    void SetWidgetValue(const std::string&, const std::string&) override {}
    void AddWidgetItem(const std::string&, const std::string&, const std::string&) override {}
    void ClearWidgetItems(const std::string&) override {}
    void GetOfficerName(const std::string&, std::string& name) override { name = "officer"; }
    // Steps through a short fixed list: 0 gives 1, 1 gives 2, and 2 gives -1. The key is filled in
    // even when -1 is returned.
    int32_t NextOfficer(int32_t index, std::string& mapKey) override {
        mapKey = "\x02\x02\x01\x01\x01\x01";
        return index < 2 ? index + 1 : -1;
    }
    void ShowMessage(const std::string&) override {}
    void AddMessage(const std::string&) override {}
    std::string GetVariable(const std::string&) override { return ""; }
    int32_t GetNumber(const std::string&) override { return 0; }
    void SetVariableLocal(const std::string&, const std::string&) override {}
    void SetNumberLocal(const std::string&, int32_t) override {}
    void QueueCommand(const std::string&) override {}
};

// Opens the session on the first call and hands out the same one afterwards, since opening one for
// each input would be slow. The screens are installed before the session opens.
MpNetSession& Session() {
    static MpNetSession* session = [] {
        InstallMpScreens(std::make_unique<SilentScreens>());
        MpSessionSetup setup;
        setup.name = "Host";
        setup.bindAddress = "127.0.0.1";
        MpOpenSessionWith(setup);
        return TheMpSession;
    }();
    return *session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 1u << 16)
        return 0;
    // The session outlives an input, so the role, players and couriers are set again here;
    // otherwise a result could depend on earlier inputs.
    MpNetSession& session = Session();
    session.local.host = (data[0] & 1) != 0;
    session.joined = (data[0] & 2) != 0;
    session.inBattle = (data[0] & 4) != 0;
    // The high four bits give 0 to 15 while only three players exist, so indexes past the list are
    // tried too: 0x31 makes a host with index 3.
    session.local.playerIndex = data[0] >> 4;
    session.players.assign(3, MpPlayer());
    for (uint32_t i = 0; i < 3; ++i) {
        session.players[i].name = "p" + std::to_string(i);
        session.players[i].guid = i;
        session.players[i].address = SystemAddress{0x0100007F, static_cast<uint16_t>(1000 + i)};
    }
    session.couriers.clear();
    NetPacket packet;
    // Guids 0 to 2 match the players above; 3 is a sender that no player entry knows.
    packet.guid = data[1] % 4;
    packet.address = SystemAddress{0x0100007F, static_cast<uint16_t>(1000 + packet.guid)};
    packet.data.assign(data + 2, data + size);
    MpPacketLoop(session, packet);
    // The handler must leave this session in place, because Session() keeps its pointer for the
    // next input.
    if (TheMpSession != &session)
        std::abort();
    return 0;
}
