/*
 * Keeps the session's player table in step between host and clients and answers questions about
 * who commands which unit. The host changes officers in its own table and broadcasts the result; a
 * client sends a request and waits for the host's answer before its table changes. Position in the
 * table is a player's identity, with the host at 0, and the local position is found by comparing
 * addresses whenever the list is refreshed. The game asks its questions through hooks that
 * MpConnectUnitServices installs, and these compare the players' officer keys by their place in
 * the chain of command.
 */
#include "game/net/MpPlayerList.h"
#include "game/app/shared/MpCourierMessages.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpScreenFacade.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <strings.h>

namespace {

bool Active(const MpPlayer& entry) {
    return !entry.name.empty();
}

bool Below(const OobKey& key, const OobKey& above) {
    return OobKey::SubordinateDepth(key, above) > 0;
}

// A host named Anna at 80 percent gives "Anna(80)<host>". MpRefreshPlayerList compares this text
// with the picked row, so a change of format affects selection as well as display.
std::string EntryLabel(const MpPlayer& entry, size_t index) {
    return entry.name + "(" + std::to_string(entry.percentage) + ")" + (index == 0 ? "<host>" : "");
}

std::string EntryText(const MpPlayer& entry, size_t index) {
    std::string officer;
    // A first level of 0 means that the player has no officer yet; the address is shown in its
    // place.
    if (entry.key.levels[0] != 0)
        MpScreens().GetOfficerName(OobKey::ToMapKey(entry.key), officer);
    else if (!entry.address.IsUnassigned())
        officer = entry.address.ToString(); // the host's own entry has no address to show
    return EntryLabel(entry, index) + "\\" + officer;
}

// Characters past LevelCount are ignored, and spare is cleared so that it carries nothing over
// from the text.
OobKey KeyFromMapText(const std::string& text) {
    OobKey key;
    OobKey::FromMapKey(text.substr(0, OobKey::LevelCount), key);
    key.spare = 0;
    return key;
}

bool AnyEntryHolds(const std::vector<MpPlayer>& players, const OobKey& key) {
    for (const MpPlayer& entry : players)
        if (OobKey::Equals(entry.key, key))
            return true;
    return false;
}

// The saved game takes the local player's key from the session; the hook
// is only asked while a session exists.
void ConnectSavedGame(bool connect) {
    if (connect) {
        SavedGameServices.localPlayerKey = [](OobKey& key) {
            // The session is looked up when the hook runs, not when it is installed; without one
            // the caller's key stays untouched.
            if (TheMpSession)
                key = MpGetLocalKey(*TheMpSession);
        };
        return;
    }
    // The default hook can be had only by resetting the whole set. The current hooks are therefore
    // saved, the default one is picked out after the reset, and the saved set is put back with
    // this single hook replaced.
    const SavedGameHooks saved = SavedGameServices;
    ResetSavedGameServices();
    const auto fresh = SavedGameServices.localPlayerKey;
    SavedGameServices = saved;
    SavedGameServices.localPlayerKey = fresh;
}

} // namespace

// Works in two modes. Without select it rebuilds the displayed list, one row per entry with the
// table index as its id, and returns -1. With select it leaves the rows alone and returns the
// index of the entry whose label matches the picked text, ignoring case, or -1. During a battle
// neither happens, and just the local index is updated.
int32_t MpRefreshPlayerList(bool select) {
    MpNetSession* session = TheMpSession;
    if (!session)
        return -1;
    const std::string picked = select ? MpScreens().GetVariable("$listplyrs") : std::string();
    if (!session->inBattle && !select)
        MpScreens().ClearWidgetItems("&listplyrs");
    // In a battle the last known index survives when no address matches; outside one it falls back
    // to MpNoPlayerIndex, which leads to the message below.
    if (!session->inBattle)
        session->local.playerIndex = MpNoPlayerIndex;
    for (size_t i = 0; i < session->players.size(); ++i) {
        const MpPlayer& entry = session->players[i];
        if (entry.address == session->local.address)
            session->local.playerIndex = static_cast<uint32_t>(i);
        if (session->inBattle)
            continue;
        if (select && strcasecmp(EntryLabel(entry, i).c_str(), picked.c_str()) == 0)
            return static_cast<int32_t>(i);
        if (!select)
            MpScreens().AddWidgetItem("&listplyrs", std::to_string(i), EntryText(entry, i));
    }
    if (session->local.playerIndex == MpNoPlayerIndex)
        MpMessage("<SYSTEM> Invalid player Id");
    return -1;
}

bool MpSetOfficer(const std::string& keyText) {
    MpNetSession* session = TheMpSession;
    if (!session)
        return false;
    // A usable key text has at least five characters and a first byte other than 1. Anything else
    // is answered on screen, and no request goes out.
    if (keyText.size() <= 4 || static_cast<uint8_t>(keyText[0]) - 1 == 0) {
        MpScreens().ShowMessage("#{IDS_MP_MSG_00043}");
        return false;
    }
    MpPlayerNote note;
    note.id = eActSetOff;
    note.playerIndex = static_cast<int32_t>(session->local.playerIndex);
    note.key = KeyFromMapText(keyText);
    // A client changes nothing locally: its table follows when the host's message 125 arrives, and
    // a refusal comes back as an error line. So true means that the choice was processed, not that
    // the officer was granted.
    if (!session->local.host) {
        note.counter = session->NextCounter();
        BitStream stream;
        MpSerializeNote(stream, note, false);
        if (const MpPlayer* host = MpPlayerAt(session->players, 0))
            MpSendTo(host->address, *session, eActSetOff, stream);
    } else if (!MpAssignOfficer(*session, note)) {
        MpScreens().ShowMessage("#{IDS_MP_MSG_00044}");
    }
    return true;
}

// Runs on the host, for its own choice and for client requests alike. A named officer is granted
// if no entry holds it; a key whose first level is 0 asks for the first free officer instead. The
// note is changed in place and carries the granted key back to the caller.
bool MpAssignOfficer(MpNetSession& session, MpPlayerNote& note) {
    if (note.playerIndex < 0 || static_cast<size_t>(note.playerIndex) >= session.players.size()) {
        Log("Multiplayer: an officer request names no player (%d)", note.playerIndex);
        return false;
    }
    if (note.key.levels[0] != 0) {
        for (size_t i = 0; i < session.players.size(); ++i) {
            // Asking again for one's own officer succeeds without a new broadcast; an officer held
            // by another entry is refused.
            if (OobKey::Equals(session.players[i].key, note.key))
                return static_cast<int32_t>(i) == note.playerIndex;
        }
    } else {
        // Clearing the key first means that the player ends up without an officer when all are
        // taken. If the officers come as A, B, C and another player holds A, the loop stops at B.
        note.key = OobKey();
        std::string mapKey;
        for (int32_t index = MpScreens().NextOfficer(0, mapKey); index >= 0;
             index = MpScreens().NextOfficer(index, mapKey)) {
            const OobKey candidate = KeyFromMapText(mapKey);
            if (!AnyEntryHolds(session.players, candidate)) {
                note.key = candidate;
                break;
            }
        }
    }
    note.id = eActOffChange;
    note.counter = session.NextCounter();
    // The host's table is updated here because the broadcast is meant for the clients, which store
    // the key in OnOfficerChange.
    session.players[static_cast<size_t>(note.playerIndex)].key = note.key;
    BitStream stream;
    // This goes straight to the peer rather than through MpSendTo, so the id byte has to be
    // written first.
    stream.Write(uint8_t{eActOffChange});
    MpSerializeNote(stream, note, false);
    session.peer.Send(stream.Data(), stream.Size(), 5, UnassignedSystemAddress, true);
    MpRefreshPlayerList(false);
    return true;
}

// Clients replace their whole table with this one, so the order of the entries must be sent as it
// stands: an index in a later note then means the same player on both sides.
void MpSendPlayerList(MpNetSession& session) {
    MpPlayerListRecord record;
    record.counter = static_cast<int32_t>(session.NextCounter());
    record.scenario = session.scenario;
    record.players = session.players;
    BitStream stream;
    MpSerializePlayerList(record, false, stream);
    MpMessage("<MULTI> Player List Sent.");
    MpSendTo(UnassignedSystemAddress, session, eActPlyrList, stream);
}

void MpApplyPlayerList(MpNetSession& session, MpPlayerListRecord& record) {
    if (session.local.host)
        return;
    // The entries are moved out, so the caller must not use the record's players afterwards. The
    // refresh below has to follow, as it finds the local index in the new table.
    session.players = std::move(record.players);
    session.scenario = record.scenario;
    // The scenario's files arrived before the list: its officers are listed
    // from the exchange folder.
    MpScreens().SetWidgetValue("introstr", NetRoleName);
    MpRefreshPlayerList(false);
}

OobKey MpGetLocalKey(const MpNetSession& session) {
    const MpPlayer* own = MpPlayerAt(session.players, session.local.playerIndex);
    return own ? own->key : OobKey();
}

// The counter goes before the text because OnError reads them in that order. With a host named
// Anna the line reads "<Anna> The officer is already recruited."
void MpSendError(MpNetSession& session, const std::string& text, const SystemAddress& target) {
    const MpPlayer* host = MpPlayerAt(session.players, 0);
    BitStream stream;
    stream.Write(session.NextCounter());
    const std::string line = "<" + (host ? host->name : std::string()) + "> " + text;
    stream.WriteText(line, line.size() + 1);
    MpSendTo(target, session, eActError, stream);
}

bool MpSessionFindPlayerByKey(const OobKey& key, std::string* name) {
    if (!MpSession)
        return false;
    for (const MpPlayer& entry : MpSession->players) {
        if (Active(entry) && OobKey::Equals(entry.key, key)) {
            if (name)
                *name = entry.name;
            return true;
        }
    }
    return false;
}

// A unit is not local when another active player holds its key, or when such a player stands
// between the local officer and the unit. If the local player leads a corps and another player one
// of its divisions, that division and its brigades are not local, while the other divisions are.
// Players who are not below the local officer take away just the key they hold themselves. Without
// a session everything is local.
bool MpSessionIsLocalCommand(const OobKey& key) {
    if (!TheMpSession)
        return true;
    const MpNetSession& session = *TheMpSession;
    const OobKey own = MpGetLocalKey(session);
    for (size_t i = 0; i < session.players.size(); ++i) {
        const MpPlayer& entry = session.players[i];
        if (i == session.local.playerIndex || !Active(entry))
            continue;
        if (OobKey::Equals(entry.key, key) || (Below(entry.key, own) && Below(key, entry.key)))
            return false;
    }
    return true;
}

int32_t MpSessionPlayerPercent(const OobKey& key) {
    if (!MpSession)
        return 100;
    const MpPlayer* nearest = nullptr;
    for (const MpPlayer& entry : MpSession->players) {
        if (!Active(entry))
            continue;
        if (OobKey::Equals(entry.key, key))
            return entry.percentage;
        // An entry replaces the current choice only if it lies below it, so the closest superior
        // wins in whatever order the players are listed. With a corps at 80 percent and one of its
        // divisions at 50, a brigade of that division gets 50.
        if (Below(key, entry.key) && (!nearest || Below(entry.key, nearest->key)))
            nearest = &entry;
    }
    return nearest ? nearest->percentage : 100;
}

bool MpCheckHighestRank(const MpNetSession& session) {
    const OobKey own = MpGetLocalKey(session);
    const int ownLevel = OobKey::Level(own);
    bool highest = true;
    for (size_t i = 0; i < session.players.size(); ++i) {
        const MpPlayer& entry = session.players[i];
        if (i == session.local.playerIndex || !Active(entry) || entry.key.levels[0] == 0)
            continue;
        // A smaller level is a higher rank. A player of equal rank does not clear the flag, so
        // several players can be highest at once. While the local player has no officer, both
        // sides are compared.
        if ((own.levels[0] == 0 || entry.key.levels[0] == own.levels[0]) &&
            OobKey::Level(entry.key) < ownLevel)
            highest = false;
    }
    MpScreens().SetNumberLocal("#highestrank", highest ? 1 : 0);
    return highest;
}

// Numbers active players from 1 without gaps, so a slot number is not a table index. With three
// active players slots 1 to 3 are filled and 4 to 20 get side 0; the names of those unused slots
// are not cleared. Active players beyond the twentieth are left out.
void MpSetPlayerVariables() {
    int number = 1;
    if (MpSession) {
        for (const MpPlayer& entry : MpSession->players) {
            if (!Active(entry) || number > 20)
                continue;
            const CUnit* unit = TheUnitList.GetUnit(entry.officerUnitIndex);
            const std::string n = std::to_string(number++);
            MpScreens().SetNumberLocal("#player" + n + "side", entry.key.levels[0]);
            MpScreens().SetVariableLocal("$player" + n + "name",
                                         std::string(unit ? unit->Name() : "") + " (" + entry.name +
                                             ")");
        }
    }
    for (; number <= 20; ++number)
        MpScreens().SetNumberLocal("#player" + std::to_string(number) + "side", 0);
}

// Appends to ids without clearing it, and leaves out players who have no officer.
void MpCollectPlayerUnitIds(std::vector<int32_t>& ids) {
    if (!MpSession)
        return;
    for (const MpPlayer& entry : MpSession->players)
        if (entry.key.levels[0] != 0)
            ids.push_back(entry.officerUnitIndex);
}

// Called with true to route the game's player questions to the session and with false to undo it.
// Both directions touch the same four unit hooks, so one added to the connecting part must be
// added to the disconnecting part too.
void MpConnectUnitServices(bool connect) {
    ConnectSavedGame(connect);
    InstallMpCourierDispatch(connect ? MpCourierDispatch(MpDispatchSessionCourier)
                                     : MpCourierDispatch());
    if (!connect) {
        // Resets the global hooks for a moment to read their defaults, then restores the current
        // set. The assignments below put back just the four that belong to the session, and other
        // installed hooks stay.
        const UnitServiceHooks defaults = [] {
            UnitServiceHooks saved = UnitServices;
            ResetUnitServices();
            UnitServiceHooks fresh = UnitServices;
            UnitServices = saved;
            return fresh;
        }();
        UnitServices.playerPercent = defaults.playerPercent;
        UnitServices.isLocalCommand = defaults.isLocalCommand;
        UnitServices.playerHoldsKey = defaults.playerHoldsKey;
        UnitServices.publishPlayers = defaults.publishPlayers;
        return;
    }
    UnitServices.playerPercent = MpSessionPlayerPercent;
    UnitServices.isLocalCommand = MpSessionIsLocalCommand;
    UnitServices.playerHoldsKey = [](const OobKey& key) {
        return MpSessionFindPlayerByKey(key, nullptr);
    };
    UnitServices.publishPlayers = MpSetPlayerVariables;
}
