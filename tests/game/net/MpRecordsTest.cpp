/*
 * Pins down the wire format of the multiplayer records. One function per record both writes and
 * reads, chosen by a flag, so a mistake made alike in both directions would survive a round trip;
 * golden byte lists guard against that. The remaining tests feed the readers counts and lengths
 * over the limit and records that end too early, and expect false each time.
 */
#include "game/net/wire/MpRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The values make the byte order visible: 0x01020304 must travel as 1, 2, 3, 4. The negative and
// high-bit values show that signs and top bits survive.
GameCommand SampleCommand() {
    GameCommand command = FreshGameCommand();
    command.code = 0x01020304;
    command.arg = -2;
    command.unitId = 77;
    command.spare = 5;
    command.flags = 0x80000001u;
    // One shifted left by 40 sets only the third byte of eight, and -3 ends in 0xFD after seven
    // 0xFF.
    command.point = FixedVec2{FixedPos{int64_t{1} << 40}, FixedPos{-3}};
    command.point2 = FixedVec2{FixedPos{4}, FixedPos{5}};
    command.amount = FixedPos{0x0102030405060708};
    SetCommandText(command.text, "go");
    SetCommandText(command.text2, "x");
    command.aux1 = 1, command.aux2 = 2, command.aux3 = 3;
    const uint8_t key[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(command.senderKey, key, 6);
    return command;
}

// Gives the fields values unlike their defaults, so that one lost on the way does not come back
// right by accident.
MpPlayer SamplePlayer(const std::string& name) {
    MpPlayer entry(name, 150, OobKey{{2, 1, 0, 0, 0, 0}, 0});
    entry.version = "1.0106";
    entry.mapLoaded = 1;
    entry.officerUnitIndex = 12;
    entry.ruleCheck = 0x1122334455667788u;
    entry.mapCheck = 0x99AABBCCDDEEFF00u;
    entry.counter = 9;
    entry.address = SystemAddress{0x0100007F, 4000};
    entry.guid = 0xABCDEF0123456789u;
    return entry;
}

std::vector<uint8_t> Bytes(const BitStream& stream) {
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

TEST(MpRecordsTest, ACommandTravelsFieldByFieldBigEndian) {
    GameCommand command = SampleCommand();
    BitStream out;
    ASSERT_TRUE(MpSerializeCommand(out, command, false));
    // Adds up to 86 bytes: 20 for five ints, 32 for the two points, 8 for the amount, 7 for the
    // texts with their two-byte lengths, 12 for three ints and 7 for the key. A change to this
    // list means that peers with the old format can no longer read a command.
    const std::vector<uint8_t> golden = {
        1,    2,    3,    4,    0xFF, 0xFF, 0xFF, 0xFE, 0,    0,    0,    77,
        0,    0,    0,    5,    0x80, 0,    0,    1, // five ints
        0,    0,    1,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFD, // point
        0,    0,    0,    0,    0,    0,    0,    4,    0,    0,    0,    0,
        0,    0,    0,    5,                                                 // point2
        1,    2,    3,    4,    5,    6,    7,    8,                         // amount
        0,    2,    'g',  'o',  0,    1,    'x',                             // texts
        0,    0,    0,    1,    0,    0,    0,    2,    0,    0,    0,    3, // three ints
        1,    2,    3,    4,    5,    6,    0};                              // sender key
    EXPECT_EQ(Bytes(out), golden);

    // Begins with the same fresh state as the sample, since the memcmp also covers the text bytes
    // behind the written characters.
    GameCommand back = FreshGameCommand();
    BitStream in(out.Data(), out.Size());
    ASSERT_TRUE(MpSerializeCommand(in, back, true));
    EXPECT_EQ(std::memcmp(&back, &command, sizeof command), 0);
    // The reader must use up exactly what the writer produced, or the next command in a frame
    // would start at the wrong byte.
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(MpRecordsTest, TheSeventhKeyByteOfACommandIsIgnoredOnReading) {
    GameCommand command = SampleCommand();
    BitStream out;
    MpSerializeCommand(out, command, false);
    std::vector<uint8_t> bytes = Bytes(out);
    // The key takes seven bytes on the wire but the command holds six. Whatever the last one says,
    // the command read must equal the original.
    bytes.back() = 0x5A;
    GameCommand back = FreshGameCommand();
    BitStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(MpSerializeCommand(in, back, true));
    EXPECT_EQ(std::memcmp(&back, &command, sizeof command), 0);
}

TEST(MpRecordsTest, EveryRecordComesBackAsWritten) {
    MpFrame frame{11, 30, 400, 3, {SampleCommand(), FreshGameCommand()}};
    MpFrame emptyFrame{1, 2, 3, 4, {}};
    MpPlayerNote note{123, 2, OobKey{{1, 2, 3, 0, 0, 0}, 0}, "text", 7, -8, 9};
    MpCourierRecord courier{118, 1, 2, 3, 4, 5, 6, "message", "order"};
    MpStartRecord start{112, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 9, -10, 11};
    MpPlayerListRecord list{126, 5, "Demo", {SamplePlayer("Host"), SamplePlayer("")}};
    // The six floats belong to two objects: one for each, plus two coordinates for each of the
    // first object's two points, 2 + 2 * 2 = 6. The second object has no points.
    MpPolyRecord polys{121, 2, {1, 2, 0, 0}, {1.5f, 0.25f, -1.0f, 2.0f, 3.0f, 7.0f}};

    // Writes, reads into an empty record and writes again. Comparing the two byte streams checks
    // every field that travels without needing a comparison for each record type. The record read
    // is returned for checks on single values.
    auto roundTrip = [](auto& record, auto serialize) {
        BitStream out;
        EXPECT_TRUE(serialize(out, record, false));
        std::remove_reference_t<decltype(record)> back{};
        BitStream in(out.Data(), out.Size());
        EXPECT_TRUE(serialize(in, back, true));
        EXPECT_EQ(in.BytesLeft(), 0u);
        BitStream again;
        serialize(again, back, false);
        EXPECT_EQ(Bytes(again), Bytes(out));
        return back;
    };
    // The serializers take stream, record and direction in differing order; small wrappers like
    // this one bring them into the order roundTrip uses.
    auto frameIo = [](BitStream& s, MpFrame& r, bool read) { return MpSerializeFrame(read, s, r); };
    EXPECT_EQ(roundTrip(frame, frameIo).commands.size(), 2u);
    // The third of the four leading values is the frame number, and a frame without commands is
    // valid.
    EXPECT_EQ(roundTrip(emptyFrame, frameIo).frameNumber, 3u);
    EXPECT_EQ(roundTrip(note, [](BitStream& s, MpPlayerNote& r,
                                 bool read) { return MpSerializeNote(s, r, read); })
                  .text,
              "text");
    const MpCourierRecord courierBack =
        roundTrip(courier, [](BitStream& s, MpCourierRecord& r, bool read) {
            return MpSerializeCourier(read, s, r);
        });
    EXPECT_EQ(courierBack.order, "order");
    EXPECT_EQ(courierBack.counter, 6);
    EXPECT_EQ(roundTrip(start, [](BitStream& s, MpStartRecord& r,
                                  bool read) { return MpSerializeStart(s, r, read); })
                  .seed,
              -10);
    const MpPlayerListRecord listBack =
        roundTrip(list, [](BitStream& s, MpPlayerListRecord& r, bool read) {
            return MpSerializePlayerList(r, read, s);
        });
    ASSERT_EQ(listBack.players.size(), 2u);
    EXPECT_EQ(listBack.players[0].mapCheck, 0x99AABBCCDDEEFF00u);
    EXPECT_EQ(listBack.players[0].guid, 0xABCDEF0123456789u);
    // An empty name is a valid text of length zero and must not end the list early.
    EXPECT_EQ(listBack.players[1].name, "");
    EXPECT_EQ(roundTrip(polys, [](BitStream& s, MpPolyRecord& r,
                                  bool read) { return MpSerializePolys(r, read, s); })
                  .floats,
              polys.floats);
}

TEST(MpRecordsTest, APlayerListMessageHasTheGoldenBytes) {
    MpPlayerListRecord record{126, 3, "Ab", {MpPlayer("Cd", 100, OobKey{{1, 2, 0, 0, 0, 0}, 0})}};
    BitStream out;
    // The message id is written here by the caller; the second 126 in the expected bytes is the
    // record's own first field.
    out.Write(uint8_t{126});
    MpSerializePlayerList(record, false, out);
    // A player built from name, percentage and key alone has no address or peer id yet. Both
    // travel as 0xFF, six bytes for address and port and eight for the id, while the other unset
    // fields are zero.
    const std::vector<uint8_t> golden = {126, 126, 0, 0, 0, 3, 0, 3, 0, 2, 'A', 'b', 0, 0, 0,
                                         1, // ids, counter, scenario, count
                                         0, 2, 'C', 'd', 0, 0, 1, 2, 0, 0, 0, 0, 0, // name,
                                                                                    // version, key
                                         0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, // map loaded, address
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // peer id
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         100, // map check, officer, percentage
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // rule check,
                                                                                    // counter,
                                                                                    // spare
    EXPECT_EQ(Bytes(out), golden);
}

// Each case writes a record, may spoil its bytes, and must be refused.
struct Refused {
    const char* what;
    // A function rather than finished bytes, so each case builds its data when its turn comes.
    std::function<std::vector<uint8_t>()> bytes;
    std::function<bool(BitStream&)> read;
};

TEST(MpRecordsTest, MalformedRecordsAreRefused) {
    // Turns a function that fills a stream into one that returns the bytes, which lets the cases
    // below differ only in what they write.
    auto written = [](auto fill) {
        return [fill] {
            BitStream out;
            fill(out);
            return Bytes(out);
        };
    };
    auto readList = [](BitStream& in) {
        MpPlayerListRecord record;
        return MpSerializePlayerList(record, true, in);
    };
    auto readStart = [](BitStream& in) {
        MpStartRecord record;
        return MpSerializeStart(in, record, true);
    };
    auto readFrame = [](BitStream& in) {
        MpFrame frame;
        return MpSerializeFrame(true, in, frame);
    };
    auto readPlayer = [](BitStream& in) {
        MpPlayer entry;
        return MpSerializePlayer(in, entry, true);
    };
    auto readPolys = [](BitStream& in) {
        MpPolyRecord record;
        return MpSerializePolys(record, true, in);
    };
    const Refused cases[] = {
        {"33 players", written([](BitStream& out) {
             out.Write(uint8_t{126}), out.Write(int32_t{0}), out.Write(uint16_t{1}),
                 out.Write(uint16_t{0});
             // Announces 33 players and writes all of them, so the reader has to refuse the count
             // itself.
             out.Write(uint32_t{33});
             MpPlayer entry("p", 100, OobKey());
             for (int i = 0; i < 33; ++i)
                 MpSerializePlayer(out, entry, false);
         }),
         readList},
        {"7 options", written([](BitStream& out) {
             // The round trip above uses eight options. Here seven are announced and present,
             // followed by the four ints that end the record.
             out.Write(uint8_t{112}), out.Write(int32_t{7});
             for (int i = 0; i < 7 + 4; ++i)
                 out.Write(int32_t{0});
         }),
         readStart},
        {"11 commands", written([](BitStream& out) {
             out.Write(int32_t{0}), out.Write(int32_t{0}), out.Write(uint32_t{0}),
                 out.Write(uint8_t{0});
             // The eleven commands are all there, as in the lockstep test, so the data does not
             // run short before the count is judged.
             out.Write(uint8_t{11});
             GameCommand command = FreshGameCommand();
             for (int i = 0; i < 11; ++i)
                 MpSerializeCommand(out, command, false);
         }),
         readFrame},
        {"a 513-character name",
         written([](BitStream& out) { out.WriteText(std::string(513, 'n'), 600); }), readPlayer},
        {"a command text over 256", written([](BitStream& out) {
             // Five ints and five 64-bit values, 60 bytes, stand before the first text of a
             // command. The text is then 257 characters long, one above the limit.
             for (int i = 0; i < 5; ++i)
                 out.Write(int32_t{0});
             for (int i = 0; i < 5; ++i)
                 out.Write(int64_t{0});
             out.WriteText(std::string(257, 't'), 300);
         }),
         [](BitStream& in) {
             GameCommand command = FreshGameCommand();
             return MpSerializeCommand(in, command, true);
         }},
        {"a negative point count", written([](BitStream& out) {
             // One object with a float, an int and then its point count. Taken as unsigned, -1
             // would ask for over four billion points.
             out.Write(uint32_t{1}), out.Write(1.0f), out.Write(int32_t{0}), out.Write(int32_t{-1});
         }),
         readPolys},
        {"more polygon objects than bytes",
         written([](BitStream& out) { out.Write(uint32_t{1000}); }), readPolys},
    };
    for (const Refused& c : cases) {
        const std::vector<uint8_t> bytes = c.bytes();
        BitStream in(bytes.data(), bytes.size());
        EXPECT_FALSE(c.read(in)) << c.what;
    }
}

// No shorter start of a record may pass for a whole one. A field added at the end that readers
// treat as optional would break this, because the record without it would then be accepted.
TEST(MpRecordsTest, EveryRecordCutShortAtAnyByteIsRefused) {
    MpPlayerListRecord list{126, 5, "Demo", {SamplePlayer("Host"), SamplePlayer("Guest")}};
    MpFrame frame{11, 30, 400, 3, {SampleCommand()}};
    MpCourierRecord courier{118, 1, 2, 3, 4, 5, 6, "message", "order"};
    MpPlayerNote note{123, 2, OobKey(), "t", 7, -8, 9};
    auto check = [](const std::vector<uint8_t>& bytes,
                    const std::function<bool(BitStream&)>& read) {
        // Begins with no bytes at all and stops one short of the full length, which would be
        // valid.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            BitStream in(bytes.data(), cut);
            EXPECT_FALSE(read(in)) << "cut at " << cut;
        }
    };
    BitStream a, b, c, d;
    MpSerializePlayerList(list, false, a);
    MpSerializeFrame(false, b, frame);
    MpSerializeCourier(false, c, courier);
    MpSerializeNote(d, note, false);
    // Each reader makes a new record for every cut, so nothing read at one length can help at the
    // next.
    check(Bytes(a), [](BitStream& in) {
        MpPlayerListRecord r;
        return MpSerializePlayerList(r, true, in);
    });
    check(Bytes(b), [](BitStream& in) {
        MpFrame r;
        return MpSerializeFrame(true, in, r);
    });
    check(Bytes(c), [](BitStream& in) {
        MpCourierRecord r;
        return MpSerializeCourier(true, in, r);
    });
    check(Bytes(d), [](BitStream& in) {
        MpPlayerNote r;
        return MpSerializeNote(in, r, true);
    });
}

} // namespace
