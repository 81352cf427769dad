// Character types: the script and motion-list keywords, and loading every
// layer kind out of a character library.
#include "tests/engine/scene/CharacterFixture.h"

#include "engine/scene/QVEntity.h"

namespace scenetest {
namespace {

TEST_F(CharacterTest, SkinnedTypeLoadsItsFilesFromTheLibrary) {
    // Load packs the library and loads the named type. The failure text looks at Fatals() only
    // when it has an entry, as indexing an empty list would crash the test instead of failing it.
    QVCharacter* type = Load(Skinned("knight"), "knight");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    EXPECT_TRUE(Fatals().empty());
    // ASSERT is used where later lines index or dereference the value, so a failure stops here;
    // EXPECT serves where the test can go on.
    ASSERT_EQ(type->LayerCount(), 1);
    const QV_CHARACTER_MESHLAYER& layer = *type->Layer(0);
    EXPECT_EQ(layer.motionData.kind, QV_ANIMATION_ANB);
    ASSERT_NE(layer.mesh, nullptr);
    ASSERT_NE(layer.bones, nullptr);
    // Loading alone gives the skeleton no animation length, which is why -1 is expected before any
    // entity exists.
    EXPECT_EQ(layer.bones->animationLength, -1);
    ASSERT_NE(layer.weights, nullptr);
    EXPECT_EQ(layer.weights->segments[0].vertexCount, 4);
    ASSERT_NE(layer.motionData.movementSet, nullptr);
    EXPECT_EQ(layer.motionData.movementSet->setCount, 2);
    ASSERT_NE(layer.particleSystem, nullptr);
    EXPECT_EQ(layer.particleSystem->name, "ParticleSystem1");
    ASSERT_EQ(layer.motionList->motions.size(), 2u);
    // Motions are found by exact case: "IDLE" is motion 1 and "idle" is nothing. Keyframe sets,
    // below, are found whatever the case, and an empty name finds none.
    EXPECT_EQ(type->FindMotion("IDLE", 0), 1);
    EXPECT_EQ(type->FindMotion("idle", 0), -1);
    EXPECT_EQ(type->FindKeyframeSet("WALK", 0), 0);
    EXPECT_EQ(type->FindKeyframeSet("idle", 0), 1);
    EXPECT_EQ(type->FindKeyframeSet("", 0), -1);
    // Sound names are kept, and their files loaded, in upper case.
    EXPECT_EQ(layer.motionList->motions[0]->events[0]->sound->name, "STEP.WAV");
    EXPECT_NE(QV.media.soundEngine.FindSoundFile("STEP.WAV"), nullptr);
    // A second load of the same name gives back the type already in memory, the same pointer.
    EXPECT_EQ(QV.LoadCharacterType("knight"), type);
}

TEST_F(CharacterTest, MissingScriptGivesNullAndReportsNothing) {
    Library lib = Skinned("nobody");
    // The archive itself is still there; just the script inside it is gone. That counts as a
    // character that does not exist, so no fatal message is expected and no resource may be left
    // behind.
    lib.files.erase("nobody.scr");
    EXPECT_EQ(Load(lib, "nobody"), nullptr);
    EXPECT_TRUE(Fatals().empty()) << Fatals()[0].first;
    EXPECT_EQ(Count(QV_RESOURCE_CHARACTER), 0);
}

TEST_F(CharacterTest, MotionListKeywords) {
    Library lib = Skinned("k");
    // Replaces the motion list of the ready-made library. MOTION 5 is outside the three motions,
    // so the name "Ghost" after it must land nowhere. The closing empty line matters, because the
    // last line of a script is not read.
    lib.Text("walk.mot",
             "num_motions 3\nMOTION 0\nMOTION_NAME Walk\nMIN_DISTANCE 7\nBLOCK_FRAME 12\n"
             "MOTION 1\nMOTION_FRAMES 3 9\nMOTION 5\nMOTION_NAME Ghost\nMOTION 2\n"
             "MOTION_NAME Hit\nNUM_EVENTS 1\nEVENT_TYPE TRAIL_COLOR\nEVENT_COLOR 255 128 0\n"
             "EVENT_NUMBER 1\nEVENT_TYPE COLLISION\nEVENT_HEIGHT HIGH\nEVENT_DAMAGE 4\n"
             "EVENT_COLOR 1 2 3\nEVENT_NUMBER 9\nEVENT_FRAME 99\nEVENT_NUMBER 2\n"
             "EVENT_TYPE sound\nEVENT_NUMBER 1\nEVENT_TYPE EMITTER\n"
             "EMITTER_BONE left upper arm\n\n");
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr);
    const auto& motions = type->Layer(0)->motionList->motions;
    // NUM_MOTIONS is written in lower case here and still takes effect.
    ASSERT_EQ(motions.size(), 3u);
    EXPECT_EQ(motions[0]->name, "Walk");
    EXPECT_EQ(motions[0]->minimumDistance, 7.0f);
    // Motion 0 has a name but no maximum and comes out with 5000. Motion 1, which has frames but
    // no name, keeps 0.
    EXPECT_EQ(motions[0]->maximumDistance, 5000.0f);
    // BLOCK_FRAME does two things: it stores the frame and turns the block flag on.
    EXPECT_EQ(motions[0]->blockFlag, 1);
    EXPECT_EQ(motions[0]->blockFrame, 12);
    EXPECT_EQ(motions[1]->name, "");
    EXPECT_EQ(motions[1]->maximumDistance, 0.0f);
    EXPECT_EQ(motions[1]->startFrame, 3);
    EXPECT_EQ(motions[1]->endFrame, 9);
    const QV_CHARACTER_MOTION& hit = *motions[2];
    // NUM_EVENTS asked for one event. An EVENT_NUMBER one past the end adds an event, so 1 and
    // then 2 bring the list to three, while 9 would leave a gap and adds nothing.
    ASSERT_EQ(hit.events.size(), 3u);
    EXPECT_EQ(hit.eventCount, 3);
    // The three colour values are followed by a full last byte: 255, 128, 0 become FF, 80, 00 and
    // then FF. The later EVENT_COLOR 1 2 3 stands under the collision event and must not change
    // this one.
    EXPECT_EQ(hit.events[0]->trailColour->colour, 0xFF8000FFu);
    EXPECT_EQ(hit.events[1]->kind, QV_EVENT_EMITTER);
    // The bone name is the rest of the line, so spaces inside it survive.
    EXPECT_EQ(hit.events[1]->emitter->boneName, "left upper arm");
    // Event 1 was a collision first and was then selected again and made an emitter. The new type
    // must drop the old record.
    EXPECT_EQ(hit.events[1]->collision, nullptr);
    // "sound" in lower case makes no record; EVENT_NUMBER 9 was ignored.
    EXPECT_EQ(hit.events[2]->sound, nullptr);
    EXPECT_EQ(hit.events[2]->frame, 0);
    EXPECT_EQ(type->FindMotion("Hit", 0), 2);
}

TEST_F(CharacterTest, ScriptKeywords) {
    QVCharacter* type =
        Load(Skinned("k",
                     "scale 2 3 4\nROTATION 0 90 0\nMAX_HEALTH 50\n"
                     "OMIT_NORMALS\nMESH_LAYER 0\nBBOXSEG 0\n",
                     "NUM_LAYERS 2\nMESH_LAYER 1\nANIMATION_TYPE ATTACHED\n"
                     "MESH_FILE tri.qvo\nATTACH_BONE  arm\n"
                     "MESH_LOCATION_OFFSET 1 2 3\nMESH_LAYER 7\n"
                     "mesh_layer 2\nANIMATION_TYPE ATTACHED\nMESH_FILE tri.qvo\n"
                     "BBOXLAYER 0\nBBOXSEG 0\nBBOXMIN -1 -2 -3\n"
                     "BBOXMAX 1 2 3\nBBOXSEG 300\nMESH_LAYER 0\n")
                 .Add("tri.qvo", Model("tri", [](QVShapeBuilder& b) { Triangle(b, "t", 0); })),
             "k");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first + Fatals()[0].second);
    EXPECT_EQ(type->scale, D3DXVECTOR3(2, 3, 4));
    EXPECT_EQ(type->rotation, D3DXVECTOR3(0, 90, 0));
    EXPECT_EQ(type->maximumHealth, 50.0f);
    EXPECT_EQ(type->flags, QV_CHARACTER_OMIT_NORMALS);
    ASSERT_EQ(type->LayerCount(), 3);
    const QV_CHARACTER_MESHLAYER& attached = *type->Layer(1);
    EXPECT_EQ(attached.motionData.kind, QV_ANIMATION_ATTACHED);
    // One space separates the keyword from its value, so the second space in the script stays part
    // of the name.
    EXPECT_EQ(attached.attachBone, " arm");
    EXPECT_EQ(attached.meshLocationOffset, D3DXVECTOR3(1, 2, 3));
    // An attached layer has no motion list of its own, so code that walks the layers has to allow
    // for null.
    EXPECT_EQ(attached.motionList, nullptr);
    EXPECT_EQ(type->Layer(0)->boxes[0].enabled, 1);
    // The script's box ends up on the mesh segment itself, not just in the layer's record.
    const QVBoundingBox& box = type->Layer(0)->mesh->GetSegment(0)->boundingBox;
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(1, 2, 3));
}

TEST_F(CharacterTest, LastLineOfAScriptIsNeverRead) {
    Library lib = Skinned("k");
    // There is no line break after the count, so the line is dropped and the type loads with no
    // layers. Other scripts in these tests end in an extra "\n" for this reason.
    lib.Text("k.scr", "NUM_LAYERS 1");
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->LayerCount(), 0);
}

TEST_F(CharacterTest, KeyframedTypeComposesQuarterTurns) {
    Library lib = Keyframed("pair");
    // The three keys are equal on purpose. File rotations are steps from the key before, so after
    // loading they should have added up to one, two and three quarter turns.
    const chartest::Track turns{{{0, chartest::QuarterTurnsZ(1)},
                                 {10, chartest::QuarterTurnsZ(1)},
                                 {20, chartest::QuarterTurnsZ(1)}},
                                {},
                                {}};
    lib.Add("walk.anm", chartest::KeyframeFile({{"WALK", 20, {turns}}}, false));
    QVCharacter* type = Load(lib, "pair");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    const QVKeyframeSet& track = *type->Layer(0)->motionData.movementSet->sets[0]->tracks[0];
    ASSERT_EQ(track.rotations->GetNumKeys(), 3);
    // Marks that the running product has been worked out; the values below are the composed ones,
    // not those in the file.
    EXPECT_TRUE(track.rotations->built);
    for (int32_t k = 0; k < 3; ++k) {
        const auto& key = *static_cast<QVRotationKeyframe*>(track.rotations->GetKeyframe(k));
        const chartest::Quat want = chartest::QuarterTurnsZ(static_cast<float>(k + 1));
        // A quaternion and its negative are the same rotation, so absolute values are compared.
        // For k = 2 the half angle is 135 degrees, with z about 0.7071 and w about -0.7071.
        EXPECT_NEAR(std::fabs(key.rotation.z), std::fabs(want.z), 1e-5f) << k;
        EXPECT_NEAR(std::fabs(key.rotation.w), std::fabs(want.w), 1e-5f) << k;
    }
}

TEST_F(CharacterTest, SharedAnimationLoadsTheSourceFirst) {
    // The source is only saved to disk, not loaded, so finding it as a resource below proves that
    // loading the copy brought it in.
    ASSERT_TRUE(Skinned("base").Save(Path("base.chr")));
    QVCharacter* copy = Load(Skinned("copy", "SHARE_ANIMATIONS base\n"), "copy");
    ASSERT_NE(copy, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    auto* base = static_cast<QVCharacter*>(QV.FindResource("base", QV_RESOURCE_CHARACTER));
    ASSERT_NE(base, nullptr);
    // Equal pointers, not equal contents: the copy borrows the motion list and the keyframe sets
    // of the base.
    EXPECT_EQ(copy->Layer(0)->motionList, base->Layer(0)->motionList);
    EXPECT_EQ(copy->Layer(0)->motionData.movementSet, base->Layer(0)->motionData.movementSet);
    // The borrower is deleted while the base is still loaded, so what the two share still has its
    // owner.
    QV.DeleteResource(copy);
}

TEST_F(CharacterTest, SharingCyclesEndWithNull) {
    // Each script names the other, so loading "a" asks for "b", which asks for "a" again. The load
    // has to end in null and leave neither type behind, instead of recursing without end.
    ASSERT_TRUE(Skinned("a", "SHARE_ANIMATIONS b\n").Save(Path("a.chr")));
    ASSERT_TRUE(Skinned("b", "SHARE_ANIMATIONS a\n").Save(Path("b.chr")));
    EXPECT_EQ(QV.LoadCharacterType("a"), nullptr);
    EXPECT_TRUE(Fatal("Cannot find animation source"));
    EXPECT_EQ(Count(QV_RESOURCE_CHARACTER), 0);
}

TEST_F(CharacterTest, MorphTypeReadsFramesAndFindsThem) {
    QVCharacter* type = Load(Morphing("tri"), "tri");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    const auto& sets = type->Layer(0)->motionData.morphSets;
    ASSERT_EQ(sets.size(), 1u);
    const QV_CHARACTER_MRPMOVEMENTSET& set = sets[0];
    EXPECT_EQ(set.vertexCount, 3);
    EXPECT_EQ(set.frames[1].vertices[2].x, 11.0f);
    // 0.9921875 is 127/128: normals are signed bytes divided by 128, so the largest one falls just
    // short of 1.
    EXPECT_FLOAT_EQ(set.frames[0].vertices[0].nz, 0.9921875f);
    // The result is an index into the frames, not a frame number: 0 and 10 both give index 0, and
    // 15 and 25 both give index 1.
    for (const auto& [frame, want] :
         std::vector<std::pair<int32_t, int32_t>>{{15, 1}, {10, 0}, {0, 0}, {25, 1}}) {
        EXPECT_EQ(set.FindMorphFrame(frame), want) << frame;
    }
    // The blend value is not clamped, so a frame beyond the pair gives more than 1.
    EXPECT_FLOAT_EQ(set.GetMorphValue(1, 25.0f), 1.5f);
}

} // namespace
} // namespace scenetest
