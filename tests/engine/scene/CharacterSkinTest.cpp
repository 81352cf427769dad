// Character skinning, normals, bone chains, attachments, pose blending, the
// matrix palette and the morph register on the memory device.
#include "tests/engine/scene/CharacterFixture.h"

#include "engine/scene/QVEntity.h"

namespace scenetest {
namespace {

// Compares each component with an absolute tolerance of 1e-4, since the expected points come out
// of float rotations and rarely match bit for bit. The checks are EXPECTs, so one wrong component
// does not hide the others, and `what` names the point in the output.
void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

D3DXVECTOR3 At(const QV_VERTEX& v) {
    return {v.x, v.y, v.z};
}

class CharacterSkinTest : public CharacterTest {
protected:
    // Builds a one-layer test character from the fixture's files plus a matrices.dat of two
    // identity matrices, loads it as "k" and places one entity of it. `before` is passed on to
    // Skinned, which lets a test put a directive such as HARDWARE_SKINNING in front of the usual
    // text. A failed load is only an EXPECT and creation is still tried, so callers must check the
    // returned pointer before using it.
    QVCharacterEntity* Knight(const std::string& before = "") {
        Library lib = Skinned("k", before);
        lib.Add("matrices.dat", chartest::MatricesFile(2, {scene::Identity(), scene::Identity()}));
        // The message list can be empty even when loading fails, so its first entry is read only
        // when there is one.
        EXPECT_NE(Load(lib, "k"), nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
        return QV.CreateCharacterEntity("one", "k");
    }

    // An object of `n` segments, each linked under the one before, with a
    // pivot at x = i and a step of one along y.
    static QVObject* Chain(int32_t n) {
        auto* object = static_cast<QVObject*>(QV.CreateResource("chain", QV_RESOURCE_OBJECT));
        for (int32_t i = 0; i < n; ++i) {
            // Segments are appended in order, so bone i is also segment index i. The tests below
            // rely on this when they index segmentTransforms.
            QVSegment* s = object->AddSegment("bone" + std::to_string(i));
            s->pivot = D3DXVECTOR3(static_cast<float>(i), 0, 0);
            if (i > 0) {
                QVSegment* parent = object->GetSegment(i - 1);
                // A link has three parts: the parent's firstChild, the child's parent and the
                // child flag. Each segment has at most one child here, so nextSibling stays
                // unused.
                parent->firstChild = s;
                s->parent = parent;
                s->flags |= QV_SEGMENT_CHILD;
            }
        }
        return object;
    }
};

TEST_F(CharacterSkinTest, SoftwareSkinningFollowsTheBones) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    // The frame is set by hand and Animate gets zero, so the pose is that of frame 30 itself with
    // no playback time added.
    knight->frame = 30.0f;
    knight->Animate(0.0f);
    knight->Render();
    const QVSegment& skin = *knight->MeshEntity(0)->object->GetSegment(0);
    ExpectNear(At(skin.vertices[0]), {0, 0, 0}, "root vertex");
    ExpectNear(At(skin.vertices[1]), {0, 1, 0}, "root vertex");
    // A quarter turn of the arm about its pivot at x = 1.
    ExpectNear(At(skin.vertices[2]), {1, -1, 0}, "arm vertex");
    // Vertex 2 rests at x = 2, one unit beyond the pivot, so the turn puts it one unit below the
    // pivot at (1, -1, 0). Vertex 3 keeps its distance of one from vertex 2.
    ExpectNear(At(skin.vertices[3]), {2, -1, 0}, "arm vertex");
    // Render must not leave deformedMesh set, because a later conversion or palette upload would
    // read it. skinningBones, by contrast, still points at the bones of layer 0 afterwards.
    EXPECT_EQ(QV.deformedMesh, nullptr);
    EXPECT_EQ(QV.skinningBones, knight->BonesEntity(0));
}

// Both bones hold the same offset and the same world matrix, so two halves must add up to one full
// weight: (3, 4, 5) moved by (1, 2, 3) gives (4, 6, 8) from each bone, and 0.5 + 0.5 of that is
// the same point.
TEST_F(CharacterSkinTest, HalfWeightsOfEqualBonesMatchOneFullWeight) {
    QVObject* chain = Chain(2);
    QVEntity* bones = QV.CreateEntity(chain, "bones");
    auto* mesh = static_cast<QVObject*>(QV.CreateResource("mesh", QV_RESOURCE_OBJECT));
    QVSegment* s = mesh->AddSegment("s");
    s->vertexCount = 1;
    s->vertices = AllocArray<QV_VERTEX>(1);
    QV_INFLUENCE halves[2] = {{0, {3, 4, 5}, 0.5f}, {1, {3, 4, 5}, 0.5f}};
    // The weight tables are plain locals linked by pointer, and each level carries its own count.
    // They must stay in scope for both DeformMesh calls.
    QV_VERTEX_INFO info{2, halves};
    QV_SEGMENT_WEIGHTS segment{1, &info};
    QV_DEFORMED_MESH weights{1, &segment, 0, nullptr};
    const D3DXMATRIX moved = scene::Translation(D3DXVECTOR3(1, 2, 3));
    // The world matrices are written directly, so the result depends on DeformMesh alone and not
    // on the walk that normally composes them.
    bones->segmentTransforms[0].worldMatrix = bones->segmentTransforms[1].worldMatrix = moved;
    QVCharacter::DeformMesh(mesh, bones, &weights, true);
    ExpectNear(At(s->vertices[0]), {4, 6, 8}, "blended");
    // A segment whose vertex count differs is skipped, with its message.
    s->vertexCount = 0;
    // The array is still allocated although the count now says zero, so its first vertex can hold
    // a marker. The 9 survives only if the whole segment is skipped.
    s->vertices[0].x = 9;
    QVCharacter::DeformMesh(mesh, bones, &weights, true);
    EXPECT_EQ(s->vertices[0].x, 9);
    EXPECT_TRUE(Fatal("Number of vertices in mesh doesn't match animation data.  Was expecting 1 "
                      "but got 0 from segment s."));
}

// Computes the expected world matrices independently, parent by parent, and compares them with
// those of the bone walk. The second half switches to matrices supplied by the caller.
TEST_F(CharacterSkinTest, ThreeBoneChainComposesChildFirst) {
    QVObject* chain = Chain(3);
    QVEntity* bones = QV.CreateEntity(chain, "bones");
    for (int32_t i = 0; i < 3; ++i) {
        bones->segmentTransforms[i].position = D3DXVECTOR3(0, 1, 0);
        bones->segmentTransforms[i].rotationMatrix = scene::YawPitchRoll(D3DXVECTOR3(0, 0, 90));
    }
    QVCharacter::CalculateBipedMatrices(bones, nullptr, nullptr, false, false);
    D3DXMATRIX want = scene::Identity();
    for (int32_t i = 0; i < 3; ++i) {
        const D3DXVECTOR3 p(static_cast<float>(i), 0, 0);
        // Vectors are rows, so the factors apply from left to right: move the pivot to the origin,
        // turn, move back, then take the step of one along y. For bone 0 the pivot is the origin,
        // so its local matrix is just the turn followed by the step.
        const D3DXMATRIX local = scene::Translation(-p) *
                                 bones->segmentTransforms[i].rotationMatrix *
                                 scene::Translation(p) * scene::Translation(D3DXVECTOR3(0, 1, 0));
        // The child's matrix stands on the left and so acts first; `want` still holds the parent's
        // world matrix from the previous round.
        want = local * want;
        const D3DXMATRIX& got = bones->segmentTransforms[i].worldMatrix;
        for (int32_t k = 0; k < 16; ++k) {
            // The sixteen floats of a D3DXMATRIX lie one after another, so indexing from _11
            // visits them row by row.
            EXPECT_NEAR((&got._11)[k], (&want._11)[k], 1e-4f) << "bone " << i << " element " << k;
        }
    }
    // User matrices go first; external bone matrices replace the keys.
    std::vector<D3DXMATRIX> user(3, scene::Translation(D3DXVECTOR3(5, 0, 0)));
    std::vector<D3DXMATRIX> given(3, scene::Translation(D3DXVECTOR3(0, 0, 7)));
    QVCharacter::CalculateBipedMatrices(bones, user.data(), given.data(), true, true);
    // Bone 2 carries 5 and 7, one share of each supplied matrix. Had they been composed down the
    // chain of three bones, the values would be 15 and 21.
    EXPECT_EQ(bones->segmentTransforms[2].worldMatrix._41, 5.0f);
    EXPECT_EQ(bones->segmentTransforms[2].worldMatrix._43, 7.0f);
}

// Segments 1 and 2 name each other as siblings and segment 2 names the root as its child, so a
// walk that followed the links blindly would not end. The links are in place before CreateEntity,
// which therefore has to cope with them too. With no rotation anywhere, _11 of bone 2 must be 1.
TEST_F(CharacterSkinTest, SiblingCyclesEnd) {
    QVObject* chain = Chain(3);
    chain->GetSegment(1)->nextSibling = chain->GetSegment(2);
    chain->GetSegment(2)->nextSibling = chain->GetSegment(1);
    chain->GetSegment(2)->firstChild = chain->GetSegment(0);
    QVEntity* bones = QV.CreateEntity(chain, "bones");
    QVCharacter::CalculateBipedMatrices(bones, nullptr, nullptr, false, false);
    EXPECT_EQ(bones->segmentTransforms[2].worldMatrix._11, 1.0f);
}

TEST_F(CharacterSkinTest, NormalsAreMeansOfFaceNormals) {
    auto* object = static_cast<QVObject*>(QV.CreateResource("n", QV_RESOURCE_OBJECT));
    QVSegment* s = object->AddSegment("s");
    s->vertexCount = 6;
    s->vertices = AllocArray<QV_VERTEX>(6);
    s->faceCount = 3;
    s->faces = AllocArray<QV_FACE>(3);
    // Vertex 0 is shared by a face in the z = 0 plane and one in the x = 0 plane. Vertex 5 is used
    // only by the third face, which has no area.
    const float points[6][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {9, 9, 9}};
    for (int32_t i = 0; i < 6; ++i) {
        s->vertices[i].x = points[i][0], s->vertices[i].y = points[i][1];
        s->vertices[i].z = points[i][2];
    }
    const int32_t corners[3][3] = {{0, 1, 2}, {0, 3, 4}, {5, 5, 5}};
    for (int32_t f = 0; f < 3; ++f) {
        for (int32_t c = 0; c < 3; ++c) {
            // Corners are pointers into the vertex array, so the array must not be moved or
            // replaced after this.
            s->faces[f].corners[c] = &s->vertices[corners[f][c]];
        }
    }
    QVCharacter::InitializeFaceNormals(object);
    // The normal is the cross product of the edges from corner 0: (0, 1, 0) x (1, 0, 0) = (0, 0,
    // -1). Swapping two corners would flip its sign.
    ExpectNear({s->faces[0].normal[0], s->faces[0].normal[1], s->faces[0].normal[2]}, {0, 0, -1},
               "face 0");
    // All edges of this face are zero, so its normal has no length to divide by; the result must
    // be zero and not NaN.
    ExpectNear({s->faces[2].normal[0], s->faces[2].normal[1], s->faces[2].normal[2]}, {0, 0, 0},
               "degenerate face");
    // The face normals are overwritten with simple ones, so the vertex step is tested on known
    // input, whatever the face step produced.
    s->faces[0].normal[0] = 0, s->faces[0].normal[1] = 0, s->faces[0].normal[2] = 1;
    s->faces[1].normal[0] = 1, s->faces[1].normal[1] = 0, s->faces[1].normal[2] = 0;
    // Moving the last face to vertex 1 and cutting the count to two leaves vertex 5 without a
    // face.
    s->faces[2].corners[0] = s->faces[2].corners[1] = s->faces[2].corners[2] = &s->vertices[1];
    s->faceCount = 2;
    QVCharacter::InitializeVertexNormals(object);
    const QV_VERTEX& shared = s->vertices[0];
    // The mean of (0, 0, 1) and (1, 0, 0) is kept as it is, with a length of about 0.707; it is
    // not scaled back to one.
    ExpectNear({shared.nx, shared.ny, shared.nz}, {0.5f, 0, 0.5f}, "shared vertex");
    const QV_VERTEX& unused = s->vertices[5];
    // With no face to average over, the normal must stay zero and not become the result of a
    // division by zero.
    ExpectNear({unused.nx, unused.ny, unused.nz}, {0, 0, 0}, "unused vertex");
}

TEST_F(CharacterSkinTest, AttachmentsAddAndRemoveByEntity) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    QVEntity* sword = QV.CreateEntity(knight->MeshEntity(0)->object, "sword");
    // A null entity is ignored without a message, unlike the unknown bone name below.
    knight->AttachEntityToBone(nullptr, "arm", {}, {});
    EXPECT_TRUE(knight->attachments.empty());
    EXPECT_TRUE(Fatals().empty());
    // Bone names match regardless of case: "ARM" finds "arm", which is bone 1. The same entity may
    // be attached more than once.
    knight->AttachEntityToBone(sword, "ARM", {1, 0, 0}, {0, 0, 0});
    knight->AttachEntityToBone(sword, "root", {}, {});
    knight->AttachEntityToBone(sword, "tail", {}, {});
    EXPECT_TRUE(Fatal("Bone not found"));
    ASSERT_EQ(knight->attachments.size(), 2u);
    EXPECT_EQ(knight->attachments[0]->boneIndex, 1);
    knight->SetPosition(D3DXVECTOR3(10, 0, 0));
    knight->Render();
    // The attached entity takes over the character's position during Render, and attachmentMatrix
    // is back at identity afterwards.
    EXPECT_EQ(sword->transform.position, D3DXVECTOR3(10, 0, 0));
    EXPECT_EQ(QV.attachmentMatrix, scene::Identity());
    // One call removes both attachments of the sword, because removal goes by entity and not by
    // bone.
    knight->RemoveAttachedEntity(sword);
    EXPECT_TRUE(knight->attachments.empty());
}

TEST_F(CharacterSkinTest, BlendAtZeroKeepsTheStoredPoseAndAtOneTakesTheAnimation) {
    QVCharacterEntity* knight = Knight();
    ASSERT_NE(knight, nullptr);
    QVEntity* bones = knight->BonesEntity(0);
    std::vector<QVQuaternion> rotations(2);
    std::vector<D3DXVECTOR3> positions(2), scales(2, D3DXVECTOR3(1, 1, 1));
    // Poses the bones at frame 0 and writes that pose into the caller's arrays, which need one
    // element per bone, here two.
    bones->AnimateStore(0.0f, rotations.data(), positions.data(), scales.data());
    const D3DXMATRIX rest = bones->segmentTransforms[1].rotationMatrix;
    // Besides giving the pose to compare with, this moves the bones away from the stored pose, so
    // a blend at 0 has to bring it back and cannot pass by doing nothing.
    bones->Animate(30.0f);
    const D3DXMATRIX turned = bones->segmentTransforms[1].rotationMatrix;
    bones->AnimateBlend(30.0f, rotations.data(), positions.data(), scales.data(), 0.0f);
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_NEAR((&bones->segmentTransforms[1].rotationMatrix._11)[k], (&rest._11)[k], 1e-5f);
    }
    bones->AnimateBlend(30.0f, rotations.data(), positions.data(), scales.data(), 1.0f);
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_NEAR((&bones->segmentTransforms[1].rotationMatrix._11)[k], (&turned._11)[k], 1e-5f);
    }
}

TEST_F(CharacterSkinTest, HardwareSkinningLeavesVerticesAndFillsThePalette) {
    QVCharacterEntity* knight = Knight("HARDWARE_SKINNING\n");
    ASSERT_NE(knight, nullptr);
    QVObject* mesh = knight->MeshEntity(0)->object;
    ASSERT_NE(mesh->segmentBuffers, nullptr);
    const QVVertexBuffer* vb = mesh->segmentBuffers[0].materialBuffers[0].buffers;
    ASSERT_NE(vb->matrixPalette, nullptr);
    knight->frame = 30.0f;
    knight->Animate(0.0f);
    knight->Render();
    // Software skinning would have moved this vertex to x = 1. It stays at its rest value because
    // the turn is left to the vertex shader.
    EXPECT_EQ(mesh->GetSegment(0)->vertices[2].x, 2.0f);
    // Render is over, so the weights are set again by hand for this one upload and cleared
    // straight after it.
    QV.deformedMesh = knight->characterType->Layer(0)->weights;
    QV.SetMatrixPalette(vb->matrixPalette);
    QV.deformedMesh = nullptr;
    // The palette has its own bone order, so the arm, bone 1, may sit in either slot.
    const int32_t slot = vb->matrixPalette->bones[0] == 1 ? 0 : 1;
    // Each bone takes three registers, one per row of the transposed matrix, so slot 1 starts
    // three registers after slot 0.
    const float* row = QV.vertexShaderConstants[vb->matrixPalette->firstRegister + 3 * slot];
    // The arm's world matrix, transposed: its first row is (0, 1, 0, 1)
    // after a quarter turn about the pivot at x = 1.
    EXPECT_NEAR(row[0], 0.0f, 1e-5f);
    // Only the size is checked, so a turn in either direction passes.
    EXPECT_NEAR(std::fabs(row[1]), 1.0f, 1e-5f);
}

TEST_F(CharacterSkinTest, DeviceMorphSetsRegisterNineAndTheTwoStreams) {
    QVCharacter* type = Load(Morphing("tri"), "tri");
    ASSERT_NE(type, nullptr);
    QVCharacterEntity* tri = QV.CreateCharacterEntity("one", "tri");
    ASSERT_NE(tri, nullptr);
    tri->frame = 15.0f;
    tri->Animate(0.0f);
    EXPECT_EQ(tri->morphFrames[0], 1);
    // Frame 2 (number 20) is not WALK's end (30), so it is blended towards.
    EXPECT_EQ(tri->morphFrames[1], 2);
    // Frame 15 lies halfway between the keys numbered 10 and 20: (15 - 10) / (20 - 10) = 0.5.
    EXPECT_FLOAT_EQ(tri->morphWeights[0], 0.5f);
    tri->Render();
    float weights[4] = {};
    // Reads the constant back from the device, which shows that it was really sent. The weights of
    // the two frames add up to one.
    QV.device->GetVertexShaderConstantF(9, weights, 1);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    const auto& frames = type->Layer(0)->motionData.morphSets[0].frames;
    const QVVertexBuffer* vb = type->Layer(0)->mesh->segmentBuffers[0].materialBuffers[0].buffers;
    ASSERT_NE(vb, nullptr);
    // The two frames are not mixed on the CPU: the buffer of the earlier one becomes the main
    // stream and that of the later one the second stream.
    EXPECT_EQ(vb->vertexBuffer, frames[1].buffer);
    EXPECT_EQ(vb->secondStream, frames[2].buffer);
}

TEST_F(CharacterSkinTest, SoftwareMorphBlendsTheFrames) {
    QVCharacter* type = Load(Morphing("tri"), "tri");
    ASSERT_NE(type, nullptr);
    QVCharacterEntity* tri = QV.CreateCharacterEntity("one", "tri");
    ASSERT_NE(tri, nullptr);
    // With the device pipeline off, the frames are blended on the CPU. It is switched on again
    // below so that the global setting does not leak into later tests.
    QV.SetD3DPipeline(0);
    tri->frame = 15.0f;
    tri->Animate(0.0f);
    tri->Render();
    QV.SetD3DPipeline(1);
    // The blended points are written into the mesh of the character type, not into a copy held by
    // the entity.
    EXPECT_FLOAT_EQ(type->Layer(0)->mesh->GetSegment(0)->vertices[0].x, 15.0f);
}

} // namespace
} // namespace scenetest
