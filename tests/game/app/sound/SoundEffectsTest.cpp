/*
 * Checks the layer above the sound device: rows of sfx.csv become entries in Sfx.table, GetSfx
 * finds one by name and loads its wave, and PlaySfx or an SfxHandle makes it sound. A handle
 * refers to a slot in Sfx.slots that keeps the effect and a pointer to its owner's position;
 * UpdateSfx then starts or stops the slot's sound by distance. Sources are merged in order, a
 * later one replacing an earlier one. The files have to be written before LoadSfxTable runs, and
 * the table loaded before effects are looked up.
 */
#include "game/app/shared/Options.h"
#include "game/foundation/files/PackageBuilder.h"
#include "tests/game/app/sound/SoundFixture.h"

#include <array>

namespace {

using testfiles::Wave;

class SoundEffectsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        camera.SetPosition(D3DXVECTOR3(0, 0, 0));
        // QV holds the address of a member of this object; SoundTest::TearDown clears the pointer
        // while the camera still exists.
        QV.activeCamera = &camera;
        FindOption("ambientsnd")->value = 1;
        Base("Sounds/click.wav", Wave(Samples(2000)));
        Base("Sounds/drum.wav", Wave(Samples(2000, 'k')));
        Extra("Sounds/volley2.wav", Wave(Samples(2000, 'A')));
    }
    void TearDown() override {
        FindOption("ambientsnd")->value = 0;
        SoundTest::TearDown();
    }
    // The sfx.csv rows of the base source, then those of the add-on.
    void Tables(const std::string& base, const std::string& extra = {}) {
        // The header row has an empty first cell. The add-on text gets no header, and its first
        // row is still read as an effect.
        Base("Logistics/sfx.csv", ",name,wave,min,max,loop,volume,random\n" + base);
        if (!extra.empty()) {
            Extra("Logistics/sfx.csv", extra);
        }
        LoadSfxTable();
    }
    // at() throws when the handle has no slot, because Slot() is then -1 and the cast turns that
    // into a huge index.
    static SfxSlot& SlotOf(const SfxHandle& handle) {
        return Sfx.slots.at(static_cast<size_t>(handle.Slot()));
    }

    Quorvane::QVCamera camera;
    // Owner positions in world units (16 to the yard).
    std::array<float, 3> near{160.0f, 0.0f, 0.0f};
    std::array<float, 3> far{16000.0f, 0.0f, 0.0f};
};

TEST_F(SoundEffectsTest, LaterSourcesReplaceEffectsFoundInAnyCase) {
    Base("Logistics/defines.ini", "[Defines]\nButtonClick=Click\nVolley=VOLLEY\n");
    Tables("1,Click,click.wav,1,50,0,-300,0\n"
           "1,Volley,drum.wav,1,50,0,0,1\n"
           "1,Drum,drum.wav,1,50,1,0,1\n"
           ",,,,,\n",
           "1,volley,volley2.wav,2,80,0,0,0\n");
    SfxEntry* volley = GetSfx("vOLLEY");
    ASSERT_NE(volley, nullptr);
    EXPECT_NE(volley->path.find("volley2.wav"), std::string::npos);
    // The max of 80 yards comes from the add-on's row and is kept squared.
    EXPECT_EQ(volley->maxDistanceSq, 6400);
    EXPECT_GE(volley->soundId, 0);
    // The replaced row leaves the random pool.
    ASSERT_EQ(Sfx.randomPool.size(), 1u);
    EXPECT_EQ(Sfx.randomPool[0], GetSfx("drum"));
    EXPECT_EQ(Sfx.builtin[kSfxButtonClick], GetSfx("CLICK"));
    EXPECT_EQ(Sfx.builtin[kSfxVolley], volley);
    // The defines name the effects for the built-in slots; a slot without a define stays null.
    EXPECT_EQ(Sfx.builtin[kSfxFortEnterSide1], nullptr);
    EXPECT_TRUE(SfxEntry::IsFlagged(GetSfx("Drum")));
    EXPECT_FALSE(SfxEntry::IsFlagged(nullptr));

    EXPECT_EQ(GetSfx("Thunder"), nullptr);
    EXPECT_EQ(GetSfx(""), nullptr);
    EXPECT_EQ(CountInLog("Sound not found THUNDER"), 1);
    // The total is still one, so the empty name was turned down without a log line.
    EXPECT_EQ(CountInLog("Sound not found"), 1);
}

// An add-on package is a content source like a folder: its wave loads and
// plays, and a later folder's copy still wins.
TEST_F(SoundEffectsTest, WavesAreReadFromDataPackages) {
    // src lies outside the game folder, so these files are reached through the package. The
    // drum.wav in it is no wave: if the package won over the base folder, GetSfx would return null
    // for Drum.
    dir.Write("src/Sounds/cannon.wav", Wave(Samples(2000, 'c')));
    dir.Write("src/Sounds/drum.wav", "not a wave");
    ASSERT_TRUE(BuildPackage(dir.path() + "/Game/Sounds.vux", dir.path() + "/src/",
                             {"Sounds\\cannon.wav", "Sounds\\drum.wav"}, nullptr));
    ScanContentSources(false, true);
    Tables("1,Cannon,cannon.wav,1,50,0,0,0\n"
           "1,Drum,drum.wav,1,50,0,0,0\n");
    SfxEntry* cannon = GetSfx("Cannon");
    ASSERT_NE(cannon, nullptr) << LogText();
    EXPECT_NE(cannon->path.find(".vux"), std::string::npos) << cannon->path;
    EXPECT_GE(cannon->soundId, 0);
    EXPECT_EQ(GameSoundDevice->sounds.at(static_cast<size_t>(cannon->soundId / 1000))->dataSize,
              2000);
    EXPECT_TRUE(PlaySfx(cannon, std::nullopt, 0.0f));
    SfxEntry* drum = GetSfx("Drum");
    ASSERT_NE(drum, nullptr);
    EXPECT_EQ(drum->path.find(".vux"), std::string::npos) << "the base folder comes later";
    EXPECT_GE(drum->soundId, 0);
}

TEST_F(SoundEffectsTest, AWaveThatFailsIsLoggedOnceAndUnsafeNamesAreRefused) {
    Base("Sounds/broken.wav", "not a wave");
    dir.Write("Game/secret.wav", Wave(Samples(64)));
    Tables("1,Broken,broken.wav,1,50,0,0,0\n"
           "1,Gone,missing.wav,1,50,0,0,0\n"
           "1,Escape,..\\secret.wav,1,50,0,0,0\n");
    // Every volley asks again: the failure is logged once per name.
    for (int volley = 0; volley < 3; ++volley) {
        EXPECT_EQ(GetSfx("Broken"), nullptr);
        EXPECT_EQ(GetSfx("Gone"), nullptr);
        EXPECT_EQ(GetSfx("Thunder"), nullptr);
    }
    EXPECT_EQ(CountInLog("Invalid wave file format."), 1);
    // Broken and Gone count once each, although both were asked for three times. Thunder has no
    // row in the table and gets the other message.
    EXPECT_EQ(CountInLog("ERROR - Can't load sound"), 2);
    EXPECT_EQ(CountInLog("ERROR - Can't load sound GONE"), 1);
    EXPECT_EQ(CountInLog("Sound not found THUNDER"), 1);
    EXPECT_EQ(GetSfx("Escape"), nullptr);
    EXPECT_EQ(CountInLog("refused: it leaves the Sounds folder"), 1);
    EXPECT_FALSE(PlaySfx(nullptr, std::nullopt, 0.0f));
    // A null effect is refused, yet a built-in slot with nothing bound to it returns true.
    EXPECT_TRUE(PlayBuiltinSfx(std::nullopt, kSfxFortExitSide2, 0.0f));
}

TEST_F(SoundEffectsTest, OneShotPlaysAtTheMapPointInYards) {
    Tables("1,Click,click.wav,1,50,0,0,0\n");
    SfxEntry* click = Sfx.table.at("CLICK").get();
    // Map units become yards: 320 / 16 = 20, 160 / 16 = 10 and 48 / 16 = 3. The map's second
    // coordinate goes to the sound's z, and the height goes to y.
    ASSERT_TRUE(PlaySfx(click, FixedVec2::FromInts(320, 160), 48.0f));
    CSound& sound = *GameSoundDevice->sounds.at(static_cast<size_t>(click->soundId / 1000));
    UpdateSfxListener(); // commits the deferred position
    const DS3DBUFFER parameters = BufferParameters(sound.buffers[0]);
    EXPECT_FLOAT_EQ(parameters.vPosition.x, 20.0f);
    EXPECT_FLOAT_EQ(parameters.vPosition.y, 3.0f);
    EXPECT_FLOAT_EQ(parameters.vPosition.z, 10.0f);
    GameSoundDevice->StopInstance(click->soundId);
}

TEST_F(SoundEffectsTest, HandlesSoundInRangeAndKeepOrReplaceTheirSound) {
    Tables("1,Click,click.wav,1,50,1,0,0\n"
           "1,Drum,drum.wav,1,50,1,0,0\n"
           "1,Mute,drum.wav,1,0,1,0,0\n");
    SfxEntry* click = GetSfx("Click");
    SfxEntry* drum = GetSfx("Drum");
    SfxHandle handle;
    // False means that this effect was not already on the handle. The call just fills the slot;
    // the sound starts at the next UpdateSfx.
    EXPECT_FALSE(PlaySfxOnHandle(click, handle, near.data()));
    EXPECT_EQ(SlotOf(handle).instanceId, -1);
    UpdateSfx();
    const int32_t playing = SlotOf(handle).instanceId;
    EXPECT_EQ(playing / 1000, click->soundId / 1000);
    // The owner is 160 / 16 = 10 yards away, 100 when squared, and so within the 50 yards of the
    // row.
    EXPECT_EQ(SlotOf(handle).distanceSq, 100);

    EXPECT_TRUE(PlaySfxOnHandle(click, handle, near.data()));
    EXPECT_EQ(SlotOf(handle).instanceId, playing);
    // Another effect stops the old sound at once, and its own sound waits for the next update.
    EXPECT_FALSE(PlaySfxOnHandle(drum, handle, near.data()));
    EXPECT_EQ(SlotOf(handle).instanceId, -1);
    UpdateSfx();
    EXPECT_EQ(SlotOf(handle).instanceId / 1000, drum->soundId / 1000);

    // Out of range stops; a null effect clears the slot and stops it.
    SlotOf(handle).owner = far.data();
    UpdateSfx();
    EXPECT_EQ(SlotOf(handle).instanceId, -1);
    SlotOf(handle).owner = near.data();
    UpdateSfx();
    EXPECT_GE(SlotOf(handle).instanceId, 0);
    EXPECT_TRUE(PlaySfxOnHandle(nullptr, handle, near.data()));
    EXPECT_EQ(SlotOf(handle).instanceId, -1);
    EXPECT_EQ(SlotOf(handle).entry, nullptr);

    SfxHandle silent;
    // With a max distance of 0, an owner 10 yards away is out of range.
    PlaySfxOnHandle(GetSfx("Mute"), silent, near.data());
    UpdateSfx();
    EXPECT_EQ(SlotOf(silent).instanceId, -1);
}

TEST_F(SoundEffectsTest, LoopingSlotsRestartAfterStopAndResetEmptiesThem) {
    Tables("1,Drum,drum.wav,1,50,1,0,1\n");
    SfxHandle handle;
    // Drum is the only row in the random pool, so the random choice is certain.
    PlayRandomSfxOnHandle(handle, near.data());
    UpdateSfx();
    ASSERT_GE(SlotOf(handle).instanceId, 0);
    // With false the slots keep their effects, and the next update starts them again. With true
    // the slots and the loaded sounds go as well, so handles read as -1 and the entries lose their
    // sound ids.
    StopAllSfx(Sfx, false);
    EXPECT_EQ(SlotOf(handle).instanceId, -1);
    UpdateSfx();
    EXPECT_GE(SlotOf(handle).instanceId, 0);

    StopAllSfx(Sfx, true);
    EXPECT_EQ(handle.Slot(), -1);
    EXPECT_TRUE(GameSoundDevice->sounds.empty());
    EXPECT_EQ(Sfx.table.at("DRUM")->soundId, -1);
    // The stale handle takes a fresh slot, and the wave loads again.
    EXPECT_FALSE(PlaySfxOnHandle(GetSfx("drum"), handle, near.data()));
    EXPECT_EQ(handle.Slot(), 0);
    UpdateSfx();
    EXPECT_GE(SlotOf(handle).instanceId, 0);

    FindOption("ambientsnd")->value = 0;
    SfxHandle quiet;
    // With the option off, the call returns true and takes no slot.
    EXPECT_TRUE(PlayRandomSfxOnHandle(quiet, near.data()));
    EXPECT_EQ(quiet.Slot(), -1);
}

TEST_F(SoundEffectsTest, ReleasedSlotsAreReusedLastFirst) {
    Tables("1,Drum,drum.wav,1,50,1,0,0\n");
    SfxEntry* drum = GetSfx("Drum");
    // The unique_ptr lets a single handle end early. Slot 0 is given back first and slot 2 after
    // it, so the new handles get 2, then 0, and then the unused 3.
    auto first = std::make_unique<SfxHandle>();
    SfxHandle second;
    auto third = std::make_unique<SfxHandle>();
    for (SfxHandle* handle : {first.get(), &second, third.get()}) {
        PlaySfxOnHandle(drum, *handle, near.data());
    }
    UpdateSfx();
    EXPECT_EQ(third->Slot(), 2);
    const int32_t thirdInstance = Sfx.slots[2].instanceId;
    ASSERT_GE(thirdInstance, 0);
    first.reset();
    third.reset();
    // Dropping a handle stops its sound and forgets its owner.
    EXPECT_EQ(Sfx.slots[2].owner, nullptr);
    EXPECT_EQ(Sfx.slots[2].instanceId, -1);
    SfxHandle a, b, c;
    for (SfxHandle* handle : {&a, &b, &c}) {
        PlaySfxOnHandle(drum, *handle, near.data());
    }
    EXPECT_EQ(a.Slot(), 2);
    EXPECT_EQ(b.Slot(), 0);
    EXPECT_EQ(c.Slot(), 3);
    // The handles are still alive here; once the table is cleared they must read as having no
    // slot.
    ClearSfxTable();
    EXPECT_EQ(a.Slot(), -1);
}

TEST_F(SoundEffectsTest, TheGameFolderBindsAndPlaysEveryBattleSound) {
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    ScanContentSources(false, true);
    // Emptied so that the built-in names come from the game folder just selected.
    RuleDefines.clear();
    LoadSfxTable();
    for (const int32_t slot : {kSfxButtonClick, kSfxVolley}) {
        ASSERT_NE(Sfx.builtin[static_cast<size_t>(slot)], nullptr) << "built-in " << slot;
        EXPECT_TRUE(PlayBuiltinSfx(FixedVec2::FromInts(320, 160), slot, 0.0f));
    }
    EXPECT_EQ(Sfx.builtin[kSfxButtonClick], GetSfx("buttonclick"));
    // The unit state sounds, the munitions' impacts, the fort and the courier.
    for (const char* name : {"Volley", "March", "Musketry", "Cannon", "Charge", "Melee",
                             "CanisterShot", "ShellBurst", "SolidShot", "FortDamage", "Courier"}) {
        SfxEntry* entry = GetSfx(name);
        ASSERT_NE(entry, nullptr) << name;
        const CSound* sound = GameSoundDevice->SoundOf(entry->soundId);
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_GT(sound->dataSize, 1000) << name;
        EXPECT_TRUE(PlaySfx(entry, FixedVec2::FromInts(320, 160), 0.0f)) << name;
    }
    EXPECT_EQ(CountInLog("Sound not found"), 0);
    EXPECT_EQ(CountInLog("Can't load sound"), 0);
    GameSoundDevice->ResetAllSounds();
}

} // namespace
