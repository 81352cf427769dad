/*
 * Round-trips single commands and whole battle scripts through the save archive, then feeds the
 * readers codes, types, counts and lengths they have to turn away. MakeCommand and MakeEvent build
 * records with recognisable values, and ExpectSameCommand compares them field by field after a
 * load. The tests separate two outcomes: an unknown value is replaced or dropped and the load
 * succeeds, while damaged data makes the load fail and leaves the script's lists empty.
 */
#include "game/app/shared/CommandVocabulary.h"
#include "game/units/BattleScript.h"
#include "tests/game/scenario/save/SaveFixture.h"

namespace unittest {
namespace {

using CommandRecordsTest = SaveFixture;

// Neighbouring fields get different values, so two fields swapped between writing and reading show
// up. The negative amount checks that the sign survives, and text2 stays as FreshGameCommand
// leaves it.
GameCommand MakeCommand(int32_t code, int32_t unit) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.unitId = unit;
    command.arg = 17;
    command.spare = 4;
    command.flags = CommandFlagForced;
    command.point = FixedVec2{FixedPos::FromInt(3), FixedPos::FromInt(-4)};
    command.point2 = FixedVec2{FixedPos::FromInt(5), FixedPos::FromInt(6)};
    command.amount = FixedPos::FromRaw(-123456789);
    command.aux1 = 1;
    command.aux2 = 2;
    command.aux3 = 3;
    SetCommandText(command.text, "first");
    return command;
}

void ExpectSameCommand(const GameCommand& a, const GameCommand& b) {
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.unitId, b.unitId);
    EXPECT_EQ(a.arg, b.arg);
    EXPECT_EQ(a.spare, b.spare);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_TRUE(FixedVec2(a.point) == FixedVec2(b.point));
    EXPECT_TRUE(FixedVec2(a.point2) == FixedVec2(b.point2));
    EXPECT_EQ(FixedPos(a.amount).raw, FixedPos(b.amount).raw);
    EXPECT_EQ(a.aux1, b.aux1);
    EXPECT_EQ(a.aux2, b.aux2);
    EXPECT_EQ(a.aux3, b.aux3);
    EXPECT_EQ(CommandTextOf(a.text), CommandTextOf(b.text));
    EXPECT_EQ(CommandTextOf(a.text2), CommandTextOf(b.text2));
}

// Key, delay, name and the command's unit all derive from the id, so an event that comes back in
// the wrong place differs in several fields: id 11 gives key 1, delay 22 and name ev11. A new
// BattleEvent must already own a command, since it is assigned through here.
BattleEventPtr MakeEvent(int32_t id, int32_t time, int32_t type) {
    auto event = std::make_unique<BattleEvent>();
    event->id = id;
    event->time = time;
    event->type = type;
    event->key = static_cast<int16_t>(id - 10);
    event->delay = id * 2;
    event->name = "ev" + std::to_string(id);
    *event->command = MakeCommand(CmdMoveTo, id);
    return event;
}

TEST_F(CommandRecordsTest, ACommandRoundTripsAndEmptyTextsAreZeroBlocks) {
    GameCommand command = MakeCommand(CmdMoveTo, 6);
    const std::string bytes = Store([&](SaveArchive& a) { command.Serialize(a); });
    // Eight four-byte fields, two points of 16 bytes, an 8-byte amount and two 256-byte texts make
    // 584 bytes. The second text is last, hence the zero block checked next.
    ASSERT_EQ(bytes.size(), 4u * 4 + 16 + 16 + 8 + 4 * 4 + 512);
    EXPECT_EQ(bytes.substr(bytes.size() - 256), std::string(256, '\0'));
    GameCommand read = FreshGameCommand();
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { read.Serialize(a); }));
    ExpectSameCommand(command, read);
}

TEST_F(CommandRecordsTest, CodesOutsideTheVocabularyOrOfFilesReadAsNone) {
    int32_t fileCode = -1;
    // Takes the first code of the File class from the vocabulary, so the test does not depend on
    // its number.
    for (int32_t code = 0; code < CommandCount && fileCode < 0; ++code)
        if (CommandClassOf(code) == CommandClass::File)
            fileCode = code;
    ASSERT_GE(fileCode, 0);
    // CommandCount is one past the last valid code, and -7 lies below the first.
    for (const int32_t code : {fileCode, CommandCount, -7}) {
        GameCommand command = MakeCommand(code, 1);
        const std::string bytes = Store([&](SaveArchive& a) { command.Serialize(a); });
        GameCommand read = FreshGameCommand();
        ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { read.Serialize(a); }));
        EXPECT_EQ(read.code, -1) << code;
    }
}

TEST_F(CommandRecordsTest, TheScriptsPendingEventsComeBackInTheirLists) {
    BattleScript script;
    script.triggered.push_back(MakeEvent(11, 0, 3));
    script.triggered.push_back(MakeEvent(12, 0, 7));
    for (int i = 0; i < 3; ++i)
        script.timed.push_back(MakeEvent(20 + i, 100 * (i + 1), 0));
    const std::string bytes = Store([&](SaveArchive& a) { script.Serialize(a); });

    BattleScript read;
    // Moves the id counter on before the load, so the check below shows that loading sets it anew.
    for (int i = 0; i < 6; ++i)
        read.NewId();
    // This event must vanish on load, and its id must not count: the highest loaded id is 22, so
    // the next is 23 and not 100.
    read.timed.push_back(MakeEvent(99, 5, 0));
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { read.Serialize(a); }));
    EXPECT_EQ(read.NewId(), 23) << "new ids follow the highest loaded one";
    ASSERT_EQ(read.triggered.size(), 2u);
    ASSERT_EQ(read.timed.size(), 3u);
    const auto expectSame = [](const BattleEvent& a, const BattleEvent& b) {
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.delay, b.delay);
        EXPECT_EQ(a.name, b.name);
        ExpectSameCommand(*a.command, *b.command);
    };
    for (size_t i = 0; i < 2; ++i)
        expectSame(*script.triggered[i], *read.triggered[i]);
    for (size_t i = 0; i < 3; ++i)
        expectSame(*script.timed[i], *read.timed[i]);
}

TEST_F(CommandRecordsTest, UnknownEventTypesAreDroppedAndDamageLeavesNoScript) {
    BattleScript script;
    script.triggered.push_back(MakeEvent(11, 0, 3));
    // Types 17 and -1 are unknown to the reader. Both events are skipped without failing the load,
    // and the event of type 3 stays.
    script.triggered.push_back(MakeEvent(12, 0, 17));
    script.timed.push_back(MakeEvent(13, 50, -1));
    const std::string bytes = Store([&](SaveArchive& a) { script.Serialize(a); });
    BattleScript read;
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { read.Serialize(a); }));
    ASSERT_EQ(read.triggered.size(), 1u);
    EXPECT_EQ(read.triggered[0]->id, 11);
    EXPECT_TRUE(read.timed.empty());

    // The cuts fall inside the leading count, further in, and one byte before the end. The last
    // one comes after event 11 has been read, so the empty lists show that a failed load also
    // drops what it had read.
    for (const size_t length : {size_t{2}, size_t{300}, bytes.size() - 1}) {
        BattleScript cut;
        EXPECT_FALSE(Load(bytes.substr(0, length), [&](SaveArchive& a) { cut.Serialize(a); }));
        EXPECT_TRUE(cut.triggered.empty() && cut.timed.empty()) << length;
    }
    std::string huge = bytes;
    // The first four bytes are the count of triggered events, lowest byte first, so this asks for
    // 16777216 events. The explicit length keeps the zero bytes in the literal.
    huge.replace(0, 4, "\0\0\0\x01", 4);
    BattleScript big;
    EXPECT_FALSE(Load(huge, [&](SaveArchive& a) { big.Serialize(a); }));
    EXPECT_TRUE(big.triggered.empty());
}

} // namespace
} // namespace unittest
