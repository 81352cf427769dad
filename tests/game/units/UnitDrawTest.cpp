// Units on the map: figures from the camera's side, flags, relation marks,
// destination flags and way points, flag animation and picking.
#include "game/map/SpriteViewFrame.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "tests/game/units/UnitDrawFixture.h"

namespace {

using namespace unittest;

// Gives names to four units of the small battle: the player's own unit, a second one, their
// brigade and an enemy. They are looked up after the base SetUp, because the units do not exist
// before it.
class UnitDrawTest : public UnitDrawFixture {
protected:
    void SetUp() override {
        UnitDrawFixture::SetUp();
        own = Unit(2);
        other = Unit(3);
        brigade = Unit(1);
        enemy = Unit(4);
    }
    CUnit* own = nullptr;
    CUnit* other = nullptr;
    CUnit* brigade = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(UnitDrawTest, FigureImageClampsTheFrameAndTurnsToTheCamera) {
    GfxSprite turning;
    MakeSprite(turning, 4, 8, 16, 16);
    FixedPose near{FixedVec2::FromInts(2500, 2500), FixedVec2::FromInts(0, 1)};
    const int32_t view = SpriteViewFrame(near, &turning, false);
    // Frame 2 of a sprite with eight directions begins at image 16, and the view towards the
    // camera is added to that. Frame 9 is cut to the last frame, 3, giving 24 plus the view.
    EXPECT_EQ(CUnit::FigureImage(&turning, near, 2, false), 2 * 8 + view);
    EXPECT_EQ(CUnit::FigureImage(&turning, near, 9, false), 3 * 8 + view) << "clamped";
    FixedPose far = near;
    // The camera is at x 2000, so this figure is just over 60000 units away, where neither frame
    // nor direction matters and image 0 is used.
    far.position.x = FixedPos::FromInt(2000 + 60001);
    EXPECT_EQ(CUnit::FigureImage(&turning, far, 2, false), 0);
}

// The height from the last drawn flag must survive while flags are off, since picking reads it.
TEST_F(UnitDrawTest, FlagsDisplayOffDrawsFiguresOnlyAndKeepsTheFlagHeight) {
    own->m_flagHeight = 7.0f;
    own->Render(0);
    EXPECT_EQ(FigureCalls(), LiveFigures(*own));
    EXPECT_TRUE(CallsOf(&flag).empty());
    EXPECT_TRUE(CallsOf(&marks).empty());
    EXPECT_EQ(own->m_flagHeight, 7.0f);
}

TEST_F(UnitDrawTest, FlagStandsAboveTheLeadAndSetsTheFlagHeight) {
    UnitDisplay.flagsOn = true;
    other->m_flagFrame = 2;
    other->Render(0);
    const std::vector<DrawCall> flags = CallsOf(&flag);
    ASSERT_EQ(flags.size(), 1u);
    // Frame 2 times two directions is image 4; the second direction, image 5, would be the
    // selected look.
    EXPECT_EQ(flags[0].image, 2 * 2) << "frame x directions, not selected";
    EXPECT_TRUE(flags[0].at.force);
    EXPECT_FALSE(flags[0].at.standOnBase);
    EXPECT_FLOAT_EQ(flags[0].at.heightOffset, 50.0f);
    EXPECT_FLOAT_EQ(flags[0].at.scale, 1.1f);
    EXPECT_EQ(flags[0].at.alpha, 255);
    EXPECT_EQ(other->m_flagHeight, kPlacedHeight);
    EXPECT_EQ(other->m_drawnMark, UnitDisplay.frameMark);
}

TEST_F(UnitDrawTest, PlayersOwnFlagIsFaintWhenTheCameraIsClose) {
    UnitDisplay.flagsOn = true;
    // Close enough for the player's own flag to drop to alpha 64, while the other unit's flag in
    // the test above is drawn at the full 255.
    UnitDisplay.cameraDistance = 20000;
    own->Render(0);
    ASSERT_FALSE(CallsOf(&flag).empty());
    EXPECT_EQ(CallsOf(&flag)[0].at.alpha, 64);
}

TEST_F(UnitDrawTest, OnlyTheLeadFigurePastTheDetailDistance) {
    // This is a squared distance, little more than three units, so the unit lies beyond it and
    // only its lead figure is drawn.
    OptionLimits.unitClipSq = FixedPos::FromInt(10);
    own->Render(0);
    EXPECT_EQ(FigureCalls(), 1);
}

TEST_F(UnitDrawTest, UnitHoldingAFortShowsItsFlagButNoFigures) {
    UnitDisplay.flagsOn = true;
    SetBrush(2, 2, 1);
    own->m_flags |= kWorkHoldingFort;
    own->Render(0);
    EXPECT_EQ(FigureCalls(), 0);
    const std::vector<DrawCall> flags = CallsOf(&flag);
    ASSERT_EQ(flags.size(), 1u);
    // Compared with a flag in the open, the fort adds 1000 to the height offset and 1 to the
    // scale.
    EXPECT_FLOAT_EQ(flags[0].at.heightOffset, 1050.0f);
    EXPECT_FLOAT_EQ(flags[0].at.scale, 2.1f);
    // Without this the second render's figures would be counted on top of the earlier calls.
    calls.clear();
    App.showFortMen = true;
    own->Render(0);
    EXPECT_EQ(FigureCalls(), LiveFigures(*own));
}

// The same seen flag governs drawing and picking. The hit hook accepts everything, so the refusal
// here can only come from that flag.
TEST_F(UnitDrawTest, UnseenEnemyIsNeitherDrawnNorPicked) {
    FixedPos distance;
    UnitDisplay.flagsOn = true;
    enemy->m_seen = false;
    enemy->Render(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(enemy->HitTest(10, 10, 0, distance));
    enemy->m_seen = true;
    enemy->Render(0);
    EXPECT_EQ(FigureCalls(), LiveFigures(*enemy));
    EXPECT_TRUE(enemy->HitTest(10, 10, 0, distance));
}

TEST_F(UnitDrawTest, PickedAtFlagHeightOrAtTheGroundBeforeAnyFlag) {
    FixedPos distance;
    // Zero means no flag has been drawn yet, so the pick is made at ground level; after that the
    // stored flag height is passed on as it is.
    own->m_flagHeight = 0.0f;
    EXPECT_TRUE(own->HitTest(5, 5, 0, distance));
    own->m_flagHeight = 300.0f;
    EXPECT_TRUE(own->HitTest(5, 5, 0, distance));
    EXPECT_EQ(hitHeights, (std::vector<float>{0.0f, 300.0f}));
}

TEST_F(UnitDrawTest, TargetMarkOnTheCurrentUnitsEnemy) {
    UnitDisplay.flagsOn = true;
    enemy->m_seen = true;
    TheUnitList.currentUnitId = own->m_id;
    // With no target chosen, an enemy on the current unit's seen list is enough to earn the target
    // mark. A chosen target takes precedence, so the mark disappears once another unit is
    // targeted.
    own->m_targetUnitId = -1;
    own->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(100));
    enemy->Render(0);
    EXPECT_EQ(MarkFrames(), std::vector<int32_t>{3});
    // Five mark heights above the flag: 120 + 5 x 10 = 170.
    const float h = enemy->m_flagHeight + 5.0f * marks.frameHeight;
    EXPECT_FLOAT_EQ(CallsOf(&marks)[0].at.height, h);
    calls.clear();
    own->m_targetUnitId = other->m_id;
    enemy->Render(0);
    EXPECT_TRUE(MarkFrames().empty()) << "the current unit targets another unit";
}

TEST_F(UnitDrawTest, SuperiorAndSubordinateMarksOfTheCurrentUnit) {
    UnitDisplay.flagsOn = true;
    other->m_superior = brigade;
    own->m_superior = brigade;
    TheUnitList.currentUnitId = own->m_id;
    // The qualified name switches off virtual dispatch, so the base drawing runs even though the
    // object is a brigade.
    brigade->CUnit::Render(0);
    EXPECT_EQ(MarkFrames(), std::vector<int32_t>{2});
    EXPECT_EQ(MarkRequests.leadMark, brigade->Location());

    struct Case {
        int level;
        int32_t frame;
    };
    // The frame rises as morale falls, from 6 at level 8 to 12 at level 1.
    const Case cases[] = {{8, 6}, {5, 8}, {3, 10}, {1, 12}};
    TheUnitList.currentUnitId = brigade->m_id;
    for (const Case& c : cases) {
        calls.clear();
        // Mark requests pile up from one render to the next, so they are cleared for each case to
        // leave exactly one subordinate mark.
        MarkRequests = DecalRequests{};
        other->m_attrLevel[kAttrMorale] = static_cast<int16_t>(c.level);
        other->Render(0);
        const std::vector<int32_t> frames = MarkFrames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), c.frame) << "morale level " << c.level;
        EXPECT_EQ(MarkRequests.subMarks, std::vector<FixedVec2>{other->Location()});
    }
}

TEST_F(UnitDrawTest, OwnKeyMarkAboveTheRelationMark) {
    UnitDisplay.flagsOn = true;
    TheUnitList.currentUnitId = other->m_id;
    own->Render(0);
    const std::vector<DrawCall> m = CallsOf(&marks);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].image, 0);
    // Seven mark heights up, 120 + 7 x 10 = 190, which clears the relation mark at 170 when a unit
    // carries both.
    EXPECT_FLOAT_EQ(m[0].at.height, own->m_flagHeight + 7.0f * marks.frameHeight);
}

TEST_F(UnitDrawTest, SelectedUnitShowsItsDestinationAndPath) {
    UnitDisplay.flagsOn = true;
    FindOption("showpath")->value = 1;
    own->m_state = 0;
    own->m_destination.position = FixedVec2::FromInts(3000, 3000);
    // The view reaches from 0 to 8000 on both axes, so the second way point is outside it and must
    // not be requested as a path mark.
    own->m_waypoints = {FixedVec2::FromInts(2500, 2500), FixedVec2::FromInts(9000, 9000)};
    own->Render(1);
    const std::vector<DrawCall> flags = CallsOf(&flag);
    ASSERT_EQ(flags.size(), 2u) << "the flag and the destination flag";
    // The added 1 picks the second direction of the flag sprite, the selected look.
    EXPECT_EQ(flags[1].image, own->m_flagFrame * 2 + 1);
    EXPECT_EQ(flags[1].at.x, FixedPos::FromInt(3000));
    EXPECT_EQ(MarkRequests.selMark, own->m_men[0].pose.position);
    EXPECT_EQ(MarkRequests.pathMarks, std::vector<FixedVec2>{FixedVec2::FromInts(2500, 2500)})
        << "only way points in view";
    EXPECT_EQ(own->m_drawnMark, 0) << "the selected unit is not stamped";
    EXPECT_EQ(MarkFrames(), std::vector<int32_t>{0});
}

TEST_F(UnitDrawTest, FlagsWaveSlowerAtLowMorale) {
    // At morale 10 the period is 90, so 100 ticks move the flag on and the timer starts from zero
    // again. At morale 1 the period is 140, so the next 100 ticks only build up; the final 100
    // shows that no remainder was carried over.
    App.frameTicks = 100;
    own->m_flagAnimTime = 0;
    own->m_flagFrame = 0;
    own->m_attrLevel[kAttrMorale] = 10;
    own->FlagAnimStep();
    EXPECT_EQ(own->m_flagFrame, 1) << "100 ticks pass a period of 90";
    own->m_flagFrame = 0;
    own->m_attrLevel[kAttrMorale] = 1;
    own->FlagAnimStep();
    EXPECT_EQ(own->m_flagFrame, 0) << "a period of 140";
    EXPECT_EQ(own->m_flagAnimTime, 100);
}

// The only frame wraps round to itself however much time passes. Without a first flag the
// animation step and the drawing both have to cope with null pointers.
TEST_F(UnitDrawTest, OneFrameFlagNeverAdvancesAndAMissingSecondFlagIsSkipped) {
    GfxSprite still;
    MakeSprite(still, 1, 1, 10, 10);
    own->m_flagSprite = &still;
    own->m_flag2Sprite = nullptr;
    App.frameTicks = 1000;
    own->FlagAnimStep();
    own->FlagAnimStep();
    EXPECT_EQ(own->m_flagFrame, 0);
    own->m_flagSprite = nullptr;
    own->FlagAnimStep();
    UnitDisplay.flagsOn = true;
    own->Render(0);
    EXPECT_TRUE(CallsOf(&still).empty());
}

// Dress fills every sprite set of the class with the test model, so 7 has to lie past them. The
// figure is then logged and left out, and the sprite is not looked up out of range.
TEST_F(UnitDrawTest, FigureOfAnUnknownSpriteSetDrawsNothing) {
    for (ManRecord& man : own->m_men)
        man.spriteSet = 7;
    own->Render(0);
    EXPECT_EQ(FigureCalls(), 0);
    EXPECT_TRUE(Logged("Error UnitGlobal:"));
}

} // namespace
