// Reading hand-made model files: what the reader takes from them, and the
// malformed files it refuses or reads no further.
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/scene/ModelFixture.h"

#include "engine/scene/QVQVOFormat.h"

#include <functional>

namespace scenetest {
namespace {

using Body = std::function<void(ChunkBytes&)>;

// The record of one vertex at (x, 0, 0) with a zero normal.
Bytes VertexRecord(float x) {
    // Only x, the first four bytes, is set; the zero fill supplies y, z and all that follows.
    Bytes b(kVertexRecord, 0);
    std::memcpy(b.data(), &x, 4);
    return b;
}

// The material number is written twice, at bytes 0 and 2, for the two sides of the face. The three
// corner numbers follow from byte 4. Nothing is checked here, so a test can pass numbers that do
// not exist.
Bytes FaceRecord(uint16_t material, uint32_t a, uint32_t b, uint32_t c) {
    Bytes r(kFaceRecord, 0);
    std::memcpy(r.data(), &material, 2);
    std::memcpy(r.data() + 2, &material, 2);
    const uint32_t corners[3] = {a, b, c};
    std::memcpy(r.data() + 4, corners, 12);
    return r;
}

class ModelReaderTest : public ModelTest {
protected:
    // A file holding the body's chunks in its root.
    std::string File(const Body& body) {
        ChunkBytes file;
        file.Open(QVO_ROOT);
        body(file);
        file.Close();
        // The running number keeps the files of one test apart: the first is hand1.qvo, the next
        // hand2.qvo. Without it a later file would overwrite an earlier one.
        return Write("hand" + std::to_string(++made_) + ".qvo", file.Get());
    }
    // One material per name, each with its end chunk.
    static void Materials(ChunkBytes& f, const std::vector<std::string>& names) {
        f.Open(QVO_MATERIALS);
        for (const std::string& name : names) {
            // A material has no chunk around it. Its records lie flat in the list, and the empty
            // end chunk marks where one material stops and the next begins.
            f.TextChunk(QVO_MAT_NAME, name).Open(QVO_MAT_END).Close();
        }
        f.Close();
    }
    // A segment list of one segment "s" whose records follow its name.
    static void Segment(ChunkBytes& f, const Body& records, uint32_t count = 1) {
        // The list starts with the stated number of segments, then a name chunk begins the
        // segment. Records after the name belong to it until another name comes.
        f.Open(QVO_SEGMENTS).Dword(count).TextChunk(QVO_SEGMENT_NAME, "s");
        records(f);
        f.Close();
    }
    static void Triangle(ChunkBytes& f, uint16_t material, uint32_t lastCorner) {
        // The vertices must come before the faces, since the reader checks corners against the
        // vertices it already has. They lie at x 0, 1 and 2, so a last corner of 2 is good and 3
        // is one too far.
        f.Open(QVO_VERTICES).Dword(3);
        for (int v = 0; v < 3; ++v) {
            f.Raw(VertexRecord(static_cast<float>(v)));
        }
        f.Close().Open(QVO_FACES).Dword(1).Raw(FaceRecord(material, 0, 1, lastCorner)).Close();
    }
    // A version-3 buffer of one vertex buffer with three vertices.
    static void Buffer(ChunkBytes& f, uint32_t size, uint16_t lastIndex,
                       const std::vector<uint32_t>& palette) {
        // After the first value come one material buffer, its material number 0 and its one vertex
        // buffer.
        f.Open(QVO_BUFFER3).Dword(0).Dword(1).Dword(0).Dword(1);
        // Three vertices and three indices, then the format 0x2, which is D3DFVF_XYZ: three
        // floats, so a size of 12 fits and 8 is too small.
        f.Dword(3).Dword(3).Dword(0x2).Dword(size);
        // The zeros cover 4 bytes and one whole vertex for each of the three vertices, 48 bytes at
        // size 12. The indices are 0, 1 and the given last one.
        f.Raw(Bytes(3 * 4 + 3 * size, 0)).Word(0).Word(1).Word(lastIndex);
        // The first palette value is the starting register and is not counted: {12, 0, 4} writes
        // the count 2, then 12, 0 and 4. An empty palette writes the count 0 and nothing more.
        f.Dword(static_cast<uint32_t>(palette.size() > 1 ? palette.size() - 1 : 0));
        for (const uint32_t value : palette) {
            f.Dword(value);
        }
        f.Close();
    }

    int made_ = 0;
};

TEST_F(ModelReaderTest, MissingForeignAndEmptyFilesGiveNothingQuietly) {
    EXPECT_EQ(QV.LoadQVO(Path("none.qvo"), 0), nullptr);
    // A lone chunk header with the id 0x0304 and the length 6, which is the size of the header
    // itself. It is well formed but does not begin with the model root.
    EXPECT_EQ(QV.LoadQVO(Write("foreign.qvo", Bytes{0x04, 0x03, 6, 0, 0, 0}), 0), nullptr);
    EXPECT_EQ(QV.LoadQVO(Write("empty.qvo", Bytes{}), 0), nullptr);
    EXPECT_TRUE(LogLines("ERROR").empty());
    // A root without any chunks is still a model, unlike the three files above: the object exists,
    // has no segments and keeps -1 as its animation length.
    QVObject* bare = QV.LoadQVO(File([](ChunkBytes&) {}), 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetNumSegments(), 0);
    EXPECT_EQ(bare->animationLength, -1);
}

TEST_F(ModelReaderTest, MalformedFilesAreRefusedWithOneErrorAndNothingOfTheirOwnKept) {
    struct Case {
        const char* what;
        Body body;
    };
    // Each body breaks one rule and keeps the rest in order. The 300 textures, for instance, come
    // with 300 zero bytes, so the chunk is not too short for its count and it is the count itself
    // that is refused.
    const Case cases[] = {
        {"vertex count past its chunk",
         [](ChunkBytes& f) {
             Segment(f, [](ChunkBytes& s) {
                 // States 1000 vertices but holds the record of one.
                 s.Open(QVO_VERTICES).Dword(1000).Raw(VertexRecord(0)).Close();
             });
         }},
        {"corner past the vertices",
         [](ChunkBytes& f) { Segment(f, [](ChunkBytes& s) { Triangle(s, 0, 3); }); }},
        {"vertices after the faces that use them",
         [](ChunkBytes& f) {
             Segment(f, [](ChunkBytes& s) {
                 Triangle(s, 0, 2);
                 // Faces point into the vertex array of their segment, so a second vertex list
                 // after them would leave corners that refer to the old one.
                 s.Open(QVO_VERTICES).Dword(1).Raw(VertexRecord(0)).Close();
             });
         }},
        {"300 textures",
         [](ChunkBytes& f) { f.Open(QVO_TEXTURES).Word(300).Raw(Bytes(300, 0)).Close(); }},
        {"300 texture flags",
         [](ChunkBytes& f) { f.Open(QVO_TEXTURE_ALPHA).Word(300).Raw(Bytes(300, 0)).Close(); }},
        {"513 materials", [](ChunkBytes& f) { Materials(f, std::vector<std::string>(513, "m")); }},
        {"16 layers",
         [](ChunkBytes& f) {
             Segment(f, [](ChunkBytes& s) { s.Open(QVO_TEXCOORDS).Dword(16).Close(); });
         }},
        {"more segment names than segments",
         [](ChunkBytes& f) {
             // The list states one segment and "s" is already that one; "t" would begin a second
             // with no room made for it.
             Segment(f, [](ChunkBytes& s) { s.TextChunk(QVO_SEGMENT_NAME, "t"); });
         }},
        {"link to no segment",
         [](ChunkBytes& f) {
             Segment(f, [](ChunkBytes& s) {
                 // The only segment is number 0, so a link to number 5 has no target.
                 s.Open(QVO_LINKS).Dword(5).Dword(-1u).Dword(-1u).Close();
             });
         }},
        {"segment record before a name",
         [](ChunkBytes& f) {
             // The count is there, but without a name no segment has begun that could take the
             // flags.
             f.Open(QVO_SEGMENTS).Dword(1).DwordChunk(QVO_SEGMENT_FLAGS, 0).Close();
         }},
        {"vertex size below its format",
         [](ChunkBytes& f) { Segment(f, [](ChunkBytes& s) { Buffer(s, 8, 2, {}); }); }},
        {"vertex count times size past 64 bits",
         [](ChunkBytes& f) {
             Segment(f, [](ChunkBytes& s) {
                 s.Open(QVO_BUFFER3).Dword(0).Dword(1).Dword(0).Dword(1);
                 // Multiplied in 32 bits, 0xFFFF0014 times 0xFFFFFFFF wraps to 65516, so the width
                 // in which the reader works out the size matters. No vertex data follows.
                 s.Dword(0xFFFF0014u).Dword(3).Dword(0x2).Dword(0xFFFFFFFFu).Close();
             });
         }},
        {"index past the vertices",
         [](ChunkBytes& f) { Segment(f, [](ChunkBytes& s) { Buffer(s, 12, 3, {}); }); }},
        {"palette entry past the segments",
         [](ChunkBytes& f) { Segment(f, [](ChunkBytes& s) {
                                 // Two entries from register 12 on, for segments 0 and 4. Segment
                                 // 0 exists and 4 does not.
                                 Buffer(s, 12, 2, {12, 0, 4});
                             }); }},
        {"palette past the registers",
         [](ChunkBytes& f) {
             // Three entries starting at register 250. All of them name segment 0, which exists,
             // so only the register range can be the reason to refuse.
             Segment(f, [](ChunkBytes& s) { Buffer(s, 12, 2, {250, 0, 0, 0}); });
         }},
        {"keys past their chunk",
         [](ChunkBytes& f) {
             // Two keys are counted and the chunk ends right after the count.
             Segment(f, [](ChunkBytes& s) { s.Open(QVO_ROTATION_KEYS).Dword(2).Close(); });
         }},
        {"shader text past its chunk",
         [](ChunkBytes& f) {
             // One shader named "ps" whose text is said to be 99 long, while the chunk ends at
             // that number.
             f.Open(QVO_PIXEL_SHADERS4).Word(1).Text("ps").Dword(0).Dword(0).Dword(99).Close();
         }},
    };
    for (const Case& c : cases) {
        const std::string path = File([&](ChunkBytes& f) {
            // A good material and a good camera stand before the bad chunk, so that the reader has
            // already made something when it gives up. The counts below show that these are
            // removed again with the object.
            Materials(f, {"mine"});
            f.Open(QVO_CAMERA).Raw(Bytes(kCameraRecord, 0)).Close();
            c.body(f);
        });
        const int32_t objects = Count(QV_RESOURCE_OBJECT);
        const int32_t materials = Count(QV_RESOURCE_MATERIAL);
        const int32_t cameras = Count(QV_RESOURCE_CAMERA);
        // Cleared for each case, so that the one error counted below comes from this load and not
        // from the case before.
        QV.log.Clear();
        EXPECT_EQ(QV.LoadQVO(path, 0), nullptr) << c.what;
        EXPECT_EQ(LogLines("ERROR").size(), 1u) << c.what;
        EXPECT_EQ(Count(QV_RESOURCE_OBJECT), objects) << c.what;
        EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), materials) << c.what;
        EXPECT_EQ(Count(QV_RESOURCE_CAMERA), cameras) << c.what;
    }
}

TEST_F(ModelReaderTest, ShortAndOverlongChunksEndTheirWalk) {
    struct Case {
        const char* what;
        Body bad;
    };
    // A chunk starts with a 2-byte id and a 4-byte length, and the length includes these 6 bytes.
    // A length of 5 is therefore less than the header, and 400 reaches beyond the end of this
    // small file.
    const Case cases[] = {
        {"length 5", [](ChunkBytes& f) { f.Word(0x0100).Dword(5); }},
        {"past the root", [](ChunkBytes& f) { f.Word(0x0100).Dword(400); }},
    };
    for (const Case& c : cases) {
        QVObject* object = QV.LoadQVO(File([&](ChunkBytes& f) {
                                          // The names show where the walk stopped: had the reader
                                          // gone on after the bad chunk, the object would be
                                          // called "second". Unlike the files refused above, this
                                          // one still gives an object.
                                          f.TextChunk(QVO_OBJECT_NAME, "first");
                                          c.bad(f);
                                          f.TextChunk(QVO_OBJECT_NAME, "second");
                                      }),
                                      0);
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(object->name, "first") << c.what;
    }
    // Inside the segment list the same: the segment keeps what came before.
    QVObject* object =
        QV.LoadQVO(File([](ChunkBytes& f) {
                       Segment(f, [](ChunkBytes& s) {
                           // A whole flags chunk, then a header for another with the length 2. The
                           // flags already read must survive.
                           s.DwordChunk(QVO_SEGMENT_FLAGS, 0x20).Word(QVO_SEGMENT_FLAGS).Dword(2);
                       });
                   }),
                   0);
    ASSERT_NE(object, nullptr);
    // Only the one bit is compared, so other flags set during loading do not matter.
    EXPECT_EQ(object->GetSegment(0)->flags & 0x20, 0x20u);
}

TEST_F(ModelReaderTest, AZeroLengthChunkIsAFormatErrorOnlyAtTheTop) {
    // Made before the first load, so that the error raised by it is collected here and can be
    // compared by its text.
    FatalErrors fatal;
    const std::string path = File([](ChunkBytes& f) {
        Materials(f, {"mine"});
        f.Open(QVO_CAMERA).Raw(Bytes(kCameraRecord, 0)).Close();
        // A walk that steps forward by the chunk length would stay on this chunk forever, so the
        // zero must be caught. At the top the whole file is given up, and the material and the
        // camera before it are removed.
        f.Word(QVO_OBJECT_NAME).Dword(0);
    });
    const int32_t objects = Count(QV_RESOURCE_OBJECT);
    const int32_t materials = Count(QV_RESOURCE_MATERIAL);
    const int32_t cameras = Count(QV_RESOURCE_CAMERA);
    QV.log.Clear();
    EXPECT_EQ(QV.LoadQVO(path, 0), nullptr);
    EXPECT_EQ(fatal.errors(), std::vector<std::string>{"Error in file format|LoadQVO"});
    const std::vector<std::string> errors = LogLines("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    // The log line has to name the file, which the fatal error text does not.
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_EQ(Count(QV_RESOURCE_OBJECT), objects);
    EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), materials);
    EXPECT_EQ(Count(QV_RESOURCE_CAMERA), cameras);

    // Inside the segment list it only ends that list.
    QVObject* object =
        QV.LoadQVO(File([](ChunkBytes& f) {
                       Segment(f, [](ChunkBytes& s) { s.Word(QVO_SEGMENT_FLAGS).Dword(0); });
                       // Follows the segment list in the root. That the object gets this name
                       // proves that the root walk went on from the end of the list.
                       f.TextChunk(QVO_OBJECT_NAME, "after");
                   }),
                   0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "after");
    // Still the one error from the first half of the test; the second load added none.
    EXPECT_EQ(fatal.errors().size(), 1u);
}

TEST_F(ModelReaderTest, StringsEndWithTheirChunk) {
    QVObject* object = QV.LoadQVO(File([](ChunkBytes& f) {
                                      // Three letters without a terminator. A reader looking for
                                      // the zero would run on into the next chunk, whose value is
                                      // four times 0x41, the letter A.
                                      f.Open(QVO_OBJECT_NAME).Raw({'a', 'b', 'c'}).Close();
                                      f.DwordChunk(QVO_OBJECT_FLAGS, 0x41414141);
                                  }),
                                  0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "abc");
}

TEST_F(ModelReaderTest, MaterialNumbersTexturesAndEffects) {
    // Made before the load, so that the reader finds it by the bare name "wood.png" and no picture
    // file is needed.
    QVTexture* wood = Texture("wood.png");
    const std::string path = File([](ChunkBytes& f) {
        // One path has a backslash and a folder, the other a drive and a slash. Materials refer to
        // these names by position: "a" uses number 0 and "b" number 1.
        f.Open(QVO_TEXTURES).Word(2).Text("art\\wood.png").Text("c:/gone.png").Close();
        f.Open(QVO_MATERIALS);
        f.TextChunk(QVO_MAT_NAME, "a").DwordChunk(QVO_MAT_TEXTURE0, 0);
        f.TextChunk(QVO_MAT_EFFECT, "../outside.fx").Open(QVO_MAT_END).Close();
        f.TextChunk(QVO_MAT_NAME, "b").DwordChunk(QVO_MAT_TEXTURE0, 1).Open(QVO_MAT_END).Close();
        f.Close();
        Segment(f, [](ChunkBytes& s) {
            s.Open(QVO_VERTICES).Dword(3);
            for (int v = 0; v < 3; ++v) {
                s.Raw(VertexRecord(static_cast<float>(v)));
            }
            s.Close()
                .Open(QVO_FACES)
                .Dword(2)
                .Raw(FaceRecord(0, 0, 1, 2))
                .Raw(FaceRecord(600, 2, 1, 0));
            s.Close();
            // One material buffer with the material number 7 and no vertex buffers. Only numbers 0
            // and 1 exist, so it takes number 1, "b". A face with a number past the list, such as
            // 600 above, gets no material instead.
            s.Open(QVO_BUFFER3).Dword(0).Dword(1).Dword(7).Dword(0).Close();
        });
    });
    QVObject* object = QV.LoadQVO(path, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    ASSERT_NE(s->faces[0].frontMaterial, nullptr);
    EXPECT_EQ(s->faces[0].frontMaterial->textures[0], wood) << "the folder is dropped";
    EXPECT_EQ(s->faces[0].frontMaterial->effect, nullptr) << "a name outside the data folders";
    EXPECT_EQ(s->faces[1].frontMaterial, nullptr) << "material number 600";
    EXPECT_EQ(object->segmentBuffers[0].materialBuffers[0].material->name, "b")
        << "a buffer's material past the list is the last one";
    EXPECT_TRUE(s->flags & QV_SEGMENT_CONVERTED) << "kept buffers are drawn";

    // Flag 1 skips the materials, flag 4 the textures.
    QVObject* plain = QV.LoadQVO(path, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetSegment(0)->faces[0].frontMaterial, nullptr);
    QVObject* bare = QV.LoadQVO(path, 4);
    ASSERT_NE(bare, nullptr);
    // The material itself is still made with flag 4; only its texture is left out. With flag 1 the
    // face has no material at all.
    EXPECT_EQ(bare->GetSegment(0)->faces[0].frontMaterial->textures[0], nullptr);
    // A second load shares the texture and makes new materials.
    QVObject* again = QV.LoadQVO(path, 0);
    EXPECT_EQ(again->GetSegment(0)->faces[0].frontMaterial->textures[0], wood);
    // The first object is still loaded here, so its material is alive and the two addresses can be
    // compared.
    EXPECT_NE(again->GetSegment(0)->faces[0].frontMaterial, s->faces[0].frontMaterial);
}

} // namespace
} // namespace scenetest

namespace scenetest {
namespace {

TEST_F(ModelTest, TheDemoModelsLoadWithTheirTexturesAndBuffers) {
    // Has to come before the loads, because the textures of the models are made in the formats
    // found here.
    EnumerateTextureFormats();
    // The models come from the build folder but their pictures from the content folder, so the
    // texture path must point there during the loads.
    QV.texturePath = VUX_CONTENT_DIR "/Models/";
    for (const char* name : {"Crate", "Marker", "SkyDome", "Clouds"}) {
        QVObject* model =
            QV.LoadQVO(std::string(VUX_CONTENT_BUILD_DIR "/Models/") + name + ".qvo", 0);
        ASSERT_NE(model, nullptr) << name;
        ASSERT_NE(model->segmentBuffers, nullptr) << name;
        // Each demo model is expected to have its own name on the material of its first buffer,
        // which ties the buffer to the right file.
        const QVMaterial* material = model->segmentBuffers[0].materialBuffers[0].material;
        EXPECT_EQ(material->name, name);
        ASSERT_NE(material->textures[0], nullptr) << name;
        EXPECT_EQ(material->textures[0]->width, 8) << name;
    }
    QV.texturePath = nullptr;
}

} // namespace
} // namespace scenetest
