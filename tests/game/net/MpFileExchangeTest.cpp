/*
 * Scenario and rule files travel from the host to its clients as compressed records cut into
 * numbered chunks. The first tests feed a receiver with chunks built by hand, both good and
 * spoiled, and look at what ends up on disk. The later ones run a hosting or a joined session on
 * loopback with its own exchange folder and check who is sent which files, and when. They also
 * cover what goes before a transfer: the checks on joiners, the refusal of conflicting rule files
 * and the copying of the chosen scenario into the exchange folder.
 */
#include "MpSessionFixture.h"

#include "game/app/shared/VariableStore.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileTransfer.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/MpFileExchange.h"
#include "game/net/MpPacketHelpers.h"
#include "game/screens/text/ScreenText.h"
#include "tests/support/TempDir.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

namespace {

using Bytes = std::vector<uint8_t>;

// The same seed gives the same bytes on each call, and a longer text begins with the shorter one.
// Such text hardly compresses, so the size of the packed record follows the size asked for.
std::string Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

void PutU32(Bytes& out, uint32_t value) {
    // The lowest byte goes first: 0x0102 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A transfer record built by hand, so that its name and stated size can lie.
Bytes Packed(const std::string& name, const std::string& content, int32_t sizeSkew = 0) {
    // compress needs room for the worst case and then sets packedSize to the bytes really used.
    // Only that many are copied into the record.
    uLongf packedSize = compressBound(content.size());
    Bytes data(packedSize);
    compress(data.data(), &packedSize, reinterpret_cast<const Bytef*>(content.data()),
             content.size());
    Bytes out;
    // The stated name length counts the closing zero, so "brief.txt" with its 9 characters is
    // written as 10.
    PutU32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    // The skew falsifies only the stated unpacked size; with -1 the data unpacks to one byte more
    // than the record says.
    PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(content.size()) + sizeSkew));
    PutU32(out, static_cast<uint32_t>(packedSize));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(packedSize));
    return out;
}

std::vector<Bytes> Chunks(uint8_t id, const Bytes& stream) {
    std::vector<Bytes> out;
    // The division rounds up: with 1150 data bytes to a chunk, 1151 bytes make (1151 + 1149) /
    // 1150 = 2 chunks. An empty stream still makes one, as a last chunk has to be sent.
    const size_t count = std::max<size_t>(1, (stream.size() + MpChunkData - 1) / MpChunkData);
    for (size_t i = 0; i < count; ++i) {
        MpFileChunk chunk;
        chunk.id = id;
        chunk.index = static_cast<uint32_t>(i);
        chunk.last = i + 1 == count;
        chunk.totalSize = static_cast<uint32_t>(stream.size());
        // The last chunk takes what is left; for 1151 bytes that is 1151 - 1150 = 1.
        chunk.length =
            static_cast<uint32_t>(std::min<size_t>(MpChunkData, stream.size() - i * MpChunkData));
        // The chunk only points into the stream, and MpWriteChunk turns it into a message of its
        // own.
        chunk.data = stream.data() + i * MpChunkData;
        out.push_back(MpWriteChunk(chunk));
    }
    return out;
}

// True when every message was taken.
bool Feed(MpFileReceiver& receiver, const std::vector<Bytes>& messages, const std::string& folder) {
    bool taken = true;
    // Receive stands before the "and", so later messages are still fed after a refusal. A chunk
    // following a refused one thus gets its chance to do harm.
    for (const Bytes& message : messages)
        taken = receiver.Receive(message.data(), message.size(), folder) !=
                    MpFileReceiver::Result::Refused &&
                taken;
    return taken;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    // Subfolders are searched too and the names are relative, so a file written beside or above
    // the intended folder shows up in the set.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

class MpFileReceiverTest : public ::testing::Test {
protected:
    // The old file shows whether a refused transfer left the folder's content as it was.
    void SetUp() override { dir.Write("ex/brief.txt", "old"); }

    TempDir dir;
    // This has to stay below dir, since members are initialized in the order they are declared.
    std::string folder = dir.path() + "/ex/";
    MpFileReceiver receiver;
};

TEST_F(MpFileReceiverTest, AFileOfMoreThan256ChunksReplacesTheOldOneWhole) {
    // Past chunk 255 the index no longer fits into one byte. The noise fills 300 chunks and the
    // record's header needs one more.
    const std::string content = Noise(300 * MpChunkData, 7);
    const std::vector<Bytes> messages = Chunks(MpScenarioFileId + 3, Packed("brief.txt", content));
    ASSERT_GT(messages.size(), 300u);
    EXPECT_TRUE(Feed(receiver, messages, folder));
    EXPECT_EQ(dir.Read("ex/brief.txt"), content);
    EXPECT_EQ(receiver.HeldBytes(), 0u);
}

TEST_F(MpFileReceiverTest, ARuleFileTakesItsTableNameWhateverItsRecordSays) {
    // For a rule file the id alone decides the name: here the record says brief.txt, but
    // unittype.csv is written and brief.txt stays.
    EXPECT_TRUE(Feed(receiver, Chunks(MpRuleFileId + 20, Packed("brief.txt", "rules")), folder));
    EXPECT_EQ(dir.Read("ex/unittype.csv"), "rules");
    EXPECT_EQ(dir.Read("ex/brief.txt"), "old");
}

TEST_F(MpFileReceiverTest, HostileChunksWriteNothing) {
    // Writes a header field in place, lowest byte first. As the cases use it, the id is at 0, the
    // last flag at 2, the total size at 4 and the data length at 8.
    auto setU32 = [](Bytes& message, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            message[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    // 3000 bytes of noise pack into three chunks, more than 2300 and at most 3450 bytes. The cases
    // need a first, a middle and a last message to spoil.
    const std::string content = Noise(3000, 9);
    const Bytes packed = Packed("brief.txt", content);
    struct Case {
        const char* what;
        std::function<void(std::vector<Bytes>&)> spoil;
        Bytes stream;
    };
    const Case cases[] = {
        {"length 1151",
         [&](auto& m) {
             // One byte more than a chunk may carry. The message is lengthened as well, so that
             // the stated length is not refused merely for reaching past the end.
             setU32(m[0], 8, 1151);
             m[0].push_back(0);
         },
         packed},
        {"length past the message", [](auto& m) { m.back().resize(MpChunkHeader + 10); }, packed},
        {"a gap", [](auto& m) { m.erase(m.begin() + 1); }, packed},
        {"a repeat", [](auto& m) { m.insert(m.begin() + 1, m[1]); }, packed},
        {"the last flag too early", [](auto& m) { m[1][2] = 1; }, packed},
        {"a flag that is no flag", [](auto& m) { m[0][2] = 2; }, packed},
        {"a total over the cap",
         [&](auto& m) {
             // The total is changed in all messages alike; changed in one only, it would be
             // refused for the difference and not for its size.
             for (Bytes& message : m)
                 setU32(message, 4, kMaxTransferFile + 1);
         },
         packed},
        {"a total larger than the data",
         [&](auto& m) {
             // All chunks agree on the total, so the fault can show only at the last one, when a
             // byte is still lacking.
             for (Bytes& message : m)
                 setU32(message, 4, static_cast<uint32_t>(packed.size() + 1));
         },
         packed},
        {"a total that changes", [&](auto& m) { setU32(m[2], 4, 1); }, packed},
        {"data unpacking past its size", [](auto&) {}, Packed("brief.txt", content, -1)},
        {"an id of no file", [](auto& m) { m[0][0] = 151; }, packed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh messages but uses the same receiver, so a refused transfer
        // must not leave anything that spoils or helps the next one.
        std::vector<Bytes> messages = Chunks(MpScenarioFileId, c.stream);
        ASSERT_EQ(messages.size(), 3u);
        c.spoil(messages);
        EXPECT_FALSE(Feed(receiver, messages, folder));
        EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"ex/brief.txt"});
        EXPECT_EQ(dir.Read("ex/brief.txt"), "old");
        // Refused data must not stay in memory either.
        EXPECT_EQ(receiver.HeldBytes(), 0u);
    }
}

TEST_F(MpFileReceiverTest, OnlyTheScenarioFolderNamesAreWritten) {
    // The names cover a step to the parent folder, absolute and drive paths, subfolders, an
    // unlisted .ini, a control character and an empty stem, with both kinds of slash.
    for (const char* name : {"..\\x.txt", "/x.txt", "C:x.txt", "Modules\\a.so", "other.ini",
                             "a\nb.txt", ".txt", "../x.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Feed(receiver, Chunks(MpScenarioFileId, Packed(name, "bad")), folder));
    }
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"ex/brief.txt"});
    // The receiver that refused all the names above still takes a good one, even under the same
    // id.
    EXPECT_TRUE(Feed(receiver, Chunks(MpScenarioFileId, Packed("brief.txt", "new")), folder));
    // The ending is accepted in capitals, and the file keeps the spelling from its record.
    EXPECT_TRUE(Feed(receiver, Chunks(MpScenarioFileId + 1, Packed("Scenario.CSV", "s")), folder));
    EXPECT_EQ(dir.Read("ex/brief.txt"), "new");
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"ex/brief.txt", "ex/Scenario.CSV"}));
}

// A hosting session on loopback with an exchange folder of its own.
class MpExchangeTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        // The folder exists before the global points to it. TearDown clears the global and the
        // content sources, which would otherwise carry over into other tests.
        std::filesystem::create_directories(host);
        MpTransferFolder = host;
    }
    void TearDown() override {
        MpSessionFixture::TearDown();
        MpTransferFolder.clear();
        ContentSources.clear();
    }

    static bool IsChunk(const NetPacket& packet) {
        // File ids take up the range from eActDataFiles upwards, except eActError, which lies in
        // the same range.
        return packet.data[0] >= eActDataFiles && packet.data[0] != eActError;
    }
    static int FilesDone(const ScriptedPeer& peer) {
        return static_cast<int>(
            std::count_if(peer.inbox.begin(), peer.inbox.end(), [](const NetPacket& packet) {
                // Byte 2 is the last flag, so this counts completed files and not chunks.
                return IsChunk(packet) && packet.data[2] == 1;
            }));
    }
    static std::vector<Bytes> ChunksOf(const ScriptedPeer& peer) {
        std::vector<Bytes> messages;
        // The order of arrival is kept, which the receiver depends on.
        for (const NetPacket& packet : peer.inbox)
            if (IsChunk(packet))
                messages.push_back(packet.data);
        return messages;
    }
    void WriteHostFile(const std::string& name, const std::string& content) const {
        dir.Write("host/" + name, content);
    }
    static void ExpectSameFiles(const std::string& other, const std::string& original) {
        // The sets of names are compared first, so an extra file counts as a difference and not
        // only a missing or changed one.
        EXPECT_EQ(FilesIn(other), FilesIn(original));
        for (const std::string& name : FilesIn(original))
            EXPECT_EQ(ReadWhole(original + name), ReadWhole(other + name)) << name;
    }

    TempDir dir;
    std::string host = dir.path() + "/host/";
};

TEST_F(MpExchangeTest, APackedFileOf1150BytesIsOneChunkAndOf1151Two) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    for (const auto& [packedSize, lengths] :
         {std::pair{1150u, std::vector<uint32_t>{1150}}, {1151u, {1150, 1}}}) {
        // The packed size is known only after compressing, so the content grows byte by byte until
        // the record reaches the wanted size. The assertion below catches a size that was jumped
        // over.
        size_t size = 1000;
        while (Packed("edge.txt", Noise(size, 3)).size() < packedSize)
            ++size;
        ASSERT_EQ(Packed("edge.txt", Noise(size, 3)).size(), packedSize);
        WriteHostFile("edge.txt", Noise(size, 3));
        ann.inbox.clear();
        ASSERT_TRUE(MpSendFile(*TheMpSession, TheMpSession->players[1].address, MpScenarioFileId,
                               host + "edge.txt"));
        ASSERT_TRUE(Pump([&] { return FilesDone(ann) == 1; }));
        std::vector<uint32_t> got;
        for (const Bytes& message : ChunksOf(ann)) {
            MpFileChunk chunk;
            // A message has its full size even when it carries a single byte of data; the length
            // field tells how much of it counts.
            ASSERT_EQ(message.size(), MpChunkSize);
            ASSERT_TRUE(MpReadChunk(message.data(), message.size(), chunk));
            // The flag is expected when one length is left to collect: for two chunks, 0 + 1 == 2
            // is false and 1 + 1 == 2 is true.
            EXPECT_EQ(chunk.last, got.size() + 1 == lengths.size());
            got.push_back(chunk.length);
        }
        EXPECT_EQ(got, lengths);
    }
    EXPECT_FALSE(
        MpSendFile(*TheMpSession, UnassignedSystemAddress, MpScenarioFileId, host + "missing.txt"));
}

TEST_F(MpExchangeTest, EveryJoinerGetsTheHostsFilesOnceAndAllAgainAfterALeave) {
    OpenHost();
    WriteHostFile("scenario.csv", "oob\n");
    WriteHostFile("scenario.ini", "[Scenario]\n");
    WriteHostFile("brief.txt", Noise(300 * MpChunkData, 5));
    WriteHostFile("artillery.csv", "host rules\n");
    TheMpSession->scenario = "Demo";
    // One for each file written above; the host adds none of its own.
    constexpr int FileCount = 4;

    ScriptedPeer& ann = JoinHost("Ann");
    ASSERT_TRUE(Pump([&] { return FilesDone(ann) == FileCount; }));
    MpFileReceiver annFiles;
    std::filesystem::create_directories(dir.path() + "/ann");
    EXPECT_TRUE(Feed(annFiles, ChunksOf(ann), dir.path() + "/ann/"));
    ExpectSameFiles(dir.path() + "/ann/", host);

    // A client's chunks are not taken by the host.
    ann.SendRaw(Chunks(MpScenarioFileId + 1, Packed("scenario.csv", "forged"))[0]);
    // From here on only new messages count, so a file sent to Ann again because Ben joined would
    // be seen.
    ann.inbox.clear();
    ScriptedPeer& ben = JoinHost("Ben");
    // Ann's new player list shows that the news of Ben has reached her, so finding no files with
    // it means something.
    ASSERT_TRUE(Pump([&] { return FilesDone(ben) == FileCount && ann.Has(eActPlyrList); }));
    EXPECT_EQ(FilesDone(ann), 0);
    EXPECT_EQ(dir.Read("host/scenario.csv"), "oob\n");

    ann.inbox.clear();
    ben.peer.Shutdown(0);
    // Ben has shut down and is taken out of the list of peers before the pumping goes on. The
    // reference is not used afterwards.
    peers.erase(std::find(peers.begin(), peers.end(), &ben));
    ASSERT_TRUE(Pump([&] { return FilesDone(ann) == FileCount; }));
}

TEST_F(MpExchangeTest, TheClientSessionWritesTheHostsFilesIntoItsFolder) {
    ScriptedPeer& scripted = HostForClient();
    const std::string content = Noise(2 * MpChunkData, 11);
    for (const Bytes& message : Chunks(MpScenarioFileId + 6, Packed("brief.txt", content)))
        scripted.SendRaw(message);
    // The content is compared as soon as the file is seen, so it has to be complete when it
    // appears under its name.
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(host + "brief.txt"); }));
    EXPECT_EQ(dir.Read("host/brief.txt"), content);
}

TEST_F(MpExchangeTest, JoinersOfAnotherVersionOrOtherRulesAreTurnedAway) {
    OpenHost();
    // The host's own check value, so that "rules" passes in the cases below and "rules + 1" does
    // not.
    const uint64_t rules = TheMpSession->local.ruleCheck;
    struct Case {
        std::string name, version;
        uint64_t ruleCheck;
        std::string error;
    };
    // The second case is wrong in both version and rules and must name the version, so that is
    // checked first. The last has a control character in its name, which is why the message does
    // not repeat the name.
    const Case cases[] = {
        {"Zed", "1.0107", rules, "<Hana> Version type mismatch, player Zed cannot join."},
        {"Zed", "1.010", rules + 1, "<Hana> Version type mismatch, player Zed cannot join."},
        {"Zed", MpVersionText, rules + 1,
         "<Hana> Logistic files mismatch, player Zed cannot join."},
        {"Z\x01", MpVersionText, rules, "<Hana> Player name refused, the player cannot join."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ScriptedPeer& client = ConnectToHost();
        MpPlayer join(c.name, 100, OobKey());
        join.version = c.version;
        join.ruleCheck = c.ruleCheck;
        BitStream body;
        MpSerializePlayer(body, join, false);
        client.Send(eActJoin, body);
        // The error text has to arrive before the connection ends, so both are waited for. Either
        // kind of ending is accepted.
        ASSERT_TRUE(Pump([&] {
            return client.Has(eActError) &&
                   (client.Has(NetDisconnectionNotification) || client.Has(NetConnectionLost));
        }));
        EXPECT_EQ(ReadText(client.Take(eActError)[0], true), c.error);
        EXPECT_FALSE(client.Has(eActServInit));
        // Only the host itself is left: a refused joiner never keeps a place in the list.
        EXPECT_EQ(TheMpSession->players.size(), 1u);
    }
}

TEST_F(MpExchangeTest, HostingWithABattleRuleFileChangedInThreeSourcesIsRefused) {
    for (const char* source : {"base", "modA", "modB"})
        dir.Write(std::string(source) + "/Logistics/artillery.csv", source);
    // Later sources override earlier ones, as the file of modA taken further down shows. Here
    // three sources each bring a different version of one rule file.
    ContentSources = {dir.path() + "/base", dir.path() + "/modA", dir.path() + "/modB"};
    screens->variables["$plyrname"] = "Hana";
    screens->variables["$multiscreen"] = "loadlayout:Session";
    GameCommand command = FreshGameCommand();
    command.code = 120;
    // The command counts as handled although hosting is refused. The refusal shows in the message
    // and in the screen that is not queued.
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00049} artillery.csv."});
    EXPECT_TRUE(screens->queued.empty());

    // With two sources left the same command goes through and queues the layout named in
    // "$multiscreen".
    ContentSources.pop_back();
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(screens->queued, std::vector<std::string>{"loadlayout:Session"});
    OpenHost();
    EXPECT_EQ(dir.Read("host/artillery.csv"), "modA");
    // Only the rule file that differs is put into the exchange folder.
    EXPECT_EQ(FilesIn(host), std::set<std::string>{"artillery.csv"});
}

TEST_F(MpExchangeTest, TheHostsChoiceOfScenarioGoesToEveryClientSelfContained) {
    // TearDown resets the transfer folder and the sources but not these two globals, so the test
    // restores them at its end.
    const std::string savedUser = UserDataFolder, savedRole = NetRoleName;
    // The globals hold backslashes while the test's own paths use slashes; both have to lead to
    // the same folder.
    UserDataFolder = dir.path() + "/user\\";
    NetRoleName = "NetServ";
    MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
    std::filesystem::create_directories(dir.path() + "/user/Scenarios/NetServ");
    dir.Write("mod/Scenarios/Demo/brief.txt", "from the mod\n");
    ContentSources = {std::string(VUX_CONTENT_DIR) + "/Base", dir.path() + "/mod", UserDataFolder};
    OpenHost();
    // A file left from an earlier choice must be gone after the new one, as the exact list of five
    // names below checks.
    dir.Write("user/Scenarios/NetServ/old.txt", "an earlier choice\n");
    ScriptedPeer& ann = JoinHost("Ann");
    // The host's texts showed two variables before the battle, one of them
    // twice; one shown during a battle is not the clients' business.
    VariableStore store;
    ExpandVarMarkup("<VAR=$mirrortitle> and <VAR=$mirrorside> and <VAR=$mirrortitle>", store);
    App.battleRunning = true;
    ExpandVarMarkup("<VAR=$battleonly>", store);
    App.battleRunning = false;
    // The values are set after the texts were expanded, so the command must send what the
    // variables hold when it runs and not what was shown earlier.
    screens->variables["$mirrortitle"] = "The host's title";
    screens->variables["$mirrorside"] = "North";
    GameCommand command = FreshGameCommand();
    command.code = 119;
    EXPECT_TRUE(MpRunCommand("Demo", "", command));

    const std::string exchange = dir.path() + "/user/Scenarios/NetServ/";
    // The mod made above brings only brief.txt for this scenario, yet the folder must hold all
    // five files, so that clients need nothing from the host's mods.
    EXPECT_EQ(FilesIn(exchange),
              (std::set<std::string>{"battlescript.csv", "brief.txt", "maplocations.csv",
                                     "scenario.csv", "scenario.ini"}));
    const std::string oob = ReadWhole(exchange + "scenario.csv");
    EXPECT_TRUE(oob.starts_with(kSandboxOobHeader));
    EXPECT_GT(std::count(oob.begin(), oob.end(), '\n'), 3);
    EXPECT_EQ(screens->values["introstr"], "NetServ");
    EXPECT_NE(std::find(screens->queued.begin(), screens->queued.end(), "close"),
              screens->queued.end());
    EXPECT_EQ(screens->shown, std::vector<std::string>{}) << "no officer chosen, none refused";
    ASSERT_TRUE(Pump([&] {
        // Five files, each ending in one chunk with the last flag, and two variables: the repeated
        // name is sent once and the one from the battle not at all.
        return FilesDone(ann) == 5 &&
               std::count_if(ann.inbox.begin(), ann.inbox.end(), [](const NetPacket& packet) {
                   return packet.data[0] == eActVar;
               }) == 2;
    }));
    std::vector<std::pair<std::string, std::string>> mirrored;
    for (const NetPacket& packet : ann.inbox) {
        MpCourierRecord record;
        BitStream body = mp::Body(packet);
        // A variable travels in a courier record, with its name as the message and its value as
        // the order.
        if (packet.data[0] == eActVar && MpSerializeCourier(true, body, record))
            mirrored.emplace_back(record.message, record.order);
    }
    EXPECT_EQ(mirrored, (std::vector<std::pair<std::string, std::string>>{
                            {"$mirrortitle", "The host's title"}, {"$mirrorside", "North"}}));
    MpFileReceiver annFiles;
    std::filesystem::create_directories(dir.path() + "/ann");
    EXPECT_TRUE(Feed(annFiles, ChunksOf(ann), dir.path() + "/ann/"));
    ExpectSameFiles(dir.path() + "/ann/", exchange);

    // The command is handled here as well, but a step to the parent folder is no scenario name.
    // The next line gives the exchange folder's own name in other letters, so case must not matter
    // for that check.
    EXPECT_TRUE(MpRunCommand("..", "", command));
    EXPECT_TRUE(MpRunCommand("netserv", "", command));
    EXPECT_EQ(TheMpSession->scenario, "Demo");
    EXPECT_EQ(FilesIn(exchange).size(), 5u) << "the exchange folder is no choice of its own";
    UserDataFolder = savedUser;
    NetRoleName = savedRole;
}

} // namespace
