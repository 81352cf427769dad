/*
 * Gives the building collision polygons of every peer the same float values. The host flattens its
 * map's objects into a record of two lists, integers and floats, keeps it in the session and sends
 * it. A client receives packets until the session holds a record, writes that over its own objects
 * and drops it. Capturing, checking and applying walk the objects in map order, so that order is
 * the whole format and the three must change together.
 */
#include "game/net/MpBuildingPolys.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Clock.h"
#include "platform/win32/WinUser.h"

namespace {

constexpr DWORD WaitStepMs = 50;
constexpr DWORD AskAgainMs = 5000;

// The value at float precision, which the map then keeps too.
float Rounded(FixedPos& value) {
    const float rounded = FixedPos::ToFloat(value);
    value = FixedPos::FromFloat(rounded);
    return rounded;
}

void SendHeld(MpNetSession& session, const SystemAddress& target) {
    BitStream stream;
    MpSerializePolys(*session.polys, false, stream);
    MpLogAlt("<SYSTEM> Server Sending Building Polys: %u bytes, %d polys\n",
             static_cast<unsigned>(stream.Size() + 1), session.polys->objectCount);
    MpSendTo(target, session, eActPolys, stream, 0);
}

bool HostGone(const MpNetSession& session) {
    return TheMpSession != &session || session.closing || session.peer.NumberOfConnections() == 0;
}

// Window messages keep flowing while the client waits; false once the
// program is to quit.
bool PumpWindowMessages() {
    MSG message{};
    while (!App.quitRequested && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE takes WM_QUIT off the queue for good, so it is recorded in App.quitRequested;
        // otherwise the wait would swallow the request to quit.
        if (message.message == WM_QUIT)
            App.quitRequested = true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !App.quitRequested;
}

// Slot 0 of the player list is the host. With the list still empty the request goes to the
// unassigned address instead.
void AskHostAgain(MpNetSession& session) {
    MpLogAlt("Requesting Polys\n");
    MpSendTo(session.players.empty() ? UnassignedSystemAddress : session.players[0].address,
             session, eActNeedPolys, BitStream(), 0);
    App.ShowLoadingText("#{IDS_Requesting_buildings_again}");
}

// Gives no result: on success, timeout, lost host and quit alike it just returns, and the caller
// looks at session.polys, which is filled while packets are received here.
void WaitForHost(MpNetSession& session) {
    App.ShowLoadingText("#{IDS_Waiting_for_Buildings_from_Server}");
    // At least one second: a zero or negative setting would otherwise end the wait at once or turn
    // into a huge unsigned limit.
    const DWORD limit =
        static_cast<DWORD>(std::max(1, GameIniGetInt("Network", "PolygonWaitSeconds", 60))) * 1000;
    const DWORD start = GetTickCount();
    DWORD asked = start;
    while (!session.polys && !HostGone(session) && PumpWindowMessages()) {
        const DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. The limit is tested before asking again, so the default 60 s allows at most
        // eleven requests.
        if (now - start >= limit) {
            Log("Multiplayer: no building polygons from the host after %u s", limit / 1000);
            return;
        }
        if (now - asked >= AskAgainMs) {
            AskHostAgain(session);
            asked = now;
        }
        Sleep(WaitStepMs);
        MpReceivePackets(session, 0);
    }
}

// The record's values fit the map's objects: enough of each for every one.
bool FitsMap(const MpPolyRecord& record, size_t objects) {
    size_t ints = 0, floats = 0;
    for (size_t i = 0; i < objects; ++i) {
        if (ints + 2 > record.ints.size() || record.ints[ints + 1] < 0)
            return false;
        floats += 1 + 2 * static_cast<size_t>(record.ints[ints + 1]);
        ints += 2;
    }
    return floats <= record.floats.size();
}

} // namespace

void MpCapturePolys(MpPolyRecord& record) {
    record.ints.clear();
    record.floats.clear();
    for (const auto& object : TheMap.collisionObjs) {
        record.floats.push_back(Rounded(object->height));
        record.ints.push_back(object->flags);
        record.ints.push_back(static_cast<int32_t>(object->poly.size()));
        for (FixedVec2& point : object->poly) {
            record.floats.push_back(Rounded(point.x));
            record.floats.push_back(Rounded(point.y));
        }
    }
    record.objectCount = static_cast<int32_t>(TheMap.collisionObjs.size());
}

bool MpApplyBuildingPolys(const MpPolyRecord& record) {
    auto& objects = TheMap.collisionObjs;
    if (record.objectCount < 0 || static_cast<size_t>(record.objectCount) != objects.size())
        MpLog("%d,BADPOLYCOUNT,%d,%u\n", CurrentGameTime, record.objectCount,
              static_cast<unsigned>(objects.size()));
    // All checks come before the first write, so a refused record leaves the map untouched. With
    // 10 objects on the map, a record of 12 fills the 10 and one of 8 is refused; a negative count
    // is caught before its cast could pass for a large one.
    if (record.objectCount < 0 || static_cast<size_t>(record.objectCount) < objects.size() ||
        !FitsMap(record, objects.size()))
        return false;
    size_t ints = 0, floats = 0;
    for (const auto& object : objects) {
        object->height = FixedPos::FromFloat(record.floats[floats++]);
        object->flags = record.ints[ints++];
        const auto points = static_cast<size_t>(record.ints[ints++]);
        object->poly.clear();
        for (size_t p = 0; p < points; ++p, floats += 2)
            object->poly.push_back(
                FixedVec2::FromXY(FixedPos::FromFloat(record.floats[floats]),
                                  FixedPos::FromFloat(record.floats[floats + 1])));
    }
    return true;
}

void MpExchangeBuildingPolys(MpNetSession& session, const NetPacket* request) {
    if (session.local.host) {
        // A request can come before the host has taken its polygons. Answering would capture the
        // map too early, and the client gets them anyway from the later sending to all.
        if (request && !session.polys)
            return;
        if (!session.polys) {
            session.polys = std::make_unique<MpPolyRecord>();
            MpCapturePolys(*session.polys);
        }
        SendHeld(session, request ? request->address : UnassignedSystemAddress);
        return;
    }
    WaitForHost(session);
    // Receiving packets can end or replace the session, so it is compared with the current one
    // before its record is looked at.
    if (TheMpSession != &session || !session.polys)
        return;
    App.ShowLoadingText("#{IDS_Got_the_buildings}");
    if (!MpApplyBuildingPolys(*session.polys)) {
        const std::string host = session.players.empty() ? std::string() : session.players[0].name;
        MpScreens().ShowMessage("Map mismatch with " + host + ".");
        MpScreens().QueueCommand("multifree");
    }
    // Dropped once used, so the next exchange waits for new polygons instead of applying these
    // again.
    session.polys.reset();
}
