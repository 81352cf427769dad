/*
 * Starts a multiplayer battle from a single start record. The host checks that the players have
 * officers, takes the seed from the clock, packs the shared options into the record, sends it and
 * then starts from that same record itself. Applying the record overwrites the local options, so
 * the peers simulate with the host's settings. The order matters: the options are loaded first,
 * the record goes over them, and the forced limits come last because they read the record kept in
 * the session.
 */
#include "game/net/MpLaunch.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/map/BattleMap.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr uint32_t SharedOption = 0x2;
constexpr uint32_t NotInMultiplayer = 0x1;
constexpr int32_t SharedAiCouriers = 3;
constexpr int32_t MinLosTicks = 5;

// Players of the test mode get the first free officer; false when a player
// still has none (nothing is sent then).
bool EveryPlayerHasAnOfficer(MpNetSession& session) {
    bool given = false;
    for (size_t i = 0; i < session.players.size(); ++i) {
        const MpPlayer& entry = session.players[i];
        if (entry.name.empty() || entry.key.levels[0] != 0)
            continue;
        if (entry.name.rfind("TESTMP", 0) != 0) {
            MpScreens().ShowMessage("#{IDS_MP_MSG_00042}");
            return false;
        }
        MpPlayerNote note;
        note.playerIndex = static_cast<int32_t>(i);
        MpAssignOfficer(session, note);
        given = true;
    }
    // An officer handed out in this pass also stops the launch, so the command has to come again
    // once the assignments are made.
    return !given;
}

// Shared options go in as bare values in table order; ApplyStartOptions reads them back by
// position, so the peers' tables must agree on which rows are shared and in what order.
MpStartRecord BuildStartRecord(MpNetSession& session) {
    ApplyOptions(false);
    MpStartRecord record;
    for (const OptionRow& row : OptionsTable)
        if (row.flags & SharedOption)
            record.options.push_back(row.value);
    record.aiCount = static_cast<uint8_t>(OptionLimits.aiCount);
    record.losTicks = static_cast<uint8_t>(OptionLimits.losTicks);
    record.seed = static_cast<int32_t>(session.seed);
    record.counter = static_cast<int32_t>(session.NextCounter());
    return record;
}

bool ApplyStartOptions(const MpStartRecord& record) {
    size_t next = 0;
    for (OptionRow& row : OptionsTable) {
        if (row.flags & SharedOption) {
            // A shorter record would leave later shared rows at their local values, so the start
            // is refused; surplus values are ignored.
            if (next >= record.options.size()) {
                Log("Multiplayer: the start record holds %u options, fewer than shared here",
                    static_cast<unsigned>(record.options.size()));
                return false;
            }
            row.value = record.options[next++];
        } else if (row.flags & NotInMultiplayer) {
            row.value = row.defaultValue;
        }
    }
    return true;
}

} // namespace

void MpForceSharedSettings(const MpNetSession& session) {
    OptionLimits.speedMulti = 1;
    OptionLimits.noAi = 0;
    OptionLimits.numAiCouriers = SharedAiCouriers;
    OptionLimits.aiCount = session.start.aiCount;
    // At least 5: a record with 3 gives 5, one with 8 stays 8.
    OptionLimits.losTicks = std::max<int32_t>(MinLosTicks, session.start.losTicks);
    TheMap.showObjects = 1;
    DebugAlphaOmega = 0;
    DebugDrawTiles = 0;
}

void MpLaunchGame() {
    MpNetSession* session = TheMpSession;
    if (!session || !session->local.host) {
        MpScreens().ShowMessage("#{IDS_MP_MSG_00041}");
        return;
    }
    if (!EveryPlayerHasAnOfficer(*session))
        return;
    // Set before the record is built, which copies it.
    session->seed = static_cast<uint32_t>(std::time(nullptr));
    MpStartRecord record = BuildStartRecord(*session);
    BitStream stream;
    MpSerializeStart(stream, record, false);
    session->peer.Send(stream.Data(), stream.Size(), 5, UnassignedSystemAddress, true);
    Log("SERV: Sent Game Start");
    MpStartGame(*session, record);
}

bool MpStartGame(MpNetSession& session, const MpStartRecord& record) {
    // The scenario's name comes from the host: a bare folder name only.
    if (!plat::IsBareFileName(session.scenario) ||
        session.scenario.find(':') != std::string::npos) {
        Log("Multiplayer: no scenario to start (\"%s\")", session.scenario.c_str());
        return false;
    }
    ScanContentSources(false, true);
    ApplyOptions(false);
    MpLogAlt("<SYSTEM> Loading Scenario %s\n", session.scenario.c_str());
    session.polys.reset();
    if (!ApplyStartOptions(record))
        return false;
    // Kept first, since MpForceSharedSettings reads aiCount and losTicks from it.
    session.start = record;
    MpForceSharedSettings(session);
    session.inBattle = true;
    // Limits the connections to the players already listed: four entries allow three. The inner
    // maximum keeps an empty list from wrapping below zero and gives 0.
    if (session.local.host)
        session.peer.SetMaximumIncomingConnections(
            static_cast<uint32_t>(std::max<size_t>(session.players.size(), 1) - 1));
    // The scenario and the host's battle rules come from the exchange folder.
    MpDataLoading = true;
    MpScreens().QueueCommand("loadscen:" + NetRoleName + ":");
    MpCheckHighestRank(session);
    return true;
}
