/*
 * Fills the host's exchange folder and carries its files to the clients. Rule files are checked
 * and exported on their own; choosing a scenario replaces the scenario files in the folder,
 * rewrites the order of battle, clears the officer choices and sends everything. Each file is
 * packed in memory and cut into numbered chunks, whose id tells rule files from scenario files. A
 * client passes the chunks to the session's receiver, which works on its own exchange folder.
 */
#include "game/net/MpFileExchange.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpMirroredVariables.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/FileTransfer.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/files/RuleFiles.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/MpPacketHelpers.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"
#include "game/scenario/SandboxScenario.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* LogisticsFolder = "Logistics\\";

// How many content sources hold the rule file.
int SourcesHolding(const char* name, FileSearch& search) {
    // The results stay in the caller's search, so MpExportHostRuleFiles can export from it without
    // searching again.
    search.Start(LogisticsFolder, name, nullptr, 0);
    return search.ResultCount();
}

void DeleteScenarioFiles() {
    std::vector<std::string> names;
    ListScenarioFiles(MpTransferFolder, names);
    for (const std::string& name : names)
        DeleteFileForced(MpTransferFolder + name);
}

// Every file of the scenario folder over all sources, the last copy of each.
void CopyScenarioFolder(const std::string& folder) {
    FileSearch search;
    search.Start(kScenariosFolder, "*.*", folder.c_str(), 0);
    std::vector<std::string> listed;
    search.ListFileNames(listed, false);
    // The set leaves one of each name, so a file held by several sources is copied once. The
    // second search, by exact name, then holds the copies of that file alone.
    for (const std::string& name : std::set<std::string>(listed.begin(), listed.end())) {
        FileSearch one;
        one.Start(kScenariosFolder, name.c_str(), folder.c_str(), 0);
        ExportFoundFile(MpTransferFolder, name.c_str(), one);
    }
}

// The values of the interface variables the host's texts showed, to every
// client (each client sets only the names it lets the host set).
void SendMirroredVariables(MpNetSession& session) {
    for (const std::string& name : session.mirroredVariables) {
        // Borrows the courier record as a carrier: the message field holds the variable's name and
        // the order field its value.
        MpCourierRecord record;
        record.id = eActVar;
        record.message = name;
        record.order = MpScreens().GetShownVariable(name);
        record.counter = static_cast<int32_t>(session.NextCounter());
        BitStream stream;
        MpSerializeCourier(false, stream, record);
        MpSendTo(UnassignedSystemAddress, session, eActVar, stream, 0);
    }
}

} // namespace

void MpClearMirroredVariables() {
    // During a battle the list stays as it is; MpNoteMirroredVariable keeps to the same rule.
    if (TheMpSession && !App.battleRunning)
        TheMpSession->mirroredVariables.clear();
}

void MpNoteMirroredVariable(const std::string& name) {
    if (!TheMpSession || App.battleRunning || !TheMpSession->local.host)
        return;
    std::vector<std::string>& names = TheMpSession->mirroredVariables;
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

bool MpCheckHostDataFiles() {
    for (const RuleFileClass& file : kRuleFileClasses) {
        FileSearch search;
        // Two sources pass and three refuse. The check ends at the first such file, so the player
        // is shown one name at a time.
        if (file.ruleClass != 2 || SourcesHolding(file.name, search) <= 2)
            continue;
        MpScreens().ShowMessage(std::string("#{IDS_MP_MSG_00049} ") + file.name + ".");
        return false;
    }
    return true;
}

void MpExportHostRuleFiles() {
    if (MpTransferFolder.empty())
        return;
    for (const RuleFileClass& file : kRuleFileClasses) {
        FileSearch search;
        // A file with a single source is not copied, and MpSendScenarioFiles then finds nothing to
        // send for it.
        if (file.ruleClass == 2 && SourcesHolding(file.name, search) > 1)
            ExportFoundFile(MpTransferFolder, file.name, search);
    }
}

void MpClearExchangeFolder() {
    // With an empty folder the names below would be relative paths, and files in the working
    // directory would be deleted.
    if (MpTransferFolder.empty())
        return;
    DeleteScenarioFiles();
    for (const RuleFileClass& file : kRuleFileClasses)
        DeleteFileForced(MpTransferFolder + file.name);
}

bool MpSendFile(MpNetSession& session, const SystemAddress& target, uint8_t id,
                const std::string& path) {
    CWFile source;
    if (!plat::FileExists(path) || !source.OpenFlags(path, kFileRead | kFileText))
        return false;
    CWMemFile stream;
    if (!PackFileForTransfer(source, stream)) {
        Log("Multiplayer: %s cannot be packed for sending", path.c_str());
        return false;
    }
    const uint32_t total = stream.Size();
    // Rounds up: one byte more than MpChunkData makes two chunks, the second with a length of 1.
    // An empty stream still makes one chunk, so that a chunk marked as last goes out. The limit is
    // tested before the first send, so a file too large is not sent in part.
    const uint32_t chunks = std::max(1u, (total + MpChunkData - 1) / MpChunkData);
    if (chunks > MpMaxChunks) {
        Log("Multiplayer: %s is too large to send", path.c_str());
        return false;
    }
    for (uint32_t i = 0; i < chunks; ++i) {
        MpFileChunk chunk;
        chunk.id = id;
        chunk.index = i;
        chunk.last = i + 1 == chunks;
        chunk.totalSize = total;
        chunk.length = std::min(MpChunkData, total - i * MpChunkData);
        chunk.counter = session.NextCounter();
        chunk.data = stream.Data() + i * MpChunkData;
        const std::vector<uint8_t> bytes = MpWriteChunk(chunk);
        // An unassigned target sets the last argument, which makes the peer broadcast the chunk.
        session.peer.Send(bytes.data(), bytes.size(), 5, target, target.IsUnassigned());
    }
    return true;
}

void MpSendScenarioFiles(MpNetSession& session, const SystemAddress& target) {
    if (session.players.size() < 2 || session.scenario.empty())
        return;
    // The result is not needed: a rule file missing from the folder is passed over. Its id stays
    // tied to its place in the table, so a gap does not shift the others.
    for (uint8_t i = 0; i < MpRuleFileCount; ++i)
        MpSendFile(session, target, static_cast<uint8_t>(MpRuleFileId + i),
                   MpTransferFolder + kRuleFileClasses[i].name);
    std::vector<std::string> names;
    ListScenarioFiles(MpTransferFolder, names);
    // The id is one byte, so the numbers end at 255; counting on would wrap round to ids with
    // another meaning.
    const size_t count = std::min<size_t>(names.size(), 256u - MpScenarioFileId);
    for (size_t j = 0; j < count; ++j)
        MpSendFile(session, target, static_cast<uint8_t>(MpScenarioFileId + j),
                   MpTransferFolder + names[j]);
    MpMessage("<MULTI> Scenario Files Sent.");
}

bool MpSetScenario(MpNetSession& session, const std::string& folder, const std::string& keyText) {
    MpScreens().QueueCommand("close");
    // The exchange folder is emptied for the copy: it cannot be the choice.
    if (!session.local.host || MpTransferFolder.empty() || !plat::IsBareFileName(folder) ||
        EqualNoCase(folder, NetRoleName)) {
        Log("Multiplayer: scenario \"%s\" refused", folder.c_str());
        return false;
    }
    session.scenario = folder;
    // Old files go first, because MpSendScenarioFiles later sends whatever scenario files the
    // folder holds, and leftovers would mix with the new scenario.
    DeleteScenarioFiles();
    CopyScenarioFolder(folder);
    OrderOfBattle store;
    // Works on the copy just made, so it must follow the copying, and it must come before the
    // sending so that clients get the rewritten order of battle.
    LoadOOB(NetRoleName, kScenarioCsvFile, store, kScenariosFolder);
    WriteSandboxOOB(store, MpTransferFolder + kScenarioCsvFile);
    MpScreens().SetWidgetValue("introstr", NetRoleName);
    MpScreens().SetWidgetValue("&listallscenofficers", keyText);
    SendMirroredVariables(session);
    // The keys name officers of the former order of battle, so everyone has to choose again. The
    // cleared list goes out after the files it refers to.
    for (MpPlayer& entry : session.players)
        entry.key = OobKey();
    MpRefreshPlayerList(false);
    MpSendScenarioFiles(session, UnassignedSystemAddress);
    MpSendPlayerList(session);
    // Without a key the host has not picked an officer yet: nothing to refuse.
    if (!keyText.empty())
        MpSetOfficer(keyText);
    return true;
}

bool MpSetSandboxScenario(MpNetSession& session) {
    if (!session.local.host) {
        Log("Multiplayer: only the host chooses the sandbox battle");
        return false;
    }
    // The scenario has to be generated first, since MpSetScenario copies its folder.
    if (!GenerateSandboxScenario(App))
        return false;
    return MpSetScenario(session, kSandBoxFolder, OobKey::ToMapKey(App.playerKey));
}

void MpReceiveFile(MpNetSession& session, const NetPacket& packet) {
    // The host's folder is the source of what it sends, so no peer may write into it.
    if (session.local.host)
        return mp::Dropped(packet, "files come from the host only");
    session.files.Receive(packet.data.data(), packet.data.size(), MpTransferFolder);
}
