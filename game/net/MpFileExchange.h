// The exchange of the chosen scenario's files and the host's rule files:
// the host's check of its rule files before hosting, the exchange folder's
// preparation, sending the files to one client or all, and writing what
// arrives. Every peer then loads the battle from its exchange folder.
#pragma once

#include "game/net/MpNetSession.h"

#include <string>

// False, with "#{IDS_MP_MSG_00049} <file>." shown, when a battle rule file
// is found in more than two content sources.
bool MpCheckHostDataFiles();
// Copies every battle rule file found in more than one source (the last
// source's copy) into the exchange folder: what the clients receive.
void MpExportHostRuleFiles();
// Deletes the scenario and rule files a former session left in the
// exchange folder.
void MpClearExchangeFolder();
// Sends the file in chunks on channel 5 (an unassigned target: to all);
// false when it cannot be read or packed.
bool MpSendFile(MpNetSession& session, const SystemAddress& target, uint8_t id,
                const std::string& path);
// The exchange folder's rule files, then its scenario files, once a
// scenario is chosen and someone else is listed.
void MpSendScenarioFiles(MpNetSession& session, const SystemAddress& target);
// The host's choice of scenario: its files copied into the exchange folder
// (its order of battle made self-contained), the officer lists reset and the
// files sent to all. False for a folder that is not a bare name.
bool MpSetScenario(MpNetSession& session, const std::string& folder, const std::string& keyText);
// Command 135 "mpsandbox" (host): the sandbox battle generated from the
// battle menu's choices becomes the session's scenario, with the host at
// its player's officer. False (logged) when it is not generated.
bool MpSetSandboxScenario(MpNetSession& session);
// One chunk from the host; a finished file goes into the exchange folder.
void MpReceiveFile(MpNetSession& session, const NetPacket& packet);
