// Reading 3D Studio files made chunk by chunk: what the object holds (its
// meshes smoothed by their groups, its lights, nodes and cameras), and the
// malformed files that are refused without leaving anything registered.
#include "tests/engine/scene/ForeignFixture.h"

#include "engine/render/Rendering/QV_Texture.h"

#include <cmath>
#include <functional>

namespace scenetest {
namespace {

using Body = std::function<void(Chunks3DS&)>;

constexpr float kPi = 3.14159265f;

// The builders nest the way the chunks do: File opens the outer 0x4D4D chunk, MeshData and
// Keyframer fill it, Mesh goes inside the first and Node inside the second, and Track goes inside
// a node. Each helper closes exactly the chunks it opened, so on return the caller's own chunk is
// again the innermost one and writing can go on there.
class Foreign3DSTest : public ForeignTest {
protected:
    // Returns what Write gives for the finished bytes, which the tests hand straight to Load3DS.
    // The body is called without a check, as in MeshData and Keyframer, so it must not be empty;
    // the bodies of Mesh and Node may be left out.
    std::string File(const Body& body) {
        Chunks3DS f;
        f.Open(0x4D4D);
        body(f);
        f.Close();
        return Write("model" + std::to_string(++made_) + ".3ds", f.Get());
    }
    // A mesh named `name` of one triangle over (1, 2, 3), (0, 0, 0), (4, 0, 0)
    // (file axes), with the extra chunks inside the mesh.
    static void Mesh(Chunks3DS& f, const std::string& name, const Body& extra = {}) {
        f.Open(0x4000).Text(name).Open(0x4100);
        f.Open(0x4110).Word(3).Floats({1, 2, 3, 0, 0, 0, 4, 0, 0}).Close();
        // One face with corners 0, 1, 2 and flags 7. The three low bits are what must come out as
        // the three edge flags of the loaded face.
        f.Open(0x4120).Word(1).Word(0).Word(1).Word(2).Word(7).Close();
        // Runs while 0x4100 is still open, after vertices and faces, so a caller can add a further
        // mesh chunk such as the 0x4160 matrix.
        if (extra) {
            extra(f);
        }
        f.Close().Close();
    }
    static void MeshData(Chunks3DS& f, const Body& body) {
        f.Open(0x3D3D);
        body(f);
        f.Close();
    }
    static void Keyframer(Chunks3DS& f, const Body& body) {
        // The 0xB00A header has to stand before the nodes: a keyframer without it is one of the
        // refused cases below, which therefore opens 0xB000 by hand.
        f.Open(0xB000).Open(0xB00A).Word(5).Text("").Dword(100).Close();
        body(f);
        f.Close();
    }
    // An object node: number, header (name, parent), then the body's tracks.
    static void Node(Chunks3DS& f, int16_t number, const std::string& name, uint16_t parent,
                     const Body& body = {}) {
        // Nodes refer to one another by this number, not by their place in the file: a parent of 5
        // means the node written with number 5, and 0xFFFF means no parent. The cast keeps the
        // bits, so -1 would be stored as 0xFFFF.
        f.Open(0xB002).Open(0xB030).Word(static_cast<uint16_t>(number)).Close();
        f.Open(0xB010).Text(name).Word(0).Word(0).Word(parent).Close();
        if (body) {
            body(f);
        }
        f.Close();
    }
    // A track of one key at `frame` without spline values.
    static void Track(Chunks3DS& f, uint16_t id, int32_t frame, std::initializer_list<float> v) {
        // The last dword before the frame is the number of keys, here 1. The word after the frame
        // is the key's flags; zero announces no spline values, so the key's floats follow at once.
        // Their number depends on the track: three for a position or scale, four for a rotation,
        // one for a roll.
        f.Open(id).Word(0).Dword(0).Dword(0).Dword(1).Dword(static_cast<uint32_t>(frame)).Word(0);
        f.Floats(v).Close();
    }

    // Gives the files of one test different names, model1.3ds, model2.3ds and so on. The test
    // framework builds a new fixture for each test, so counting starts again there.
    int made_ = 0;
};

TEST_F(Foreign3DSTest, OneMeshWithoutKeyframerGivesTwoSegmentsTurnedIntoEngineSpace) {
    QVObject* object = QV.Load3DS(
        File([](Chunks3DS& f) { MeshData(f, [](Chunks3DS& m) { Mesh(m, "Box"); }); }), 2.0f, 0);
    ASSERT_NE(object, nullptr);
    // One mesh still gives two segments: the mesh comes first and an empty segment without
    // vertices follows it.
    ASSERT_EQ(object->GetNumSegments(), 2);
    // Without a keyframer the length is -1, which keeps "no animation" apart from an animation
    // that ends at frame 0.
    EXPECT_EQ(object->animationLength, -1);
    const QVSegment* mesh = object->GetSegment(0);
    EXPECT_EQ(mesh->name, "Box");
    EXPECT_EQ(object->GetSegment(1)->vertexCount, 0);
    ASSERT_EQ(mesh->vertexCount, 3);
    // File vertex (1, 2, 3) is doubled by the scale to (2, 4, 6), then y and z change places: (2,
    // 6, 4).
    EXPECT_EQ(Position(mesh->vertices[0]), (std::vector<float>{2, 6, 4}));
    // Swapping two axes mirrors the mesh, so the corner order is reversed from 0, 1, 2 to 2, 1, 0
    // to keep the face looking the same way.
    EXPECT_EQ(Corners(mesh->faces[0]), (std::vector<int32_t>{2, 1, 0}));
    // Corners are pointers into the segment's own vertex array, so they hold just as long as that
    // array stays where it is.
    EXPECT_EQ(mesh->faces[0].corners[0], &mesh->vertices[2]);
    EXPECT_TRUE(mesh->faces[0].flags & QV_FACE_MADE);
    EXPECT_EQ(mesh->faces[0].flags & (QV_FACE_EDGE_01 | QV_FACE_EDGE_12 | QV_FACE_EDGE_20),
              QV_FACE_EDGE_01 | QV_FACE_EDGE_12 | QV_FACE_EDGE_20);
}

TEST_F(Foreign3DSTest, ALightBecomesASegmentHoldingIt) {
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) {
                                          Mesh(m, "Box");
                                          // A light sits in the same kind of named 0x4000 object
                                          // as a mesh; the chunk inside, 0x4600 instead of 0x4100,
                                          // tells them apart.
                                          m.Open(0x4000).Text("Lamp").Open(0x4600);
                                          m.Floats({1, 2, 3});
                                          m.Open(0x0010).Floats({1, 0.5f, 0}).Close();
                                          m.Open(0x4610).Floats({0, 0, 0, 30, 60}).Close();
                                          // This chunk has no content. Its mere presence switches
                                          // the light off.
                                          m.Open(0x4620).Close();
                                          m.Close().Close();
                                      });
                                  }),
                                  2.0f, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* lamp = object->FindSegment("Lamp");
    ASSERT_NE(lamp, nullptr);
    // The lamp takes the place after the mesh, which is segment 0.
    EXPECT_EQ(lamp->index, 1);
    EXPECT_EQ(lamp->vertexCount, 0);
    ASSERT_EQ(lamp->lights.GetCount(), 1);
    const QVLight* light = lamp->lights.GetLight(0);
    EXPECT_EQ(light->type, QV_LIGHT_SPOT);
    EXPECT_EQ(light->position, D3DXVECTOR3(2, 6, 4)) << "engine axes, scaled";
    EXPECT_EQ(light->color[1], 0.5f);
    // The file gives the cone in degrees and the light keeps radians: 30 becomes pi/6 and 60
    // becomes pi/3, without halving.
    EXPECT_NEAR(light->coneInner, kPi / 6.0f, 1e-5f);
    EXPECT_NEAR(light->coneOuter, kPi / 3.0f, 1e-5f);
    EXPECT_EQ(light->active, 0) << "switched off";
    EXPECT_EQ(object->GetSegment(0)->lights.GetCount(), 0) << "the mesh holds none";
}

// Two triangles folded along the file's x axis: the floor (0, 0, 0),
// (1, 0, 0), (0, 1, 0) and the wall (0, 0, 0), (0, 0, 1), (1, 0, 0).
TEST_F(Foreign3DSTest, FacesShareVerticesOnlyWithinTheirSmoothingGroups) {
    // The floor is in group 0x1 throughout; the case sets the wall's mask and the vertex count
    // expected after loading.
    struct Case {
        uint32_t wallGroups;
        int32_t vertices;
    };
    // Two faces smooth together when their masks have a bit in common. 0x3 & 0x1 is not zero, so
    // the two vertices on the fold are shared and 4 remain. 0x2 & 0x1 is zero, and a mask of 0
    // matches nothing, so both faces get their own three vertices, 6 in total.
    for (const Case c : {Case{0x3, 4}, Case{0x2, 6}, Case{0, 6}}) {
        const uint32_t groups = c.wallGroups;
        QVObject* object = QV.Load3DS(
            File([groups](Chunks3DS& f) {
                MeshData(f, [groups](Chunks3DS& m) {
                    m.Open(0x4000).Text("Fold").Open(0x4100);
                    m.Open(0x4110).Word(4).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}).Close();
                    m.Open(0x4120).Word(2).Word(0).Word(1).Word(2).Word(0);
                    m.Word(0).Word(3).Word(1).Word(0);
                    // Holds one mask per face in face order, floor then wall, and lies inside the
                    // face chunk, which is why 0x4120 is still open here.
                    m.Open(0x4150).Dword(0x1).Dword(groups).Close();
                    m.Close().Close().Close();
                });
            }),
            1.0f, 0);
        ASSERT_NE(object, nullptr) << groups;
        const QVSegment* s = object->GetSegment(0);
        EXPECT_EQ(s->vertexCount, c.vertices) << groups;
        // The corner both faces hold at the origin.
        const QV_VERTEX* floorCorner = s->faces[0].corners[2];
        // Both faces name file vertex 0 as their first corner, and reversing the order moves it to
        // corner 2: (0, 1, 2) becomes (2, 1, 0) and (0, 3, 1) becomes (1, 3, 0).
        const QV_VERTEX* wallCorner = s->faces[1].corners[2];
        EXPECT_EQ(Position(*floorCorner), Position(*wallCorner)) << groups;
        // Compares addresses: the positions agree in every case, but the vertex itself is the same
        // one just when the groups meet.
        EXPECT_EQ(floorCorner == wallCorner, c.vertices == 4) << groups;
        // The floor's normal lies along the engine's y and the wall's along its z. A shared vertex
        // takes the normalised sum of the two, so its y part is 1/sqrt(2), about 0.707; an
        // unshared one keeps the floor's full 1. The sign is left out of the comparison.
        const float lean = c.vertices == 4 ? std::sqrt(0.5f) : 1.0f;
        EXPECT_NEAR(std::fabs(floorCorner->ny), lean, 1e-4f) << groups;
    }
}

TEST_F(Foreign3DSTest, AMirroringMeshMatrixNegatesXAfterTheInverse) {
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) {
                                          Mesh(m, "Box", [](Chunks3DS& x) {
                                              x.Open(0x4160);
                                              // Three axis triples, then the origin. The
                                              // determinant is -1, which marks the mesh as
                                              // mirrored. The matrix maps x to 10 - x and is its
                                              // own inverse, so x = 1 becomes 9 and the negation
                                              // makes it -9; y and z then change places as usual.
                                              x.Floats({-1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0});
                                              x.Close();
                                          });
                                      });
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    // (1, 2, 3) through the inverse of the mirror at x = 10 gives (9, 2, 3).
    EXPECT_EQ(Position(object->GetSegment(0)->vertices[0]), (std::vector<float>{-9, 3, 2}));
}

TEST_F(Foreign3DSTest, NamesAreCleanedAndDummiesBecomeOneVertexSegments) {
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) { Mesh(m, "1 a"); });
                                      Keyframer(f, [](Chunks3DS& k) {
                                          // No mesh has this name, so the node must produce a
                                          // segment of its own. Cleaning drops the quotes and
                                          // turns each dollar sign into an underscore.
                                          Node(k, 5, "\"$$$DUMMY\"", 0xFFFF);
                                          // The node carries the mesh's name as the file spells it
                                          // and must still find the segment that was renamed to
                                          // N1_a. Its parent 5 is the number of the dummy above.
                                          Node(k, 6, "1 a", 5);
                                      });
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    // The space becomes an underscore, and a name starting with a digit gets an N in front.
    EXPECT_EQ(object->GetSegment(0)->name, "N1_a");
    const QVSegment* dummy = object->FindSegment("___DUMMY");
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->vertexCount, 1);
    EXPECT_EQ(dummy->faceCount, 0);
    EXPECT_EQ(object->GetSegment(0)->parent, dummy);
    EXPECT_TRUE(object->GetSegment(0)->flags & QV_SEGMENT_CHILD);
}

TEST_F(Foreign3DSTest, TracksTurnIntoEngineAxes) {
    const float a = 0.5f;
    QVObject* object = QV.Load3DS(File([&](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) { Mesh(m, "Box"); });
                                      Keyframer(f, [&](Chunks3DS& k) {
                                          Node(k, 0, "Box", 0xFFFF, [&](Chunks3DS& n) {
                                              Track(n, 0xB020, 4, {1, 2, 3});
                                              // A rotation key is the angle in radians followed by
                                              // the axis, here the file's z.
                                              Track(n, 0xB021, 8, {a, 0, 0, 1});
                                              Track(n, 0xB022, 9, {1, 2, 3});
                                          });
                                      });
                                  }),
                                  2.0f, 0);
    ASSERT_NE(object, nullptr);
    // The length is the last key's frame, 9 from the scale track, and not the 100 written in the
    // keyframer header.
    EXPECT_EQ(object->animationLength, 9);
    const QVKeyframeSet& keys = object->GetSegment(0)->keyframes;
    ASSERT_EQ(keys.positions->GetNumKeys(), 1);
    const auto* p = static_cast<QVPositionKeyframe*>(keys.positions->GetKeyframe(0));
    EXPECT_EQ(p->position, D3DXVECTOR3(2, 6, 4));
    // Angle a about the file's z is -a about the engine's y.
    const auto* r = static_cast<QVRotationKeyframe*>(keys.rotations->GetKeyframe(0));
    // The quaternion holds the half angle: for a = 0.5, w is cos(-0.25), about 0.969, and y is
    // sin(-0.25), about -0.247. The angle changes sign because exchanging y and z mirrors the
    // axes.
    EXPECT_FLOAT_EQ(r->second.w, std::cos(-a / 2));
    EXPECT_FLOAT_EQ(r->second.y, std::sin(-a / 2));
    EXPECT_FLOAT_EQ(r->second.z, 0.0f);
    const auto* s = static_cast<QVScaleKeyframe*>(keys.scales->GetKeyframe(0));
    // Scale values swap y and z like a position but are not multiplied by the load scale of 2,
    // since they are factors and not lengths.
    EXPECT_EQ(s->scale, D3DXVECTOR3(1, 3, 2));
}

TEST_F(Foreign3DSTest, RotationKeysTurnAPosedEntityAsTheySay) {
    // Quarter turns about the file's z at frames 30 and 60, each relative to
    // the key before: -90 and -180 degrees about the engine's y.
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) { Mesh(m, "Box"); });
                                      Keyframer(f, [](Chunks3DS& k) {
                                          Node(k, 0, "Box", 0xFFFF, [](Chunks3DS& n) {
                                              // The track is written by hand because Track makes a
                                              // single key and this one needs three.
                                              n.Open(0xB021).Word(0).Dword(0).Dword(0).Dword(3);
                                              for (uint32_t key = 0; key < 3; ++key) {
                                                  n.Dword(30 * key).Word(0);
                                                  // Key 0 holds no turn; the next two hold 90 degrees
                                                  // each, so the loader must add them up to reach 180
                                                  // at frame 60.
                                                  n.Floats({key == 0 ? 0 : kPi / 2, 0, 0, 1});
                                              }
                                              n.Close();
                                          });
                                      });
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    QVEntity* entity = QV.CreateEntity(object, "box");
    ASSERT_NE(entity, nullptr);
    // Frames 15 and 45 lie halfway between keys and check the direction of the turn as well: from
    // -90 to -180 the short way passes -135, while the long way would be at 45 there.
    const struct {
        float frame, degrees;
    } poses[] = {{0, 0}, {15, -45}, {30, -90}, {45, -135}, {60, -180}};
    for (const auto& p : poses) {
        EXPECT_TRUE(TurnedAboutY(PosedWorld(entity, 0, p.frame), p.degrees)) << "frame " << p.frame;
    }
}

TEST_F(Foreign3DSTest, ACameraKeepsItsStaticAxesWhileItsKeysTurn) {
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) {
                                          Mesh(m, "Box");
                                          m.Open(0x4000).Text("Cam").Open(0x4700);
                                          m.Floats({1, 2, 3, 4, 5, 6, 0, 35}).Close().Close();
                                      });
                                      Keyframer(f, [](Chunks3DS& k) {
                                          // These nodes are opened directly and not through Node,
                                          // so they have neither a number nor a name header, just
                                          // tracks. 0xB003 moves the camera and 0xB004 its target.
                                          k.Open(0xB003);
                                          Track(k, 0xB020, 0, {1, 2, 3});
                                          Track(k, 0xB023, 0, {90});
                                          k.Close().Open(0xB004);
                                          Track(k, 0xB020, 0, {4, 5, 6});
                                          k.Close();
                                      });
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    // The camera is looked up among the registered resources, not in the object.
    auto* camera = static_cast<QVCamera*>(QV.FindResource("Cam", QV_RESOURCE_CAMERA));
    ASSERT_NE(camera, nullptr);
    // The static position and target stay in file axes, (1, 2, 3) and (4, 5, 6). The key for the
    // same place has y and z exchanged, (1, 3, 2), so the two must not be compared or mixed
    // directly.
    EXPECT_EQ(*camera->GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(*camera->GetTarget(), D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(camera->mode, QV_CAMERA_TARGET);
    // Three tracks from two nodes, all with their key at frame 0, are merged into one camera key
    // with position, target and roll.
    ASSERT_EQ(camera->keyframes.GetNumKeys(), 1);
    const auto* key = static_cast<QVCameraKeyframe*>(camera->keyframes.GetKeyframe(0));
    EXPECT_EQ(key->position, D3DXVECTOR3(1, 3, 2));
    EXPECT_EQ(key->target, D3DXVECTOR3(4, 6, 5));
    // The roll of 90 degrees is stored in radians.
    EXPECT_FLOAT_EQ(key->firstValue, kPi / 2);
}

TEST_F(Foreign3DSTest, OptionsOneAndFourKeepMaterialsAndMapsOut) {
    // The files below ask for "wood.tga", and the load with option 0 must resolve that to this
    // texture registered as "WOOD.".
    QVTexture* wood = Texture("WOOD.");
    wood->scaleU = wood->scaleV = 1.0f / 255.0f;
    // Registered before any load, so that a file read with option 1 has a material of that name to
    // find.
    QVMaterial* existing = Material("Old", 5);
    // A mesh whose face takes the named material through its group.
    auto withGroup = [&](const std::string& material) {
        return File([&](Chunks3DS& f) {
            MeshData(f, [&](Chunks3DS& m) {
                // Both materials are defined in every file, whichever one the face uses, so the
                // change in the material count shows whether the definitions were taken in.
                for (const char* name : {"Old", "New"}) {
                    m.Open(0xAFFF).Open(0xA000).Text(name).Close();
                    m.Open(0xA200).Open(0xA300).Text("wood.tga").Close().Close().Close();
                }
                m.Open(0x4000).Text("Box").Open(0x4100);
                m.Open(0x4110).Word(3).Floats({1, 2, 3, 0, 0, 0, 4, 0, 0}).Close();
                // One coordinate pair per vertex, in vertex order.
                m.Open(0x4140).Word(3).Floats({0.25f, 0.25f, 0, 0, 1, 1}).Close();
                m.Open(0x4120).Word(1).Word(0).Word(1).Word(2).Word(0);
                // The material's name, then a list of one face, number 0. The chunk belongs inside
                // the face chunk, so 0x4120 is closed after it.
                m.Open(0x4130).Text(material).Word(1).Word(0).Close().Close();
                m.Close().Close();
            });
        });
    };
    const int32_t before = Count(QV_RESOURCE_MATERIAL);
    QVObject* one = QV.Load3DS(withGroup("Old"), 1.0f, 1);
    ASSERT_NE(one, nullptr);
    // Option 1 ignores the file's definitions: the count stays the same and the face gets the
    // registered "Old" by name.
    EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), before);
    EXPECT_EQ(one->GetSegment(0)->faces[0].frontMaterial, existing);

    const int32_t materials = Count(QV_RESOURCE_MATERIAL);
    QVObject* plain = QV.Load3DS(withGroup("New"), 1.0f, 0);
    ASSERT_NE(plain, nullptr);
    // With option 0 both definitions are created, "Old" too, although a material of that name is
    // already registered.
    EXPECT_EQ(Count(QV_RESOURCE_MATERIAL), materials + 2);
    const QV_FACE& face = plain->GetSegment(0)->faces[0];
    ASSERT_NE(face.frontMaterial, nullptr);
    EXPECT_EQ(face.frontMaterial->textures[0], wood);
    EXPECT_EQ(face.frontMaterial->renderMethod, 5);
    // Corner 2 after the flip is file vertex 0 at (0.25, 0.25): v becomes 0.75.
    EXPECT_FLOAT_EQ(face.u[2], 0.25f);
    EXPECT_FLOAT_EQ(face.v[2], 0.75f);

    QVObject* four = QV.Load3DS(withGroup("New"), 1.0f, 4);
    ASSERT_NE(four, nullptr);
    const QV_FACE& bare = four->GetSegment(0)->faces[0];
    ASSERT_NE(bare.frontMaterial, nullptr);
    // Option 4 still creates the material but leaves out its map, and the face's coordinates stay
    // at 0 although the file has them.
    EXPECT_EQ(bare.frontMaterial->textures[0], nullptr);
    EXPECT_EQ(bare.u[2], 0.0f);
    EXPECT_EQ(bare.v[2], 0.0f);
}

// Each case is a file that must be refused: null, one ERROR line, and none of
// its objects, cameras, materials or textures left registered.
TEST_F(Foreign3DSTest, HostileFilesAreRefusedWithoutLeavingAnything) {
    // Writes a bare six-byte header, a word and a dword, whose length is whatever the case wants.
    // Zero is less than the header itself and would keep a reader on the same spot; 1000 runs past
    // the end of the file.
    const auto bad = [](uint16_t id, uint32_t length) {
        return [=](Chunks3DS& f) { f.Word(id).Dword(length); };
    };
    // The text names the case in a failure message. Apart from the first three, the cases build
    // properly nested chunks and spoil one thing in their content.
    const std::vector<std::pair<const char*, Body>> cases = {
        {"truncated header", [](Chunks3DS& f) { f.Word(0x3D3D).Word(1); }},
        {"zero length", bad(0x3D3D, 0)},
        {"oversized length", bad(0x3D3D, 1000)},
        {"vertex count past its chunk",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 // 500 vertices would need 6000 bytes, but the chunk holds the 12 of one vertex.
                 m.Open(0x4000).Text("B").Open(0x4100).Open(0x4110).Word(500).Floats({1, 2, 3});
                 m.Close().Close().Close();
             });
         }},
        {"face corner outside the vertices",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 m.Open(0x4000).Text("B").Open(0x4100).Open(0x4110).Word(1).Floats({1, 2, 3});
                 // With a single vertex the sole valid corner is 0; the third corner here is 1.
                 m.Close().Open(0x4120).Word(1).Word(0).Word(0).Word(1).Word(0).Close();
                 m.Close().Close();
             });
         }},
        {"group face outside the faces",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 // Defines the material the group names, so the fault is the face number alone,
                 // and gives the loader something it must take back on refusal.
                 m.Open(0xAFFF).Open(0xA000).Text("M").Close().Close();
                 m.Open(0x4000).Text("B").Open(0x4100).Open(0x4110).Word(1).Floats({1, 2, 3});
                 m.Close().Open(0x4120).Word(1).Word(0).Word(0).Word(0).Word(0);
                 // The mesh has one face, number 0, and the group lists face 5.
                 m.Open(0x4130).Text("M").Word(1).Word(5).Close().Close().Close().Close();
             });
         }},
        {"smoothing groups short of the faces",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 m.Open(0x4000).Text("B").Open(0x4100).Open(0x4110).Word(1).Floats({1, 2, 3});
                 m.Close().Open(0x4120).Word(2).Word(0).Word(0).Word(0).Word(0);
                 m.Word(0).Word(0).Word(0).Word(0);
                 // Two faces need two masks, 8 bytes, and there are 4.
                 m.Open(0x4150).Dword(1).Close().Close().Close().Close();
             });
         }},
        {"light cut short",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 m.Open(0x4000).Text("L").Open(0x4600).Floats({1, 2}).Close().Close();
             });
         }},
        {"unterminated name",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 m.Open(0x4000);
                 // Raw bytes without a closing zero, so the name runs to the end of its chunk and
                 // beyond any sensible length.
                 const std::string text(300, 'a');
                 m.Raw(text.data(), text.size()).Close();
             });
         }},
        {"keyframer without its header",
         [](Chunks3DS& f) {
             // A good mesh comes first, so the refusal happens after there is already something to
             // discard.
             MeshData(f, [](Chunks3DS& m) { Mesh(m, "Box"); });
             f.Open(0xB000);
             Node(f, 0, "Box", 0xFFFF);
             f.Close();
         }},
        {"track keys past their chunk",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) { Mesh(m, "Box"); });
             Keyframer(f, [](Chunks3DS& k) {
                 Node(k, 0, "Box", 0xFFFF, [](Chunks3DS& n) {
                     // The count claims 0x10000000 keys with no bytes behind it. At 18 bytes for a
                     // plain position key that is 0x120000000 bytes, which a 32-bit product would
                     // cut to 0x20000000, so the check must not rely on such a product.
                     n.Open(0xB020).Word(0).Dword(0).Dword(0).Dword(0x10000000).Close();
                 });
             });
         }},
        {"camera short of its values",
         [](Chunks3DS& f) {
             MeshData(f, [](Chunks3DS& m) {
                 // Two floats do not even fill the position; the camera that loads in the test
                 // above has eight.
                 m.Open(0x4000).Text("C").Open(0x4700).Floats({1, 2}).Close().Close();
             });
         }},
    };
    // Something unrelated is registered beforehand, so a refusal that removed too much would show
    // up as well as one that left something behind.
    Texture("keep");
    for (const auto& [what, body] : cases) {
        // The log is emptied for each case, so the single ERROR line counted below belongs to this
        // file.
        QV.log.Clear();
        const auto before = Registered();
        EXPECT_EQ(QV.Load3DS(File(body), 1.0f, 0), nullptr) << what;
        EXPECT_EQ(Registered(), before) << what;
        EXPECT_EQ(LogLines("ERROR").size(), 1u) << what;
    }
}

TEST_F(Foreign3DSTest, SelfParentingAndRepeatedNodesAreNotLinkedTwice) {
    QVObject* object = QV.Load3DS(File([](Chunks3DS& f) {
                                      MeshData(f, [](Chunks3DS& m) {
                                          Mesh(m, "A");
                                          Mesh(m, "B");
                                      });
                                      Keyframer(f, [](Chunks3DS& k) {
                                          // Node 3 names itself as parent. It must end up without
                                          // one, since a segment that is its own parent would make
                                          // a walk up the tree endless.
                                          Node(k, 3, "A", 3);
                                          Node(k, 4, "B", 3);
                                          // The same node again, number, name and parent alike.
                                          Node(k, 4, "B", 3);
                                      });
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* a = object->GetSegment(0);
    const QVSegment* b = object->GetSegment(1);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->firstChild, b);
    // Linking B to A a second time could make B its own sibling, and a walk along the children
    // would then never end.
    EXPECT_EQ(b->nextSibling, nullptr);
    EXPECT_EQ(b->parent, a);
}

TEST_F(Foreign3DSTest, MissingEmptyAndForeignFilesGiveNothingQuietly) {
    // No file of this name is written by the test.
    EXPECT_EQ(QV.Load3DS(Path("none.3ds"), 1.0f, 0), nullptr);
    EXPECT_EQ(QV.Load3DS(Write("empty.3ds", Bytes{}), 1.0f, 0), nullptr);
    // A well-formed chunk of six bytes, header and no content, but its id is 0x3D3D where the file
    // should open with 0x4D4D.
    EXPECT_EQ(QV.Load3DS(Write("other.3ds", Bytes{0x3D, 0x3D, 6, 0, 0, 0}), 1.0f, 0), nullptr);
    // Unlike the damaged files above, which log one ERROR line each, these three return null
    // without any.
    EXPECT_TRUE(LogLines("ERROR").empty());
}

} // namespace
} // namespace scenetest
