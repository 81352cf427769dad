// Malformed character files: each is refused with its message and the type
// is not made; lines that refer to nothing are ignored.
#include "tests/engine/scene/CharacterFixture.h"

#include <functional>
#include <limits>

namespace scenetest {
namespace {

using chartest::ByteWriter;
using chartest::Influence;

// One way to spoil a good library. The change gets the fixture and the library, and the message is
// the fatal text the load must then report.
struct MalformedCase {
    const char* what;
    std::function<void(CharacterTest*, Library&)> change;
    const char* message;
};

// Puts the magic in front and leaves the rest to the caller, so that counts can disagree with the
// data, which KeyframeFile cannot produce.
Bytes Anb(std::function<void(ByteWriter&)> body) {
    ByteWriter w;
    w.Text("ANB");
    body(w);
    return w.bytes;
}

class CharacterMalformedTest : public CharacterTest {};

TEST_F(CharacterMalformedTest, FilesThatDoNotAddUpAreRefused) {
    // The smallest int32 has no positive counterpart. Since a negative matrix count is read as its
    // positive value, plain negation would overflow here.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Each entry breaks one thing and leaves the rest of the library valid, so that the expected
    // message can be traced to that change.
    const std::vector<MalformedCase> cases = {
        {"negative set count",
         [](auto*, Library& l) { l.Add("walk.anb", Anb([](ByteWriter& w) { w.I32(-1); })); },
         "Incorrect Motion data file"},
        {"set count past the end",
         [](auto*, Library& l) { l.Add("walk.anb", Anb([](ByteWriter& w) { w.I32(1000); })); },
         "Incorrect Motion data file"},
        {"name without terminator",
         [](auto*, Library& l) {
             // 25 characters fill the name field and leave no room for a NUL. The set has no
             // tracks and a length of 10, so the name is the one fault.
             l.Add("walk.anb",
                   Anb([](ByteWriter& w) { w.I32(1).Name(std::string(25, 'x')).I32(0).I32(10); }));
         },
         "Incorrect Motion data file"},
        {"key count past the end",
         [](auto*, Library& l) {
             l.Add("walk.anb", Anb([](ByteWriter& w) {
                       // The rotation count is 2^28 with no keys after it. At 20 bytes per compact
                       // key that is 5,368,709,120 bytes, more than 32 bits can hold, so a size
                       // check done in 32-bit arithmetic would see a smaller number.
                       w.I32(1).Name("walk").I32(1).I32(10).I32(0x10000000);
                   }));
         },
         "Incorrect Motion data file"},
        {"wrong magic", [](auto*, Library& l) { l.Text("walk.anb", "XYZ\n"); },
         "Incorrect Motion data file"},
        {"weights name a bone past the skeleton",
         [](auto*, Library& l) {
             chartest::Weights w = CharacterTest::SkinWeights();
             // The skeleton has two bones, 0 and 1, so 2 is the first index past it.
             w[0][3] = {Influence{2, 0, 0, 0, 1}};
             l.Add("skin.wgt", chartest::WeightFile(w));
         },
         "Cannot open file"},
        {"weights name a negative bone",
         [](auto*, Library& l) {
             chartest::Weights w = CharacterTest::SkinWeights();
             w[0][0] = {Influence{-1, 0, 0, 0, 1}};
             l.Add("skin.wgt", chartest::WeightFile(w));
         },
         "Cannot open file"},
        {"weights with more segments than the mesh",
         [](auto*, Library& l) {
             chartest::Weights w = CharacterTest::SkinWeights();
             // The added segment is a copy of a good one, which leaves the segment count as the
             // only mismatch with the mesh.
             w.push_back(w[0]);
             l.Add("skin.wgt", chartest::WeightFile(w));
         },
         "Cannot open file"},
        {"weights with another vertex count",
         [](auto*, Library& l) {
             chartest::Weights w = CharacterTest::SkinWeights();
             // Leaves three vertices where the mesh segment has four.
             w[0].pop_back();
             l.Add("skin.wgt", chartest::WeightFile(w));
         },
         "Cannot open file"},
        {"influence count past the end",
         [](auto*, Library& l) {
             ByteWriter w;
             // One segment and four vertices agree with the mesh, so reading gets as far as the
             // influence count, the largest int32, and finds no data behind it.
             w.I32(1).I32(4).I32(0x7FFFFFFF);
             l.Add("skin.wgt", w.bytes);
         },
         "Cannot open file"},
        {"weights missing", [](auto*, Library& l) { l.files.erase("skin.wgt"); },
         "Cannot open file"},
        {"matrices.dat of the smallest count",
         [](auto*, Library& l) { l.Add("matrices.dat", chartest::MatricesFile(kMin, {})); },
         "Cannot open matrices.dat file"},
        {"matrices.dat count past the end",
         [](auto*, Library& l) { l.Add("matrices.dat", chartest::MatricesFile(5, {})); },
         "Cannot open matrices.dat file"},
        {"matrices.dat missing", [](auto*, Library& l) { l.files.erase("matrices.dat"); },
         "Cannot open matrices.dat file"},
        {"attached layer 0",
         [](auto*, Library& l) {
             // No MESH_LAYER line is needed, since layer 0 is current after NUM_LAYERS. The empty
             // last line makes sure MESH_FILE is read.
             l.Text("k.scr", "NUM_LAYERS 1\nANIMATION_TYPE ATTACHED\nMESH_FILE skin.qvo\n\n");
         },
         "Layer 0 of a character cannot be attached"},
        {"mesh named outside the library",
         [](auto*, Library& l) {
             // The mesh has to come from the archive under its plain name; a path that climbs out
             // of it is refused even though skin.qvo is in the library.
             l.Text("k.scr", "NUM_LAYERS 1\nANIMATION_TYPE ANS\nMESH_FILE ../skin.qvo\n\n");
         },
         "Cannot open character mesh"},
        {"particle file without a system",
         [](auto*, Library& l) { l.Text("sparks.par", "PARTICLE_NUMBER 0\n\n"); },
         "Particle System file parsed incorrectly.  Try adding a blank line to the end."},
    };
    for (const MalformedCase& c : cases) {
        // The message list outlives a single case, so without this an earlier case's message could
        // satisfy a later check.
        Fatals().clear();
        // HARDWARE_SKINNING brings matrices.dat into the load, which the three cases about that
        // file depend on.
        Library lib = Skinned("k", "HARDWARE_SKINNING\n");
        // A valid file: the count -2 is read as 2 and two matrices follow. It is added before the
        // change runs so that a case can replace or erase it.
        lib.Add("matrices.dat", chartest::MatricesFile(-2, {scene::Identity(), scene::Identity()}));
        c.change(this, lib);
        EXPECT_EQ(Load(lib, "k"), nullptr) << c.what;
        EXPECT_TRUE(Fatal(c.message))
            << c.what << ": " << (Fatals().empty() ? "none" : Fatals()[0].first);
        // Also guards the next round, because a type left under the name "k" would be handed back
        // without reading the new library.
        EXPECT_EQ(Count(QV_RESOURCE_CHARACTER), 0) << c.what;
    }
}

TEST_F(CharacterMalformedTest, BindMatricesTakeANegativeCountAsPositive) {
    Library lib = Skinned("k", "HARDWARE_SKINNING\n");
    D3DXMATRIX moved = scene::Identity();
    // A translation of 5 along x marks the matrices, so data that was really read can be told from
    // an identity default.
    moved._41 = 5.0f;
    lib.Add("matrices.dat", chartest::MatricesFile(-3, {moved, moved, moved}));
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr);
    const QV_DEFORMED_MESH& weights = *type->Layer(0)->weights;
    ASSERT_EQ(weights.bindMatrixCount, 3);
    // Index 2 is the last of the three, so the whole file was read and not just its start.
    EXPECT_EQ(weights.bindMatrices[2]._41, 5.0f);
}

TEST_F(CharacterMalformedTest, LinesThatReferToNothingAreIgnored) {
    // Neither -4 nor 5000 is accepted as a layer count, so the type keeps its single layer. The
    // box lines name a segment or layer that is absent or out of range.
    Library lib = Skinned("k",
                          "LAYER_ACTIVE 1\nBBOXSEG 3\nNUM_LAYERS -4\nNUM_LAYERS 5000\n"
                          "MESH_LAYER -1\nBBOXLAYER 9\n",
                          "BBOXSEG -1\nBBOXSEG 256\n");
    // Event lines before any motion or event have nothing to write to. In an empty list
    // EVENT_NUMBER 1 is past the next free place and is ignored, while 0 adds the first event.
    // EVENT_NUMBER 2 is then ignored as well and leaves event 0 selected, so the sound goes there.
    lib.Text("walk.mot", "EVENT_TYPE SOUND\nMOTION_NAME X\nNUM_MOTIONS -1\nNUM_MOTIONS 99999\n"
                         "NUM_MOTIONS 1\nMOTION 0\nEVENT_FRAME 3\nNUM_EVENTS -2\n"
                         "EVENT_NUMBER -1\nEVENT_NUMBER 1\nEVENT_NUMBER 0\nEVENT_FRAME 4\n"
                         "EVENT_NUMBER 2\nEVENT_DAMAGE 9\nEMITTER_OPPOSITE\nEVENT_TYPE SOUND\n"
                         "SOUND_NAME ../step.wav\n\n");
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    EXPECT_EQ(type->LayerCount(), 1);
    const auto& motions = type->Layer(0)->motionList->motions;
    ASSERT_EQ(motions.size(), 1u);
    ASSERT_EQ(motions[0]->events.size(), 1u);
    // EVENT_FRAME 3 came before any event existed, so the 4 given after EVENT_NUMBER 0 is the
    // value that counts.
    EXPECT_EQ(motions[0]->events[0]->frame, 4);
    EXPECT_EQ(motions[0]->events[0]->sound->name, "../STEP.WAV");
    // The event keeps its name, but no sound is loaded for a path that leaves the library.
    EXPECT_EQ(QV.media.soundEngine.FindSoundFile("../STEP.WAV"), nullptr);
}

TEST_F(CharacterMalformedTest, TracksPastTheSkeletonAreNotBound) {
    Library lib = Skinned("k");
    // One key of zero quarter turns, the identity rotation.
    const chartest::Track still{{{0, chartest::QuarterTurnsZ(0)}}, {}, {}};
    // Three tracks for two bones. Loading accepts the file; the surplus shows when an entity is
    // created and the tracks are bound, where the third must be left out and the length of 30
    // still be set.
    lib.Add("walk.anb", chartest::KeyframeFile({{"WALK", 30, {still, still, still}}}, true));
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr);
    QVCharacterEntity* knight = QV.CreateCharacterEntity("one", "k");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->BonesEntity(0)->object->animationLength, 30);
}

TEST_F(CharacterMalformedTest, MorphSetsPastTheMeshAreDroppedAndOtherCountsRefused) {
    // The vertices are value-initialised, so the contents are zeros and the counts are what is
    // tested.
    const auto frame = [](int32_t number, size_t vertices) {
        return chartest::MorphFrame{number, std::vector<chartest::MorphVertex>(vertices)};
    };
    Library lib = Morphing("tri");
    // Two sets for a mesh that has use for one: the second is dropped and the load succeeds.
    lib.Add("tri.mrp", chartest::Mr2File({{frame(0, 3), frame(5, 3)}, {frame(0, 3)}}));
    QVCharacter* type = Load(lib, "tri");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Layer(0)->motionData.morphSets.size(), 1u);
    EXPECT_EQ(type->Layer(0)->motionData.morphSetCount, 1);
    // The next Load uses the same name and would otherwise get this type back and never read the
    // changed file.
    QV.DeleteResource(type);

    // Four vertices against the mesh's three. A surplus set can be dropped, but a wrong vertex
    // count cannot be matched to the mesh, so the load is refused.
    lib.Add("tri.mrp", chartest::MrpFile({frame(0, 4)}));
    EXPECT_EQ(Load(lib, "tri"), nullptr);
    EXPECT_TRUE(Fatal("Incorrect Motion data file"));
}

TEST_F(CharacterMalformedTest, EqualMorphFrameNumbersBlendWithNothing) {
    QV_CHARACTER_MRPMOVEMENTSET set;
    set.frames.resize(2);
    // Both frames have number 10, so the distance between them, the divisor of a blend value, is
    // zero.
    set.frames[0].number = set.frames[1].number = 10;
    EXPECT_EQ(set.GetMorphValue(0, 10.0f), 0.0f);
    // Index 5 is past the two frames and gives 0 as well, without reading beyond the list.
    EXPECT_EQ(set.GetMorphValue(5, 10.0f), 0.0f);
}

} // namespace
} // namespace scenetest
