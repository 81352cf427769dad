#include "game/net/MpFileExchange.h"

#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/FileTransfer.h"
#include "game/foundation/files/RuleFiles.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/MpPacketHelpers.h"
#include "game/net/MpScreenFacade.h"
#include "platform/win32/Files.h"

#include <algorithm>

namespace {

constexpr const char* LogisticsFolder = "Logistics\\";

// How many content sources hold the rule file.
int SourcesHolding(const char* name, FileSearch& search) {
    search.Start(LogisticsFolder, name, nullptr, 0);
    return search.ResultCount();
}

} // namespace

bool MpCheckHostDataFiles() {
    for (const RuleFileClass& file : kRuleFileClasses) {
        FileSearch search;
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
        if (file.ruleClass == 2 && SourcesHolding(file.name, search) > 1)
            ExportFoundFile(MpTransferFolder, file.name, search);
    }
}

void MpClearExchangeFolder() {
    if (MpTransferFolder.empty())
        return;
    std::vector<std::string> names;
    ListScenarioFiles(MpTransferFolder, names);
    for (const RuleFileClass& file : kRuleFileClasses)
        names.emplace_back(file.name);
    for (const std::string& name : names)
        DeleteFileForced(MpTransferFolder + name);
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
        session.peer.Send(bytes.data(), bytes.size(), 5, target, target.IsUnassigned());
    }
    return true;
}

void MpSendScenarioFiles(MpNetSession& session, const SystemAddress& target) {
    if (session.players.size() < 2 || session.scenario.empty())
        return;
    for (uint8_t i = 0; i < MpRuleFileCount; ++i)
        MpSendFile(session, target, static_cast<uint8_t>(MpRuleFileId + i),
                   MpTransferFolder + kRuleFileClasses[i].name);
    std::vector<std::string> names;
    ListScenarioFiles(MpTransferFolder, names);
    const size_t count = std::min<size_t>(names.size(), 256u - MpScenarioFileId);
    for (size_t j = 0; j < count; ++j)
        MpSendFile(session, target, static_cast<uint8_t>(MpScenarioFileId + j),
                   MpTransferFolder + names[j]);
    MpMessage("<MULTI> Scenario Files Sent.");
}

void MpReceiveFile(MpNetSession& session, const NetPacket& packet) {
    if (session.local.host)
        return mp::Dropped(packet, "files come from the host only");
    session.files.Receive(packet.data.data(), packet.data.size(), MpTransferFolder);
}
