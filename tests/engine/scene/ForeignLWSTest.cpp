// Reading LightWave scenes written inline, with their objects made by the
// IFF writer in the working folder: the combined object's segments, keys,
// hierarchy and camera, and the scenes that are refused.
#include "tests/engine/scene/ForeignFixture.h"

#include <cmath>
#include <filesystem>

namespace scenetest {
namespace {

constexpr float kForeignLWSPi = 3.1415927f;

// A scene of the given body after its frame range.
std::string Scene(const std::string& body) {
    // The frame range matters for more than the animation length: object lines in front of it are
    // skipped, so the body must come after it.
    return "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\n" + body;
}

// An object section loading `file` with one key and the extra lines.
std::string Object(const std::string& file, const std::string& key = "0 0 0 0 0 0 1 1 1",
                   const std::string& spline = "0 0 0 0 0", const std::string& extra = "") {
    // The motion has 9 channels and 1 key. The key line holds position, heading, pitch and bank in
    // degrees, then scale; the line after it holds the frame, the linear flag, tension and two
    // more spline values. The extra lines come after the motion, still inside this object's
    // section.
    return "LoadObject " + file + "\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  1\n  " + key +
           "\n  " + spline + "\n" + extra + "ShadowOptions 7\n\n";
}

// Scenes name their objects relative to the working folder, so each test runs with the fixture's
// folder as the current one and finds a cube under objects/. Load writes the scene text there and
// reads it back through QV.LoadLWS.
class ForeignLWSTest : public ForeignTest {
protected:
    void SetUp() override {
        ForeignTest::SetUp();
        // Remembered before the change below, since the working folder belongs to the whole
        // process and TearDown has to restore it.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        // A relative path, so it has to come after the change of folder and before the cube is
        // written into it.
        std::filesystem::create_directories("objects");
        Write("objects/cube.lwo", foreignfiles::CubeLWO());
    }
    void TearDown() override {
        // Restored before the base class cleans up, so that the process is no longer inside the
        // fixture's folder and later tests start from the usual one.
        std::filesystem::current_path(home_);
        ForeignTest::TearDown();
    }
    QVObject* Load(const std::string& text, float scale = 1.0f) {
        // The counter keeps the scenes of one test apart, which matters where a loop loads many.
        const std::string path = "scene" + std::to_string(++made_) + ".lws";
        Write(path, Bytes(text.begin(), text.end()));
        return QV.LoadLWS(path, scale, 0);
    }
    // The keys are handed out through a general type; the cast holds because the list asked is the
    // rotation list.
    static const QVRotationKeyframe* Rotation(const QVSegment* s, int32_t key) {
        return static_cast<QVRotationKeyframe*>(s->keyframes.rotations->GetKeyframe(key));
    }

    std::filesystem::path home_;
    int made_ = 0;
};

TEST_F(ForeignLWSTest, AChildObjectIsLinkedUnderItsParentWithoutGeometry) {
    // The two lines name the same file in different ways, one with a backslash and capitals, the
    // other in quotes, and both must load. ParentObject counts from 1, so the second object hangs
    // under the first.
    QVObject* object =
        Load(Scene(Object("Objects\\CUBE.lwo") + Object("\"objects/cube.lwo\"", "0 0 0 0 0 0 1 1 1",
                                                        "0 0 0 0 0", "ParentObject 1\n")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->animationLength, 60);
    ASSERT_EQ(object->GetNumSegments(), 2);
    const QVSegment* first = object->GetSegment(0);
    const QVSegment* second = object->GetSegment(1);
    // The combined object holds only names, links and keys; the twelve faces stay with the loaded
    // cube, checked at the end.
    EXPECT_EQ(first->vertexCount + second->vertexCount, 0);
    EXPECT_EQ(first->name, "Objects\\CUBE.lwo");
    EXPECT_EQ(first->firstChild, second);
    EXPECT_EQ(second->parent, first);
    EXPECT_TRUE(second->flags & QV_SEGMENT_CHILD);
    EXPECT_EQ(Count(QV_RESOURCE_OBJECT), 3);
    auto* cube = static_cast<QVObject*>(QV.FindResource("objects/cube.lwo", QV_RESOURCE_OBJECT));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetSegment(0)->faceCount, 12);
}

TEST_F(ForeignLWSTest, HeadingAndPitchBecomeRotationsRelativeToTheKeyBefore) {
    // Both keys have heading 90. The second, at frame 10, adds a pitch of 30 and sets the linear
    // flag.
    const std::string section = "AddNullObject Pivot\nObjectMotion (unnamed)\n  9\n  2\n"
                                "  0 0 0 90 0 0 1 1 1\n  0 0 0 0 0\n"
                                "  0 0 0 90 30 0 1 1 1\n  10 1 0 0 0\nShadowOptions 7\n";
    QVObject* object = Load(Scene(section));
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    EXPECT_EQ(s->name, "Pivot");
    ASSERT_EQ(s->keyframes.rotations->GetNumKeys(), 2);
    // -90 degrees about y.
    EXPECT_NEAR(Rotation(s, 0)->second.w, std::cos(-kForeignLWSPi / 4), 1e-6f);
    EXPECT_NEAR(Rotation(s, 0)->second.y, std::sin(-kForeignLWSPi / 4), 1e-6f);
    // -30 degrees about x turned by the heading onto -z.
    const QVQuaternion& q = Rotation(s, 1)->second;
    // Only the change since the first key is stored, 30 degrees of pitch without the heading. Half
    // of it is pi / 12, and z is positive because both the angle and the axis are negative.
    EXPECT_NEAR(q.w, std::cos(kForeignLWSPi / 12), 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, std::sin(kForeignLWSPi / 12), 1e-6f);
    // The linear flag of the second key reaches all three keys.
    EXPECT_EQ(Rotation(s, 0)->flags, 0);
    EXPECT_EQ(Rotation(s, 1)->flags, QV_KEY_LINEAR);
    EXPECT_EQ(s->keyframes.positions->GetKeyframe(1)->flags, QV_KEY_LINEAR);
    EXPECT_EQ(s->keyframes.scales->GetKeyframe(1)->frame, 10);
    // A null object has no file of its own; it is backed by a registered object named "dummy" with
    // a single vertex.
    auto* dummy = static_cast<QVObject*>(QV.FindResource("dummy", QV_RESOURCE_OBJECT));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetSegment(0)->vertexCount, 1);
}

TEST_F(ForeignLWSTest, HeadingKeysTurnAPosedEntityAsTheySay) {
    // Headings 0, 90 and 180 at frames 0, 30 and 60. As each rotation key holds the turn since the
    // one before, the pose has to add them up: -90 and again -90 give -180.
    const std::string section = "AddNullObject Pivot\nObjectMotion (unnamed)\n  9\n  3\n"
                                "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n"
                                "  0 0 0 90 0 0 1 1 1\n  30 0 0 0 0\n"
                                "  0 0 0 180 0 0 1 1 1\n  60 0 0 0 0\nShadowOptions 7\n";
    QVObject* object = Load(Scene(section));
    ASSERT_NE(object, nullptr);
    QVEntity* entity = QV.CreateEntity(object, "pivot");
    ASSERT_NE(entity, nullptr);
    // A heading of h turns the engine by -h about y.
    const struct {
        // Frames 15 and 45 lie half way between keys and check the blending; the others fall on
        // the keys themselves.
        float frame, degrees;
    } poses[] = {{0, 0}, {15, -45}, {30, -90}, {45, -135}, {60, -180}};
    for (const auto& p : poses) {
        EXPECT_TRUE(TurnedAboutY(PosedWorld(entity, 0, p.frame), p.degrees)) << "frame " << p.frame;
    }
}

TEST_F(ForeignLWSTest, EnvelopesMoveAndTurnTheObjectOverTime) {
    // An envelope key starts with its value, its time in seconds and its shape. Channel 0 moves
    // along x from 0 to 10 within a second, with linear shape 3. Channel 3 is the heading, here in
    // radians: 1.5707963 is 90 degrees, at half a second.
    const std::string section = "FramesPerSecond 30\nAddNullObject Mover\nObjectMotion\n"
                                "NumChannels 2\n"
                                "Channel 0\n{ Envelope\n  2\n  Key 0 0 3 0 0 0 0 0 0\n"
                                "  Key 10 1 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
                                "Channel 3\n{ Envelope\n  1\n  Key 1.5707963 0.5 0 0.5 0 0 0 0 0\n"
                                "  Behaviors 1 1\n}\nShadowOptions 7\n";
    QVObject* object = Load(Scene(section), 2.0f);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    ASSERT_EQ(s->keyframes.positions->GetNumKeys(), 2);
    const auto* last = static_cast<QVPositionKeyframe*>(s->keyframes.positions->GetKeyframe(1));
    EXPECT_EQ(last->frame, 30) << "one second at 30 frames a second";
    // The value 10 times the load scale of 2.
    EXPECT_EQ(last->position, D3DXVECTOR3(20, 0, 0));
    EXPECT_EQ(last->flags, QV_KEY_LINEAR);
    ASSERT_EQ(s->keyframes.rotations->GetNumKeys(), 1);
    // Half a second at 30 frames a second.
    EXPECT_EQ(Rotation(s, 0)->frame, 15);
    EXPECT_FLOAT_EQ(Rotation(s, 0)->tension, 0.5f);
    // No channel gives a scale, so no scale key is made up.
    EXPECT_EQ(s->keyframes.scales->GetNumKeys(), 0);

    QVEntity* entity = QV.CreateEntity(object, "mover");
    ASSERT_NE(entity, nullptr);
    // Half way, at frame 15, x is 10. The heading has a single key, so it holds at every frame
    // tested, also before its own.
    for (const auto& [frame, x] : {std::pair{0.0f, 0.0f}, {15.0f, 10.0f}, {30.0f, 20.0f}}) {
        const D3DXMATRIX world = PosedWorld(entity, 0, frame);
        EXPECT_NEAR(world._41, x, 1e-3f) << "frame " << frame;
        EXPECT_TRUE(TurnedAboutY(world, -90.0f)) << "frame " << frame;
    }
}

TEST_F(ForeignLWSTest, PivotEndBehaviourAndCamera) {
    // One camera key at frame 3 with tension 0.5. EndBehavior 2 asks for looping, and the target
    // is object 1.
    const std::string camera = "ShowCamera 1 2\nCameraMotion (unnamed)\n  9\n  1\n"
                               "  5 6 7 45 10 0 1 1 1\n  3 0 0.5 0 0\nEndBehavior 2\n"
                               "TargetObject 1\n";
    QVObject* object = Load(Scene(Object("objects/cube.lwo", "1 1 1 0 0 0 2 2 2", "0 0 0 0 0",
                                         "PivotPoint 1 2 3\nEndBehavior 2\n") +
                                  camera),
                            2.0f);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    EXPECT_EQ(s->pivot, D3DXVECTOR3(2, 4, 6));
    // The position (1, 1, 1) is scaled to (2, 2, 2) and the scaled pivot (2, 4, 6) taken from it,
    // which leaves (0, -2, -4).
    EXPECT_EQ(D3DXVECTOR3(s->matrix._41, s->matrix._42, s->matrix._43), D3DXVECTOR3(0, -2, -4));
    EXPECT_TRUE(s->flags & QV_SEGMENT_LOOPING);
    const auto* scale = static_cast<QVScaleKeyframe*>(s->keyframes.scales->GetKeyframe(0));
    // The load scale applies to positions and pivots but not to scale keys, which stay as written.
    EXPECT_EQ(scale->scale, D3DXVECTOR3(2, 2, 2));
    auto* cam = static_cast<QVCamera*>(QV.ResourceList(QV_RESOURCE_CAMERA).GetResource(1));
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->name, "camera");
    EXPECT_EQ(cam->loop & 1, 1);
    // The scene counts objects from 1 and the camera from 0.
    EXPECT_EQ(cam->targetObject, 0);
    ASSERT_EQ(cam->keyframes.GetNumKeys(), 1);
    const auto* key = static_cast<QVCameraKeyframe*>(cam->keyframes.GetKeyframe(0));
    EXPECT_EQ(key->position, D3DXVECTOR3(10, 12, 14));
    EXPECT_EQ(key->target, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(key->firstValue, 1.0471667f);
    EXPECT_EQ(key->secondValue, 0.0f);
    EXPECT_EQ(key->frame, 3);
    EXPECT_FLOAT_EQ(key->tension, 0.5f);
}

TEST_F(ForeignLWSTest, LinksThatWouldLoopOrLeaveTheListAreSkipped) {
    // The first object names itself as its parent, the second names object 9 of two. Neither makes
    // the load fail: the link is dropped with a line in the log, and the segments stay roots.
    QVObject* object = Load(
        Scene(Object("objects/cube.lwo", "0 0 0 0 0 0 1 1 1", "0 0 0 0 0", "ParentObject 1\n") +
              Object("objects/cube.lwo", "0 0 0 0 0 0 1 1 1", "0 0 0 0 0", "ParentObject 9\n")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSegment(0)->parent, nullptr);
    EXPECT_EQ(object->GetSegment(0)->firstChild, nullptr);
    EXPECT_EQ(object->GetSegment(1)->parent, nullptr);
    EXPECT_EQ(LogLines("not linked").size(), 2u);
}

// A long line is one line: its tail past the 126th character starts no
// object of its own.
TEST_F(ForeignLWSTest, LongLinesStayWholeAndObjectsBeforeTheFrameRangeAreSkipped) {
    // The file named in the tail does not exist, so if the tail were read as a line of its own the
    // whole scene would be refused.
    const std::string longLine = std::string(126, '#') + "LoadObject objects/none.lwo\n";
    QVObject* object =
        Load("LoadObject objects/cube.lwo\n" + Scene(longLine + Object("objects/cube.lwo")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetNumSegments(), 1);
    EXPECT_EQ(object->GetSegment(0)->name, "objects/cube.lwo");
}

TEST_F(ForeignLWSTest, HostileScenesAreRefusedAndKeepThePipelineMode) {
    // The first five break the line that names an object, the others the motion. The counts that
    // promise too much, such as 99999999 keys, must fail because the text ends.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"object outside the root", Scene(Object("..\\objects\\cube.lwo"))},
        {"absolute object", Scene(Object(folder.path() + "/objects/cube.lwo"))},
        {"missing object", Scene(Object("objects/none.lwo"))},
        {"object line naming nothing", Scene("LoadObject\n")},
        {"later scene's layered object line", Scene("LoadObjectLayer 1 objects/cube.lwo\n")},
        {"keys past the end", Scene("AddNullObject N\nObjectMotion\n 9\n 5\n 0 0 0 0 0 0 1 1 1\n")},
        {"key count missing", Scene("AddNullObject N\nObjectMotion\n")},
        {"envelope keys past the end",
         Scene("AddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n"
               "  99999999\n  Key 0 0 0 0 0 0 0 0 0\n}\n")},
        {"channels past the end", Scene("AddNullObject N\nObjectMotion\nNumChannels 999999\n")},
        {"envelope without its end",
         Scene("AddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  0\n")},
    };
    // Run in both modes, because a refused load has to leave the mode as it found it whichever one
    // was set.
    for (const int32_t mode : {0, 1}) {
        for (const auto& [what, text] : cases) {
            QV.settings.pipelineMode = mode;
            QV.log.Clear();
            // Taken after the previous case, so the objects loaded before the failing line must be
            // gone again as well.
            const auto before = Registered();
            EXPECT_EQ(Load(text), nullptr) << what;
            EXPECT_EQ(Registered(), before) << what;
            EXPECT_EQ(LogLines("ERROR").size(), 1u) << what;
            EXPECT_EQ(QV.settings.pipelineMode, mode) << what;
        }
    }
    EXPECT_EQ(QV.LoadLWS("none.lws", 1.0f, 0), nullptr);
}

// The cube is only a part of the scene and stays without buffers, although the mode is 1 before
// and after the load.
TEST_F(ForeignLWSTest, InTheHardwarePipelineOnlyTheCombinedObjectIsConverted) {
    QV.settings.pipelineMode = 1;
    QVObject* object = Load(Scene(Object("objects/cube.lwo")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_NE(object->segmentBuffers, nullptr);
    auto* cube = static_cast<QVObject*>(QV.FindResource("objects/cube.lwo", QV_RESOURCE_OBJECT));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->segmentBuffers, nullptr);
}

} // namespace
} // namespace scenetest
