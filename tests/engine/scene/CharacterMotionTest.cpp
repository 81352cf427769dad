// Character entities: starting, queueing, looping, stopping and blocking
// motions, and the events they fire.
#include "tests/engine/scene/CharacterFixture.h"

#include "engine/scene/QVEntity.h"

namespace scenetest {
namespace {

class CharacterMotionTest : public CharacterTest {
protected:
    // Builds the skinned library with the given motion list and creates entity "one" from it. Null
    // means the type or the entity failed, so callers assert on the result before using it.
    QVCharacterEntity* Knight(const std::string& motions = Motions()) {
        Library lib = Skinned("k");
        lib.Text("walk.mot", motions);
        QVCharacter* type = Load(lib, "k");
        EXPECT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
        // Small pools, 4 emitters and 8 particles, so that emitter events have something to draw
        // from.
        QV.particleEngine.AllocEmitters(4);
        QV.particleEngine.AllocParticles(8);
        return type ? QV.CreateCharacterEntity("one", "k") : nullptr;
    }
};

TEST_F(CharacterMotionTest, CreationStartsMotionZeroAtItsKeyframeSetLength) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->currentMotion, 0);
    EXPECT_EQ(knight->speed, 1.0f);
    EXPECT_EQ(knight->loopMode, 1);
    EXPECT_EQ(knight->animateEnabled, 1);
    EXPECT_EQ(knight->BoneCount(), 2);
    // "WALK" finds the set named "walk"; its length replaces the end frame.
    EXPECT_EQ(knight->characterType->Layer(0)->motionList->motions[0]->endFrame, 30);
    // An unknown type gives null and not an entity without a type.
    EXPECT_EQ(QV.CreateCharacterEntity("two", "nobody"), nullptr);
}

TEST_F(CharacterMotionTest, SetMotionOutOfRange) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    // The two ends of the range behave differently: a negative number is ignored and leaves motion
    // 1 running, while 99 falls back to motion 0 and records 1 as the previous motion.
    knight->SetMotion(1);
    knight->SetMotion(-1);
    EXPECT_EQ(knight->currentMotion, 1);
    knight->SetMotion(99);
    EXPECT_EQ(knight->currentMotion, 0);
    EXPECT_EQ(knight->previousMotion, 1);
    // With -5 the motion stays at 0, yet the new speed is still taken.
    knight->InitiateMotion(-5, 0, 0, 2.0f);
    EXPECT_EQ(knight->currentMotion, 0);
    EXPECT_EQ(knight->speed, 2.0f);
}

TEST_F(CharacterMotionTest, LoopingWrapsAndStoppingHoldsTheEnd) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    knight->frame = 29.0f;
    // 29 + 3 = 32 is past the end at 30, and the loop carries the 2 left over instead of starting
    // again at 0.
    knight->Animate(3.0f);
    EXPECT_FLOAT_EQ(knight->frame, 2.0f);
    EXPECT_EQ(knight->motionFinished, 1);
    knight->Animate(1.0f);
    // The finished flag lasts for one step, so code that wants to see the end of a loop must look
    // at it after each Animate.
    EXPECT_EQ(knight->motionFinished, 0);

    knight->loopMode = 0;
    knight->frame = 29.0f;
    // The same step without looping: the frame is held at 30 instead of reaching 32, and the
    // motion that ended is kept as the previous one.
    knight->Animate(3.0f);
    EXPECT_EQ(knight->currentMotion, kMotionStopped);
    EXPECT_EQ(knight->previousMotion, 0);
    EXPECT_FLOAT_EQ(knight->frame, 30.0f);
}

TEST_F(CharacterMotionTest, QueuedMotionsKeepTheirSpeed) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    // The running motion must come to an end before the queue is used, so looping is turned off.
    knight->loopMode = 0;
    // The second argument queues the motion instead of starting it, which is why motion 0 is still
    // current on the next line.
    knight->InitiateMotion(1, 1, 0, 0.5f);
    EXPECT_EQ(knight->currentMotion, 0);
    knight->frame = 29.5f;
    // 29.5 + 1 passes 30, so motion 1 starts at frame 0, without the half frame left over, and at
    // the speed it was queued with.
    knight->Animate(1.0f);
    EXPECT_EQ(knight->currentMotion, 1);
    EXPECT_FLOAT_EQ(knight->speed, 0.5f);
    EXPECT_FLOAT_EQ(knight->frame, 0.0f);
    EXPECT_TRUE(knight->queue.empty());
    // A step of 2 at speed 0.5 moves the frame by 1.
    knight->Animate(2.0f);
    EXPECT_FLOAT_EQ(knight->frame, 1.0f);
}

TEST_F(CharacterMotionTest, BlockFrameHolds) {
    QVCharacterEntity* knight =
        Knight("NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME WALK\nMOTION_FRAMES 0 30\nBLOCK_FRAME 12\n\n");
    ASSERT_NE(knight, nullptr);
    // Motion 0 has a block frame, so blocking is already on when the entity is created.
    EXPECT_EQ(knight->blockState, 1);
    knight->Animate(11.0f);
    // 11 + 5 = 16 would pass the block frame, so the frame stops at 12, well before the end at 30,
    // and further steps leave it there.
    knight->Animate(5.0f);
    EXPECT_FLOAT_EQ(knight->frame, 12.0f);
    knight->Animate(5.0f);
    EXPECT_FLOAT_EQ(knight->frame, 12.0f);
}

TEST_F(CharacterMotionTest, EndFrameOfNothingRestartsTheMotion) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    // Set after creation, because creation overwrites the end frame with the length of the
    // keyframe set. A motion of length 0 leaves nothing to wrap around, so the frame must go back
    // to 0.
    knight->characterType->Layer(0)->motionList->motions[0]->endFrame = 0;
    knight->frame = 0.5f;
    knight->Advance(0.5f);
    EXPECT_EQ(knight->frame, 0.0f);
}

TEST_F(CharacterMotionTest, EventsFireOnceAcrossFramesAndWraps) {
    QVCharacterEntity* knight =
        Knight("NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME WALK\nMOTION_FRAMES 0 30\nNUM_EVENTS 2\n"
               "EVENT_NUMBER 0\nEVENT_FRAME 10\nEVENT_TYPE SPEED\nEVENT_SPEED 1 2 3\n"
               "EVENT_NUMBER 1\nEVENT_FRAME 0\nEVENT_TYPE SPEED\nEVENT_SPEED 4 5 6\n\n");
    ASSERT_NE(knight, nullptr);
    // Creation's Animate (0) fires nothing; the first step fires frame 0.
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(0, 0, 0));
    knight->Animate(0.5f);
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(4, 5, 6));
    // The step from 9.5 to 10.5 crosses frame 10 and fires that event. The speed is cleared before
    // each check so that an old value cannot pass for a new event.
    knight->frame = 9.5f;
    knight->motionSpeed = D3DXVECTOR3(0, 0, 0);
    knight->Animate(1.0f);
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(1, 2, 3));
    knight->motionSpeed = D3DXVECTOR3(0, 0, 0);
    // From 10.5 to 11.5 no event frame is crossed, so the event at 10 does not fire again.
    knight->Animate(1.0f);
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(0, 0, 0));
    knight->frame = 29.0f;
    // This step wraps from 29 to 2 and does not fire the event at frame 0 itself; that one comes
    // with the next step.
    knight->Animate(3.0f);
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(0, 0, 0));
    knight->Animate(1.0f);
    EXPECT_EQ(knight->motionSpeed, D3DXVECTOR3(4, 5, 6));
}

TEST_F(CharacterMotionTest, EmitterEventsStartAtTheirBoneOrAtTheCharacter) {
    // No EVENT_FRAME is given, so all three events sit at frame 0. They cover a bone that exists,
    // a bone name that does not, and an emitter type that does not.
    const std::string motions =
        "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME WALK\nMOTION_FRAMES 0 30\nNUM_EVENTS 3\n"
        "EVENT_NUMBER 0\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\nEMITTER_BONE arm\n"
        "EVENT_NUMBER 1\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 0\nEMITTER_LOCATION 1 0 0\n"
        "EMITTER_BONE nowhere\nEVENT_NUMBER 2\nEVENT_TYPE EMITTER\nEMITTER_NUMBER 7\n\n";
    QVCharacterEntity* knight = Knight(motions);
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(Fatals().empty());
    QVParticleEngine& engine = QV.particleEngine;
    EXPECT_EQ(engine.LiveEmitters(), 0); // pools came after creation
    // Moves the character off the origin so that its position shows up in the emitter's location.
    knight->SetPosition(D3DXVECTOR3(10, 0, 0));
    // The state is set by hand and the events are played directly, without Animate moving the
    // frame first.
    knight->frame = 0.0f;
    knight->motionFinished = 1;
    knight->PlayAnimationEvents(0, 1.0f);
    // Emitter type 7 does not exist: two emitters started.
    ASSERT_EQ(engine.LiveEmitters(), 2);
    // The newest emitter is at the head of the active list. With slots 0 and 1 in use, the bone's
    // emitter, started first, is in the slot that is not the head.
    const QVEmitter* onBone = engine.Emitter(engine.activeEmitterHead == 1 ? 0 : 1);
    const QVEmitter* unknown = engine.Emitter(engine.activeEmitterHead);
    EXPECT_EQ(onBone->bone, 1);
    EXPECT_EQ(onBone->characterEntity, knight);
    EXPECT_EQ(unknown->bone, -1);
    // With no bone found, the emitter starts from the character: position 10 plus its own offset
    // of 1 along x.
    EXPECT_EQ(unknown->location, D3DXVECTOR3(11, 0, 0));
}

TEST_F(CharacterMotionTest, KeyframedLayersBindTheirSetsByMotion) {
    QVCharacter* type = Load(Keyframed("pair"), "pair");
    ASSERT_NE(type, nullptr);
    QVCharacterEntity* pair = QV.CreateCharacterEntity("one", "pair");
    ASSERT_NE(pair, nullptr);
    // The mesh belongs to the type, so binding a set through one entity changes the object that
    // the type holds.
    QVObject* mesh = type->Layer(0)->mesh;
    EXPECT_EQ(mesh->animationLength, 30);
    // The segment uses the keys of the set instead of owning a copy, so they have to outlive the
    // binding.
    EXPECT_TRUE(mesh->GetSegment(1)->keyframes.borrowed);
    EXPECT_EQ(mesh->GetSegment(1)->keyframes.rotations->GetNumKeys(), 2);
    pair->SetMotion(1);
    // Changing the motion binds the other set at once, without waiting for an Animate call: the
    // length goes from 30 to 10.
    EXPECT_EQ(mesh->animationLength, 10);
    EXPECT_EQ(type->Layer(0)->boundKeyframeSet, 1);
    // A second layer binding the same set number is bound too.
    type->InitializeKeyframes(0, pair->MeshEntity(0), 1);
    EXPECT_EQ(type->Layer(0)->boundKeyframeSet, 1);
}

} // namespace
} // namespace scenetest
