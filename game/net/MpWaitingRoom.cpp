/*
 * Holds a loaded battle back until the other named players report the same map. MpWaitForPlayers
 * announces the own map's check value, hands out the officers and then loops: scan the list, apply
 * drops, update the text, pump window messages, receive packets. Drops and packets may end the
 * session, so TheMpSession is compared with the starting pointer before the session is used again.
 * Failures go through Leave; otherwise EveryoneIsIn runs the queued commands and sets allArrived.
 */
#include "game/net/MpWaitingRoom.h"

#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/WinUser.h"

#include <chrono>

namespace {

constexpr int32_t DefaultWaitSeconds = 120;
constexpr uint32_t PumpMs = 10;
constexpr int32_t TcommOn = 50;
// Commands that queue further commands are run again, this many times at most.
constexpr int MaxQueueRuns = 16;
constexpr const char* WaitingText = "Waiting for all soldiers to arrive on the battlefield... ";

enum class Room { Waiting, Everyone, Mismatch };

// Must run before Scan, which compares the others with the session.local.mapCheck set here.
void SendMapLoaded(MpNetSession& session) {
    MpPlayerNote note;
    note.id = eActMapLoaded;
    note.playerIndex = static_cast<int32_t>(session.local.playerIndex);
    note.text = session.local.spare;
    // The sum travels in two halves: 0x0000000500000007 gives value1 7 and value2 5.
    note.value1 = static_cast<uint32_t>(TheMap.mapSum);
    note.value2 = static_cast<int32_t>(TheMap.mapSum >> 32);
    note.counter = session.NextCounter();
    session.local.mapCheck = TheMap.mapSum;
    if (session.local.playerIndex < session.players.size()) {
        MpPlayer& own = session.players[session.local.playerIndex];
        own.mapLoaded = 1;
        own.mapCheck = TheMap.mapSum;
    }
    BitStream stream;
    MpSerializeNote(stream, note, false);
    MpSendTo(SystemAddress(), session, eActMapLoaded, stream, 0);
}

// Each player's officer takes the player's command at once.
void GiveOfficersToPlayers(MpNetSession& session) {
    for (size_t index = 0; index < TheUnitList.roster.size(); ++index) {
        CUnit* unit = TheUnitList.roster[index];
        if (!unit)
            continue;
        for (MpPlayer& entry : session.players) {
            if (entry.name.empty() || !OobKey::Equals(entry.key, unit->m_key))
                continue;
            GameCommand command = FreshGameCommand();
            command.code = TcommOn;
            command.unitId = unit->m_id;
            unit->ExecuteCommand(command);
            // This is the position in the roster, not the unit's m_id.
            entry.officerUnitIndex = static_cast<int32_t>(index);
            MpMessage(entry.name + " is playing " + unit->Name());
        }
    }
}

// The first entry in list order that is not ready decides, and its name is shown. With player 1
// still loading and player 2 on another map the result is Waiting; the mismatch shows only once
// player 1 has arrived or gone. With no other named player it is Everyone at once.
Room Scan(MpNetSession& session, std::string& text) {
    text = WaitingText;
    for (size_t i = 0; i < session.players.size(); ++i) {
        const MpPlayer& entry = session.players[i];
        if (i == session.local.playerIndex || entry.name.empty())
            continue;
        if (entry.mapLoaded != 1) {
            text += entry.name;
            return Room::Waiting;
        }
        if (entry.mapCheck != session.local.mapCheck) {
            MpMessage("Map mismatch with " + entry.name + ".");
            return Room::Mismatch;
        }
    }
    return Room::Everyone;
}

void ApplyDrops(MpNetSession& session) {
    // The pointer is compared first, so the queue of a session that a removal has ended is not
    // read.
    while (TheMpSession == &session && !session.pendingDrops.empty()) {
        const uint32_t index = static_cast<uint32_t>(session.pendingDrops.front().playerIndex);
        session.pendingDrops.pop_front();
        if (index < session.players.size())
            MpMessage(session.players[index].name + " left the game.");
        MpRemovePlayer(session, index, true);
    }
}

// Window events go on; false once the player asked to quit.
bool PumpWindow() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE takes WM_QUIT off the queue, so the flag must carry the request on.
        if (msg.message == WM_QUIT)
            App.quitRequested = true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !App.quitRequested;
}

// Returns false for the caller to pass on. The session is left here, so callers must not use their
// pointer to it afterwards.
bool Leave(const char* why) {
    Log("Multiplayer: the waiting room ended: %s", why);
    App.ShowLoadingText("");
    MpLeaveSession(false);
    return false;
}

void EveryoneIsIn(MpNetSession& session) {
    ActiveFrameServices().RunDueEvents();
    for (int run = 0;
         run < MaxQueueRuns && !App.commandQueue.Records().empty() && TheMpSession == &session;
         ++run)
        App.commandQueue.RunCommandQueue(true, true, 0);
    // A command run above may have ended the session, which must not be touched then.
    if (TheMpSession != &session)
        return;
    TheUnitList.CameraToUnit(0);
    MpForceSharedSettings(session);
    session.allArrived = true;
}

} // namespace

bool MpWaitForPlayers() {
    MpDataLoading = false;
    MpNetSession* session = TheMpSession;
    if (!session)
        return false;
    SendMapLoaded(*session);
    App.ShowLoadingText("#{IDS_Waiting_for_all_soldiers_to_arrive_on_the_field}");
    GiveOfficersToPlayers(*session);
    // On a steady clock, changing the system time neither shortens nor prolongs the wait.
    const auto limit =
        std::chrono::steady_clock::now() +
        std::chrono::seconds(GameIniGetInt("Network", "WaitForPlayersSeconds", DefaultWaitSeconds));
    std::string shown;
    for (;;) {
        std::string text;
        const Room room = Scan(*session, text);
        if (room == Room::Everyone)
            break;
        if (room == Room::Mismatch) {
            // A client closes its connection to the host, entry 0, while the session still exists;
            // Leave ends it.
            if (!session->local.host && !session->players.empty())
                session->peer.CloseConnection(session->players[0].address, true);
            return Leave("map mismatch");
        }
        ApplyDrops(*session);
        // The pointer must be compared before session->closing is read.
        if (TheMpSession != session || session->closing)
            return Leave("the session closed");
        if (text != shown)
            App.ShowLoadingText(text.c_str());
        shown = text;
        if (!PumpWindow())
            return Leave("quit");
        // Only a client gives up without connections; a host goes on until the list is ready or
        // the time is up.
        if (!session->local.host && session->peer.NumberOfConnections() == 0)
            return Leave("the host is gone");
        if (std::chrono::steady_clock::now() >= limit)
            return Leave("time-out");
        MpReceivePackets(*session, PumpMs);
        if (TheMpSession != session)
            return Leave("the session closed");
    }
    EveryoneIsIn(*session);
    // False when a command run in EveryoneIsIn ended the session.
    return TheMpSession == session;
}
