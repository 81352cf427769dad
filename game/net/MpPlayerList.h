// The human players of the session: the list widget, officer requests and
// their assignment by the host, the list the host distributes, and the
// lookups by officer key that units and screens use.
#pragma once

#include "game/net/MpNetSession.h"

#include <string>
#include <vector>

// Rebuilds "&listplyrs" and the own player index; with `select` builds
// nothing and returns the index of the entry picked in "$listplyrs" (-1 none).
int32_t MpRefreshPlayerList(bool select);
// Command 118: asks for the officer of that map key (the host assigns it).
bool MpSetOfficer(const std::string& keyText);
// Host: gives the note's player the officer it asks for (no side: the first
// free one); false when another player holds it.
bool MpAssignOfficer(MpNetSession& session, MpPlayerNote& note);
void MpSendPlayerList(MpNetSession& session);
void MpApplyPlayerList(MpNetSession& session, MpPlayerListRecord& record);
OobKey MpGetLocalKey(const MpNetSession& session);
// Host: sends "<host name> text" as an error line to one player.
void MpSendError(MpNetSession& session, const std::string& text, const SystemAddress& target);

// The first active entry holding exactly the key; its name copied out.
bool MpSessionFindPlayerByKey(const OobKey& key, std::string* name);
// False when another active player holds the key or a command above it
// below the local player's.
bool MpSessionIsLocalCommand(const OobKey& key);
int32_t MpSessionPlayerPercent(const OobKey& key);
// Sets "#highestrank": 0 when another player of the local side holds a
// higher command.
bool MpCheckHighestRank(const MpNetSession& session);
// "#player<n>side" and "$player<n>name" for the active entries, numbered from
// 1; the rest up to 20 get side 0.
void MpSetPlayerVariables();
void MpCollectPlayerUnitIds(std::vector<int32_t>& ids);
// Points the units' and the saved game's session questions and the courier
// dispatch at the session (or back).
void MpConnectUnitServices(bool connect);
