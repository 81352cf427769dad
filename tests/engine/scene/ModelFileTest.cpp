// Writing objects as model files and reading them back.
#include "tests/engine/scene/ModelFixture.h"

#include "engine/scene/QVQVOFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace scenetest {
namespace {

// Copies the bytes instead of casting a pointer, because chunk fields can start at odd offsets.
// There is no bounds check: the caller makes sure that four bytes remain.
uint32_t At32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

uint16_t At16(const Bytes& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Whether the chunks from `at` to `end` tile it exactly, the containers'
// sub-chunks tiling their contents in turn.
bool Tiles(const Bytes& b, size_t at, size_t end) {
    while (at < end) {
        // A chunk header is six bytes, a 16-bit id and a 32-bit length, and must fit before it is
        // read.
        if (end - at < 6) {
            return false;
        }
        const uint16_t id = At16(b, at);
        const size_t length = At32(b, at + 2);
        // The length counts the header too. A smaller value such as 0 would keep the loop on the
        // same chunk forever, and one reaching past the end would lead to reads outside the
        // container.
        if (length < 6 || at + length > end) {
            return false;
        }
        const bool container = id == QVO_ROOT || id == QVO_MATERIALS || id == QVO_SEGMENTS;
        // A segments chunk has four more bytes between its header and its first sub-chunk: one at
        // offset 100 has its contents at 110, the other containers at 106.
        const size_t content = at + 6 + (id == QVO_SEGMENTS ? 4 : 0);
        if (container && !Tiles(b, content, at + length)) {
            return false;
        }
        at += length;
    }
    // Fails when the walk began past the end, as for a segments chunk of length 8, whose contents
    // would start at 10.
    return at == end;
}

// Two materials chained by name, shaders, a texture in stages 0 and 12, and
// a two-segment hierarchy with a texture layer and keys, converted.
class ModelFileTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        bark = Texture("bark.png");
        bark->alphaFlag = 1;
        auto* vs =
            static_cast<QVVertexShader*>(QV.CreateResource("vsKeep", QV_RESOURCE_VERTEXSHADER));
        vs->kind = QV_SHADER_NONE;
        vs->profile = 4;
        vs->declarationId = 2;
        vs->extraText = Text("D3DFVF_XYZ\r\nD3DFVF_NORMAL\r\nD3DFVF_DIFFUSE\r\nD3DFVF_TEX1\r\n",
                             &vs->extraSize);
        vs->AddConstant()->reg = 7;
        auto* ps =
            static_cast<QVPixelShader*>(QV.CreateResource("psKeep", QV_RESOURCE_PIXELSHADER));
        ps->kind = QV_SHADER_NONE;
        ps->formatCode = 9;
        ps->source = Text("ps.1.1", &ps->sourceSize);
        ps->AddConstant()->value[2] = 0.5f;

        leaf = Material("leaf", 32);
        leaf->SetTexture(0, bark);
        leaf->SetTexture(12, bark);
        leaf->SetColor(10, 20, 30);
        leaf->SetAlpha(200);
        leaf->SetSpecular(1, 2, 3, 8);
        leaf->cull = QV_CULL_NONE;
        // The shaders are tied to the material by name here; the load tests check that reading the
        // file turns the names into shader pointers.
        leaf->vertexShaderName = "vsKeep";
        leaf->pixelShaderName = "psKeep";
        leaf->nextName = "glow";
        glow = Material("glow", 2);
        std::strcpy(glow->renderStyle.name, "Glow");
        glow->renderStyle.renderStates[QV_STYLE_ZENABLE] = 0;
        // The names form a ring, leaf to glow and back to leaf, so a writer that follows them has
        // to stop at a material it has already listed.
        glow->nextName = "leaf";

        QVShapeBuilder builder;
        // Cube leaves the object open in the builder, which lets the arm be added as a second
        // segment before EndObject.
        object = Cube(&builder, {leaf, glow});
        builder.BeginSegment("arm", 1, 3);
        for (int v = 0; v < 3; ++v) {
            builder.SetVertex(static_cast<float>(v), 5, 0);
        }
        builder.SetFaceFrontMaterial(glow);
        builder.SetFaceVertices(0, 1, 2);
        builder.SetFaceUV(0.25f, 0.5f, 1, 0, 0, 1);
        builder.EndFace();
        builder.EndSegment();
        builder.EndObject();
        QVSegment* body = object->GetSegment(0);
        QVSegment* arm = object->GetSegment(1);
        body->firstChild = arm;
        arm->parent = body;
        body->layerCount = 1;
        // A layer holds one entry per face, so it is sized from the finished body. One corner of
        // face 3 gets a value of its own, to show up a layer that is lost or shifted.
        body->layers[0] = AllocArray<QV_FACE_LAYER>(body->faceCount);
        body->layers[0][3].v[2] = 0.75f;
        // The three kinds of key get different content, and the largest frame among them, 30, is
        // the animation length expected after a load.
        arm->keyframes.rotations->AddKey()->frame = 12;
        arm->keyframes.positions->AddKey()->position = D3DXVECTOR3(1, 2, 3);
        arm->keyframes.scales->AddKey()->frame = 30;
        arm->pivot = D3DXVECTOR3(4, 5, 6);
        arm->matrix._41 = 9.0f;
        // Conversion comes last, when the geometry, links and materials are in place, and gives
        // the object the segment buffers that are saved and compared.
        object->ConvertToTnL();
    }

    // Returns a copy from the engine's allocator and sets the size with the closing zero included:
    // "ps.1.1" gives 7.
    static char* Text(const char* text, int32_t* size) {
        *size = static_cast<int32_t>(std::strlen(text) + 1);
        auto* copy = static_cast<char*>(QV.malloc(*size));
        std::memcpy(copy, text, static_cast<size_t>(*size));
        return copy;
    }

    QVTexture* bark = nullptr;
    QVMaterial* leaf = nullptr;
    QVMaterial* glow = nullptr;
    QVObject* object = nullptr;
};

TEST_F(ModelFileTest, SavedModelsLoadBackWithTheirMeshesMaterialsKeysAndShaders) {
    // Flag 2 stores the buffers without the faces; flag 4 lists all materials in the engine, not
    // just those the object uses.
    for (const long flags : {0L, 2L, 4L}) {
        SCOPED_TRACE(flags);
        const std::string path = Path("model" + std::to_string(flags) + ".qvo");
        ASSERT_EQ(QV.SaveQVO(path, object, flags), 1);
        const Bytes first = Read(path);
        ASSERT_EQ(QV.SaveQVO(path, object, flags), 1);
        EXPECT_EQ(Read(path), first) << "two saves are alike";
        ASSERT_GE(first.size(), 6u);
        // The root chunk spans the whole file, so its length field, after the two-byte id, equals
        // the file size.
        EXPECT_EQ(At32(first, 2), first.size());
        EXPECT_TRUE(Tiles(first, 0, first.size()));

        // With the shaders gone, the load has to build them from the file instead of finding them
        // by name. From the second round on, the shaders being saved are themselves ones that the
        // round before read back.
        QV.DeleteAllResource(QV_RESOURCE_VERTEXSHADER);
        QV.DeleteAllResource(QV_RESOURCE_PIXELSHADER);
        QVObject* loaded = QV.LoadQVO(path, 0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->name, "box");
        ASSERT_EQ(loaded->GetNumSegments(), 2);
        const QVSegment* body = loaded->GetSegment(0);
        const QVSegment* arm = loaded->GetSegment(1);
        EXPECT_EQ(arm->name, "arm");
        EXPECT_EQ(body->firstChild, arm);
        EXPECT_EQ(arm->parent, body);
        EXPECT_EQ(arm->keyframes.rotations->GetKeyframe(0)->frame, 12);
        EXPECT_EQ(
            static_cast<QVPositionKeyframe*>(arm->keyframes.positions->GetKeyframe(0))->position,
            D3DXVECTOR3(1, 2, 3));
        EXPECT_EQ(loaded->animationLength, 30);
        EXPECT_EQ(arm->pivot, D3DXVECTOR3(4, 5, 6));
        EXPECT_EQ(arm->matrix._41, 9.0f);
        EXPECT_TRUE(body->flags & QV_SEGMENT_CONVERTED);
        ASSERT_NE(loaded->segmentBuffers, nullptr);
        EXPECT_EQ(loaded->segmentBuffers[0].vertexTotal, object->segmentBuffers[0].vertexTotal);
        if (flags == 2) {
            EXPECT_EQ(body->faceCount, 0) << "buffers only";
            EXPECT_EQ(loaded->segmentBuffers[0].count, 2);
        } else {
            ASSERT_EQ(body->faceCount, 12);
            const QVSegment* source = object->GetSegment(0);
            for (int32_t f = 0; f < body->faceCount; ++f) {
                // The two objects have separate vertex arrays, so the source's corner is turned
                // into its number within its own array before comparing.
                EXPECT_EQ(body->faces[f].vertexNumbers[1],
                          QVEngine::GetVertexNumber(source->vertices, source->faces[f].corners[1]));
                EXPECT_FLOAT_EQ(body->faces[f].u[1], source->faces[f].u[1]);
                // Compared by name, because a load makes new material objects.
                EXPECT_EQ(body->faces[f].frontMaterial->name, source->faces[f].frontMaterial->name);
            }
            EXPECT_EQ(body->vertices[7].x, source->vertices[7].x);
            EXPECT_EQ(body->layerCount, 1);
            for (int32_t f = 0; f < body->faceCount; ++f) {
                EXPECT_EQ(body->layers[0][f].v[2], source->layers[0][f].v[2]);
            }
            EXPECT_FLOAT_EQ(arm->faces[0].u[0], 0.25f);
        }
        // The order of the two material buffers is not relied on: whichever of them holds leaf is
        // checked.
        const QVMaterial* m = loaded->segmentBuffers[0].materialBuffers[0].material;
        ASSERT_NE(m, nullptr);
        const QVMaterial* l =
            m->name == "leaf" ? m : loaded->segmentBuffers[0].materialBuffers[1].material;
        ASSERT_EQ(l->name, "leaf");
        EXPECT_NE(l, leaf);
        EXPECT_EQ(l->textures[0], bark);
        EXPECT_EQ(l->textures[12], bark);
        // Colours are stored in reverse order of the setter's arguments: SetColor(10, 20, 30)
        // leaves 10 at index 2, and SetSpecular's third value, 3, is at index 0.
        EXPECT_EQ(l->diffuse[2], 10.0f);
        EXPECT_EQ(l->diffuse[3], 200.0f);
        EXPECT_EQ(l->specular[0], 3.0f);
        EXPECT_EQ(l->power, 8.0f);
        EXPECT_EQ(l->cull, QV_CULL_NONE);
        EXPECT_EQ(l->nextName, "glow");
        ASSERT_NE(l->vertexShader, nullptr);
        EXPECT_STREQ(l->vertexShader->extraText,
                     "D3DFVF_XYZ\r\nD3DFVF_NORMAL\r\nD3DFVF_DIFFUSE\r\nD3DFVF_TEX1\r\n");
        EXPECT_EQ(l->vertexShader->profile, 4);
        EXPECT_EQ(l->vertexShader->declarationId, 2);
        EXPECT_EQ(l->vertexShader->Constant(0)->reg, 7);
        ASSERT_NE(l->pixelShader, nullptr);
        EXPECT_EQ(l->pixelShader->formatCode, 9);
        EXPECT_STREQ(l->pixelShader->source, "ps.1.1");
        EXPECT_EQ(l->pixelShader->Constant(0)->value[2], 0.5f);
        const auto* g = static_cast<QVMaterial*>(QV.FindResource("glow", QV_RESOURCE_MATERIAL));
        EXPECT_STREQ(g->renderStyle.name, "Glow");
        EXPECT_EQ(g->renderStyle.renderStates[QV_STYLE_ZENABLE], 0u);
        EXPECT_EQ(bark->alphaFlag, 1);
    }
}

TEST_F(ModelFileTest, LoadsShareTexturesAndShadersButNotMaterials) {
    const std::string path = Path("shared.qvo");
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    // The first load must create the vertex shader again, and the second must find that one
    // instead of making another.
    QV.DeleteAllResource(QV_RESOURCE_VERTEXSHADER);
    const QVSegment* first = QV.LoadQVO(path, 0)->GetSegment(0);
    const QVSegment* second = QV.LoadQVO(path, 0)->GetSegment(0);
    const QVMaterial* a = first->faces[0].frontMaterial;
    const QVMaterial* b = second->faces[0].frontMaterial;
    EXPECT_NE(a, b);
    EXPECT_EQ(a->textures[0], b->textures[0]);
    ASSERT_NE(a->vertexShader, nullptr);
    EXPECT_EQ(a->vertexShader, b->vertexShader);
}

TEST_F(ModelFileTest, TheSceneCameraIsWrittenWithAKeyOfItsState) {
    const std::string path = Path("camera.qvo");
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    // The one camera is the fixture's own, so saving has not created a scene camera either.
    EXPECT_EQ(Count(QV_RESOURCE_CAMERA), 1) << "no scene camera, no camera chunk";
    QV.LoadQVO(path, 0);
    EXPECT_EQ(QV.FindResource(kSceneCameraName, QV_RESOURCE_CAMERA), nullptr);

    auto* scene = static_cast<QVCamera*>(QV.CreateResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    scene->position = D3DXVECTOR3(1, 2, 3);
    scene->fieldOfView = 0.5f;
    // A made-up address, there just to be saved. If the writer stored it, the second save, made
    // with null, would give different bytes. It is cleared right after the save, before anything
    // could follow it.
    scene->entity = reinterpret_cast<QVEntity*>(0x1234);
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    scene->entity = nullptr;
    // Saving a camera that has no keys adds one with its present state to the camera itself. The
    // second save finds that key and adds no other, so the files match.
    ASSERT_EQ(scene->keyframes.GetNumKeys(), 1);
    const Bytes first = Read(path);
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    EXPECT_EQ(Read(path), first) << "the followed entity is not stored";
    // Deleted so that the camera found after the load can only come from the file.
    QV.DeleteResource(scene);
    ASSERT_NE(QV.LoadQVO(path, 0), nullptr);
    const auto* loaded =
        static_cast<QVCamera*>(QV.FindResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loaded->fieldOfView, 0.5f);
    ASSERT_EQ(loaded->keyframes.GetNumKeys(), 1);
    EXPECT_EQ(static_cast<QVCameraKeyframe*>(loaded->keyframes.GetKeyframe(0))->firstValue, 0.5f);
}

TEST_F(ModelFileTest, ASceneCameraKeepsItsStoredWordAndGetsItsLargestKeyFrame) {
    auto* scene = static_cast<QVCamera*>(QV.CreateResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    scene->targetObject = 7;
    // This camera has keys already, so saving adds none, and two come back. The last key frame is
    // not set here; the load has to work it out as the larger of 0 and 40.
    for (const int32_t frame : {0, 40}) {
        scene->keyframes.AddKey()->frame = frame;
    }
    const std::string path = Path("keyed.qvo");
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    QV.DeleteResource(scene);
    ASSERT_NE(QV.LoadQVO(path, 0), nullptr);
    const auto* loaded =
        static_cast<QVCamera*>(QV.FindResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->targetObject, 7);
    EXPECT_EQ(loaded->keyframes.GetNumKeys(), 2);
    EXPECT_EQ(loaded->lastKeyFrame, 40);
}

TEST_F(ModelFileTest, WritingListsWhatTheFlagsAsk) {
    Material("unused", 1);
    const std::string used = Path("used.qvo");
    const std::string all = Path("all.qvo");
    ASSERT_EQ(QV.SaveQVO(used, object, 0), 1);
    ASSERT_EQ(QV.SaveQVO(all, object, 4), 1);
    // Taken before any load, so it counts the materials that the second file lists. If it were 3,
    // the first load would bring the count to 5 by adding leaf and glow, and the second to 8 by
    // adding all three again.
    const int32_t before = Count(QV_RESOURCE_MATERIAL);
    QV.LoadQVO(used, 0);
    EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), before + 2) << "the chain, each once";
    QV.LoadQVO(all, 0);
    EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), before + 2 + before);
}

TEST_F(ModelFileTest, AFailedWriteKeepsTheOldFile) {
    const std::string path = Path("kept.qvo");
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);
    const Bytes old = Read(path);
    // The temporary name is taken by a folder, so the new file cannot be made.
    std::filesystem::create_directory(path + ".tmp");
    // The new content goes to the temporary name first, so a failure there is reported as 0 before
    // the old file has been touched.
    EXPECT_EQ(QV.SaveQVO(path, object, 4), 0);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(QV.SaveQVO(Path("missing/folder.qvo"), object, 0), 0);
}

TEST_F(ModelFileTest, MaterialsOfSegmentsAfterOneWithoutFacesOrBuffersAreListed) {
    QVShapeBuilder builder;
    QVObject* parts = builder.BeginObject("parts", 0);
    // A segment with no faces, in an object that is not converted and so has no buffers. If the
    // search for materials ended here, glow would be missing from the file and the face after it
    // would load without a material.
    builder.BeginSegment("empty", 0, 0);
    builder.EndSegment();
    builder.BeginSegment("tri", 1, 3);
    for (int v = 0; v < 3; ++v) {
        builder.SetVertex(static_cast<float>(v), 0, 0);
    }
    builder.SetFaceFrontMaterial(glow);
    builder.SetFaceVertices(0, 1, 2);
    builder.EndFace();
    builder.EndSegment();
    builder.EndObject();
    const std::string path = Path("parts.qvo");
    ASSERT_EQ(QV.SaveQVO(path, parts, 0), 1);
    QVObject* loaded = QV.LoadQVO(path, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSegment(1)->faces[0].frontMaterial, nullptr);
    EXPECT_EQ(loaded->GetSegment(1)->faces[0].frontMaterial->name, "glow");
}

// A parent moved to x 10 by a key, and a child whose rotation keys, each
// relative to the one before, turn it 0, 90 and 180 degrees about y at
// frames 0, 30 and 60.
TEST_F(ModelTest, RotationKeysTurnAChildAsTheySayAfterAWriteAndRead) {
    QVObject* object = NewObject("turning");
    QVSegment* body = AddMesh(object, "body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    QVSegment* arm = AddMesh(object, "arm", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    body->firstChild = arm;
    arm->parent = body;
    arm->flags |= QV_SEGMENT_CHILD;
    body->keyframes.positions->AddKey()->position = D3DXVECTOR3(10, 0, 0);
    const float half = std::sqrt(0.5f);
    // The scalar part comes first: {1, 0, 0, 0} is no turn, and half, the sine and cosine of 45
    // degrees, in the first and third places is a quarter turn about y.
    const QVQuaternion steps[3] = {{1, 0, 0, 0}, {half, 0, half, 0}, {half, 0, half, 0}};
    for (int k = 0; k < 3; ++k) {
        QVRotationKeyframe* key = arm->keyframes.rotations->AddKey();
        key->frame = 30 * k;
        key->second = steps[k];
    }
    object->animationLength = 60;
    object->CalculateBoundingBox();
    // An entity composes the absolute rotations into the keys before the
    // write, which must store the relative ones.
    QV.CreateEntity(object, "before");
    const std::string path = Path("turning.qvo");
    ASSERT_EQ(QV.SaveQVO(path, object, 0), 1);

    // The arm's second key: its quarter turn as x, y, z, w, then after the
    // reserved block the same turn as axis and angle.
    const Bytes file = Read(path);
    // The search pattern is the header of a rotation chunk holding exactly three keys. Including
    // the length passes over a chunk with another number of keys, such as one for the body, which
    // has no rotation keys.
    Bytes chunk(6, 0);
    const uint16_t id = QVO_ROTATION_KEYS;
    const uint32_t length = 10 + 3 * kRotationKey;
    std::memcpy(chunk.data(), &id, 2);
    std::memcpy(chunk.data() + 2, &length, 4);
    const auto at = std::search(file.begin(), file.end(), chunk.begin(), chunk.end());
    ASSERT_NE(at, file.end());
    // Skips the chunk's ten leading bytes and the first key's record.
    const size_t key = static_cast<size_t>(at - file.begin()) + 10 + kRotationKey;
    ASSERT_LE(key + kRotationKey, file.size());
    float stored[8];
    std::memcpy(stored, file.data() + key + 26, 16);
    std::memcpy(stored + 4, file.data() + key + 106, 16);
    // The quaternion is (0, half, 0, half) with the scalar now last; the axis is (0, 1, 0) and the
    // angle half of pi, in radians.
    const float expected[8] = {0, half, 0, half, 0, 1, 0, 1.5707964f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(stored[i], expected[i], 1e-6f) << i;
    }

    QVObject* loaded = QV.LoadQVO(path, 0);
    ASSERT_NE(loaded, nullptr);
    QVEntity* entity = QV.CreateEntity(loaded, "after");
    ASSERT_NE(entity, nullptr);
    // At the keys and half-way between them.
    const struct {
        float frame, degrees;
    } poses[] = {{0, 0}, {15, 45}, {30, 90}, {45, 135}, {60, 180}};
    // The last poses show whether relative turns were stored. Had the absolute 0, 90 and 180 been
    // written, composing them again on load would give 0, 90 and 270. Frame 45 lies midway between
    // 90 and 180, hence 135.
    for (const auto& p : poses) {
        const D3DXMATRIX world = PosedWorld(entity, 1, p.frame);
        EXPECT_TRUE(TurnedAboutY(world, p.degrees)) << "frame " << p.frame;
        // The arm turns about its own origin, so its place stays at the parent's x of 10 in all
        // poses.
        EXPECT_EQ(D3DXVECTOR3(world._41, world._42, world._43), D3DXVECTOR3(10, 0, 0));
    }
}

} // namespace
} // namespace scenetest
