// Reading LightWave objects made with the IFF writer: layers, points,
// polygons, surfaces with their sidedness and smoothing, image blocks and UV
// maps, and the malformed files that are refused without leaving anything
// registered.
#include "tests/engine/scene/ForeignFixture.h"

#include "engine/render/Rendering/QV_Texture.h"

#include <cmath>
#include <functional>

namespace scenetest {
namespace {

using ForeignLWOBody = std::function<void(IffWriter&)>;

// The file stores angles in radians, so the smoothing test converts its degrees with this, and the
// spherical projection case divides by it.
constexpr float kForeignLWOPi = 3.1415927f;

// Each test writes chunks through an IffWriter, saves them as a file, loads it with QV.LoadLWO and
// checks the segments, faces and materials that come out. The static helpers write the chunks that
// several tests need. Writer calls nest: a Close ends the innermost open Chunk or Sub, so a
// missing or extra one shifts the data that follows into the wrong chunk.
class ForeignLWOTest : public ForeignTest {
protected:
    // The body runs at once, before File returns, so it may capture the caller's locals by
    // reference. The counter gives files written in one test different names: object1.lwo,
    // object2.lwo and so on.
    std::string File(const ForeignLWOBody& body, const char* type = "LWO2") {
        IffWriter f(type);
        body(f);
        return Write("object" + std::to_string(++made_) + ".lwo", f.Get());
    }
    // Three floats make one point, and the polygons refer to the points by their order here,
    // counted from 0.
    static void Points(IffWriter& f, std::initializer_list<float> xyz) {
        f.Chunk("PNTS").Floats(xyz).Close();
    }
    static void Polygon(IffWriter& f, std::initializer_list<uint32_t> corners) {
        Polygons(f, {corners});
    }
    // One polygon list.
    static void Polygons(IffWriter& f,
                         std::initializer_list<std::initializer_list<uint32_t>> polygons) {
        // After the type tag, a polygon is a two-byte corner count followed by that many point
        // indices; nothing separates one polygon from the next, so a wrong count would misread the
        // rest of the list.
        f.Chunk("POLS").Tag("FACE");
        for (const auto& corners : polygons) {
            f.Word(static_cast<uint16_t>(corners.size()));
            for (const uint32_t c : corners) {
                // A VX index takes two bytes below 0xFF00 and four bytes from there on, so the
                // size of a polygon depends on its indices.
                f.VX(c);
            }
        }
        f.Close();
    }
    // One surface tag "S" on polygon 0, a clip 1 of "Wood.tga" and the
    // surface with an image block of that projection and axis.
    static void ImageSurface(IffWriter& f, uint16_t projection, uint16_t axis) {
        f.Chunk("TAGS").Text("S").Close();
        // The pair gives polygon 0 the tag 0, which is "S"; the SURF chunk below is tied to the
        // face through that same name.
        f.Chunk("PTAG").Tag("SURF").VX(0).Word(0).Close();
        // The image lies under a DOS path, while Wood() names its texture "Wood.tga" alone, so the
        // two can match only by the file name. The number 1 is what the IMAG sub-chunk below
        // refers to.
        f.Chunk("CLIP").Dword(1).Sub("STIL").Text("C:\\maps\\Wood.tga").Close().Close();
        f.Chunk("SURF").Text("S").Text("");
        // CHAN is nested in the IMAP header, and both are closed before PROJ, which belongs to the
        // block itself.
        f.Sub("BLOK").Sub("IMAP").Text("\x80").Sub("CHAN").Tag("COLR").Close().Close();
        f.Sub("PROJ").Word(projection).Close().Sub("AXIS").Word(axis).Close();
        // With centre 0 and size 2, a coordinate of 1 falls on the edge of the image and 0 in its
        // middle. The zero index after the floats says that no envelope animates the value.
        f.Sub("TMAP").Sub("CNTR").Floats({0, 0, 0}).VX(0).Close();
        f.Sub("SIZE").Floats({2, 2, 2}).VX(0).Close().Close();
        // The three closes end IMAG, the block and the surface, in that order.
        f.Sub("IMAG").VX(1).Close().Close().Close();
    }
    // Must run before the load, so that the loader finds the texture already registered. The
    // coordinates expected by the tests that check them hold for this scale of 1/255.
    QVTexture* Wood() {
        QVTexture* wood = Texture("Wood.tga");
        wood->scaleU = wood->scaleV = 1.0f / 255.0f;
        return wood;
    }

    int made_ = 0;
};

// Six quads split into two triangles each give the twelve faces, while the eight points stay
// shared between the sides. The load scale of 2 applies to the points, which is why the last one
// is expected at (2, 2, 2).
TEST_F(ForeignLWOTest, ASixQuadCubeGivesEightPointsAndTwelveFacesWithTheirSurface) {
    QVObject* object = QV.LoadLWO(Write("cube.lwo", foreignfiles::CubeLWO()), 2.0f, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetNumSegments(), 1);
    const QVSegment* s = object->GetSegment(0);
    EXPECT_EQ(s->name, "lwo");
    EXPECT_EQ(s->vertexCount, 8);
    ASSERT_EQ(s->faceCount, 12);
    EXPECT_EQ(Position(s->vertices[7]), (std::vector<float>{2, 2, 2}));
    // The first quad (0, 2, 3, 1) as (a, b, c) and (c, d, a).
    EXPECT_EQ(Corners(s->faces[0]), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(Corners(s->faces[1]), (std::vector<int32_t>{3, 1, 0}));
    auto* paint = static_cast<QVMaterial*>(QV.FindResource("Paint", QV_RESOURCE_MATERIAL));
    ASSERT_NE(paint, nullptr);
    // Both halves of a quad must carry the surface, so the loop covers the faces one by one
    // instead of one for each quad.
    for (int32_t f = 0; f < 12; ++f) {
        EXPECT_EQ(s->faces[f].frontMaterial, paint) << f;
        EXPECT_TRUE(s->faces[f].flags & QV_FACE_MADE);
    }
    EXPECT_EQ(paint->renderMethod, 5);
    EXPECT_EQ(paint->diffuse[2], 256.0f);
}

// A polygon of n corners gives n - 2 triangles (0, i, i + 1), so five corners give three. Quads
// are cut differently: their second triangle starts at the third corner, as the cube test shows.
TEST_F(ForeignLWOTest, PolygonsOfFiveOrMoreCornersAreFannedFromTheFirst) {
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      Points(f, {0, 0, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0});
                                      Polygon(f, {0, 1, 2, 3, 4});
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    ASSERT_EQ(s->faceCount, 3);
    EXPECT_EQ(Corners(s->faces[0]), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Corners(s->faces[1]), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(Corners(s->faces[2]), (std::vector<int32_t>{0, 3, 4}));
}

TEST_F(ForeignLWOTest, CornersPastTheTwoByteIndicesAreReadAsLongIndices) {
    // Enough points to go past 0xFF00 (65280), where indices change from two bytes to four.
    // Corners 65290 and 65299 need the long form and the 0 between them the short one, so reading
    // one at the wrong width would also spoil those after it.
    constexpr uint32_t kPoints = 65300;
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      f.Chunk("PNTS");
                                      for (uint32_t p = 0; p < kPoints; ++p) {
                                          f.Floats({static_cast<float>(p), 0, 0});
                                      }
                                      f.Close();
                                      Polygon(f, {65290, 0, 65299});
                                      // No SURF chunk describes "Far". The face is still expected
                                      // to have a material, made from the tag alone.
                                      f.Chunk("TAGS").Text("Far").Close();
                                      f.Chunk("PTAG").Tag("SURF").VX(0).Word(0).Close();
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    ASSERT_EQ(s->faceCount, 1);
    EXPECT_EQ(Corners(s->faces[0]), (std::vector<int32_t>{65290, 0, 65299}));
    EXPECT_NE(s->faces[0].frontMaterial, nullptr);
}

// One projection and axis, with the position of the first corner and the texture coordinates
// expected there.
struct Projection {
    uint16_t projection;
    uint16_t axis;
    std::vector<float> point;
    float u, v;
};

TEST_F(ForeignLWOTest, ImageBlocksGiveTheCoordinatesOfTheirProjection) {
    // The size is 2 around 0, so the planar cases give u = 0.5 + 1 / 2 = 1 and v = 0.5 - 1 / 2 =
    // 0, first along z and then along x. The cylinder about y puts (1, 0, 0) at three quarters of
    // the turn and half height. The sphere's pole has v = 0.5 - 0.499985, about 1.5e-5, which the
    // tolerance of 1e-5 still tells apart from 0.
    const std::vector<Projection> cases = {
        {0, 2, {1, 1, 0}, 1.0f, 0.0f},
        {0, 0, {0, 1, 1}, 1.0f, 0.0f},
        {1, 1, {1, 0, 0}, 0.75f, 0.5f},
        {2, 1, {0, 1, 0}, 1.0f, 0.5f - 1.57075f / kForeignLWOPi},
    };
    QVTexture* wood = Wood();
    for (const Projection& c : cases) {
        QVObject* object = QV.LoadLWO(
            File([&](IffWriter& f) {
                // Only the first corner is checked; the other two points sit at the origin just to
                // complete the triangle.
                f.Chunk("PNTS").Floats({c.point[0], c.point[1], c.point[2], 0, 0, 0, 0, 0, 0});
                f.Close();
                Polygon(f, {0, 1, 2});
                ImageSurface(f, c.projection, c.axis);
            }),
            1.0f, 0);
        ASSERT_NE(object, nullptr);
        const QVSegment* s = object->GetSegment(0);
        // The coordinates are expected both in the segment's vertex data and in the face's own
        // corner values, so the two must be filled alike.
        EXPECT_NEAR(s->vertexData[0].u, c.u, 1e-5f) << c.projection << "/" << c.axis;
        EXPECT_NEAR(s->vertexData[0].v, c.v, 1e-5f) << c.projection << "/" << c.axis;
        EXPECT_NEAR(s->faces[0].u[0], c.u, 1e-5f);
        const QVMaterial* m = s->faces[0].frontMaterial;
        ASSERT_NE(m, nullptr);
        // The block, its clip and the clip's file name must lead to the very texture registered
        // before the loop, not to a second one of that name.
        EXPECT_EQ(m->textures[0], wood);
        EXPECT_EQ(m->renderMethod, 8);
    }
}

// Projection 5 takes the coordinates from a vertex map instead of working them out from the
// positions. The v axis is turned over, 1 - 0.25 = 0.75, while u stays 0.25. The load scale of 2
// doubles the position but leaves the coordinates alone.
TEST_F(ForeignLWOTest, AUVMapIsKeptUnderAUVBlock) {
    Wood();
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      Points(f, {1, 2, 3, 0, 0, 0, 0, 0, 0});
                                      Polygon(f, {0, 1, 2});
                                      // The map header holds the type, two values for each entry
                                      // and a name; the entries follow as a point index and its
                                      // values. Only point 0 has one.
                                      f.Chunk("VMAP").Tag("TXUV").Word(2).Text("uv");
                                      f.VX(0).Floats({0.25f, 0.25f}).Close();
                                      ImageSurface(f, 5, 0);
                                  }),
                                  2.0f, 0);
    ASSERT_NE(object, nullptr);
    const QVSegment* s = object->GetSegment(0);
    EXPECT_EQ(Position(s->vertices[0]), (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(s->vertexData[0].u, 0.25f);
    EXPECT_EQ(s->vertexData[0].v, 0.75f);
}

// Material names are cut to 18 characters. With spaces turned into underscores, the tag and the
// surface name agree well past that length and differ only later, so the values of the SURF chunk
// are expected on the one material "A_surface_name_lon".
TEST_F(ForeignLWOTest, SurfaceValuesAndLongNames) {
    Wood();
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      Points(f, {0, 0, 0, 1, 0, 0, 0, 1, 0});
                                      Polygon(f, {0, 1, 2});
                                      f.Chunk("TAGS").Text("A_surface_name_longer_than_18").Close();
                                      f.Chunk("SURF").Text("A surface name longer still").Text("");
                                      f.Sub("COLR").Floats({1, 0, 0}).VX(0).Close();
                                      f.Sub("TRAN").Float(0.5f).VX(0).Close();
                                      // A texture of this file name is registered, differing only
                                      // in case, yet the material is expected to end up without
                                      // one.
                                      f.Sub("TIMG").Text("C:\\old\\wood.tga").Close().Close();
                                  }),
                                  1.0f, 4);
    ASSERT_NE(object, nullptr);
    auto* m = static_cast<QVMaterial*>(QV.FindResource("A_surface_name_lon", QV_RESOURCE_MATERIAL));
    ASSERT_NE(m, nullptr);
    // Colours are stored with red at index 2 and a full channel as 256. The transparency of 0.5
    // shows up as 127 at index 3.
    EXPECT_EQ(m->diffuse[2], 256.0f);
    EXPECT_EQ(m->diffuse[3], 127.0f);
    EXPECT_EQ(m->renderMethod, 71);
    EXPECT_EQ(m->textures[0], nullptr);
}

TEST_F(ForeignLWOTest, EachLayerGivesASegmentWithItsPivotAndParent) {
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      // A layer holds its number, flags, pivot and name, and may
                                      // end with the number of its parent. This one leaves the
                                      // parent out, so its segment is a root.
                                      f.Chunk("LAYR").Word(0).Word(0).Floats({0, 0, 0});
                                      f.Text("ForeignLWOBody").Close();
                                      Points(f, {0, 0, 0, 1, 0, 0, 0, 1, 0});
                                      Polygon(f, {0, 1, 2});
                                      // The points and polygons that follow belong to this layer,
                                      // and their indices start again from 0.
                                      f.Chunk("LAYR").Word(1).Word(0).Floats({1, 2, 3});
                                      // The closing word names layer 0 as the parent.
                                      f.Text("Arm").Word(0).Close();
                                      Points(f, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
                                      Polygon(f, {0, 1, 2, 3});
                                  }),
                                  2.0f, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetNumSegments(), 2);
    const QVSegment* body = object->GetSegment(0);
    const QVSegment* arm = object->GetSegment(1);
    EXPECT_EQ(body->name, "ForeignLWOBody");
    EXPECT_EQ(body->vertexCount, 3);
    EXPECT_EQ(body->faceCount, 1);
    EXPECT_EQ(arm->name, "Arm");
    EXPECT_EQ(arm->vertexCount, 4);
    EXPECT_EQ(arm->faceCount, 2);
    // The quad is cut into (0, 1, 2) and (2, 3, 0), so corner 1 of the second face is point 3 of
    // the arm. A face built over the points of the first layer would point into the wrong segment.
    EXPECT_EQ(arm->faces[1].corners[1], &arm->vertices[3]) << "faces over their own layer";
    // The pivot (1, 2, 3) is scaled by 2 like the points.
    EXPECT_EQ(arm->pivot, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(arm->parent, body);
    EXPECT_TRUE(arm->flags & QV_SEGMENT_CHILD);
}

// Two triangles meeting at a right angle along the x axis: the floor
// (0, 0, 0), (1, 0, 0), (0, 0, 1) and the wall (0, 0, 0), (0, 1, 0),
// (1, 0, 0).
TEST_F(ForeignLWOTest, FacesWithinTheSmoothingAngleShareTheirNormals) {
    // A row of the table: the smoothing angle written to the file and the vertex count expected
    // after the load.
    struct Case {
        const char* what;
        float angle; // degrees; below 0 no smoothing angle
        int32_t vertices;
    };
    // The fold is 90 degrees. An angle of 100 covers it, so the four points stay shared. With 45
    // it is too sharp, and the two points on the common edge are doubled: 4 + 2 = 6. A surface
    // without the angle splits nothing.
    for (const Case& c : {Case{"smoothed", 100.0f, 4}, Case{"too sharp", 45.0f, 6},
                          Case{"no smoothing angle", -1.0f, 4}}) {
        const float angle = c.angle;
        QVObject* object =
            QV.LoadLWO(File([angle](IffWriter& f) {
                           Points(f, {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0});
                           // Both triangles use points 0 and 1, the common edge, and both start at
                           // point 0, so corner 0 of each face can be compared below.
                           Polygons(f, {{0, 1, 2}, {0, 3, 1}});
                           f.Chunk("TAGS").Text("Fold").Close();
                           f.Chunk("PTAG").Tag("SURF");
                           // Pairs of polygon and tag: both triangles belong to tag 0, since
                           // smoothing is tested within a single surface.
                           f.VX(0).Word(0).VX(1).Word(0).Close();
                           f.Chunk("SURF").Text("Fold").Text("");
                           // The value 3 makes the surface visible from both sides, which the cull
                           // check below relies on.
                           f.Sub("SIDE").Word(3).Close();
                           if (angle >= 0.0f) {
                               f.Sub("SMAN").Float(angle * kForeignLWOPi / 180.0f).Close();
                           }
                           f.Close();
                       }),
                       1.0f, 0);
        ASSERT_NE(object, nullptr) << c.what;
        const QVSegment* s = object->GetSegment(0);
        EXPECT_EQ(s->vertexCount, c.vertices) << c.what;
        const QV_VERTEX& floorCorner = *s->faces[0].corners[0];
        const QV_VERTEX& wallCorner = *s->faces[1].corners[0];
        EXPECT_EQ(Position(floorCorner), Position(wallCorner)) << c.what;
        const bool shared = c.vertices == 4;
        // The addresses are compared because the positions are equal either way: a smoothed corner
        // is one vertex used by both faces, a sharp one is two vertices in the same place.
        EXPECT_EQ(&floorCorner == &wallCorner, shared) << c.what;
        // Shared, the normal leans half way between floor and wall.
        EXPECT_NEAR(std::fabs(floorCorner.ny), shared ? std::sqrt(0.5f) : 1.0f, 1e-4f) << c.what;
        EXPECT_EQ(s->faces[0].frontMaterial->cull, QV_CULL_NONE) << "double-sided";
    }
}

// Floor and wall share an edge but face different ways, so a single projection axis for the whole
// surface could not satisfy both sets of checks.
TEST_F(ForeignLWOTest, ACubicBlockProjectsEachFaceAlongItsOwnAxis) {
    Wood();
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      // A floor and a wall triangle.
                                      Points(f, {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0});
                                      Polygons(f, {{0, 1, 2}, {0, 3, 1}});
                                      f.Chunk("TAGS").Text("S").Close();
                                      f.Chunk("PTAG").Tag("SURF");
                                      f.VX(0).Word(0).VX(1).Word(0).Close();
                                      f.Chunk("CLIP").Dword(1).Sub("STIL").Text("Wood.tga");
                                      f.Close().Close();
                                      f.Chunk("SURF").Text("S").Text("");
                                      f.Sub("BLOK").Sub("IMAP").Text("\x80").Close();
                                      // Projection 3 is cubic. The block gives neither an axis nor
                                      // a centre; the expected values hold for a centre of 0, as
                                      // 0.5 + 1 / 2 = 1.
                                      f.Sub("PROJ").Word(3).Close();
                                      f.Sub("TMAP").Sub("SIZE").Floats({2, 2, 2}).VX(0).Close();
                                      f.Close().Sub("IMAG").VX(1).Close().Close().Close();
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    // The values are read from the faces, because a vertex on the common edge belongs to two faces
    // with different axes.
    const QV_FACE* faces = object->GetSegment(0)->faces;
    // The floor (normal along y) takes x and z: corner (1, 0, 0) has u 1,
    // corner (0, 0, 1) v 0.
    EXPECT_FLOAT_EQ(faces[0].u[1], 1.0f);
    EXPECT_FLOAT_EQ(faces[0].v[2], 0.0f);
    // The wall (normal along z) takes x and y: corner (0, 1, 0) has v 0.
    EXPECT_FLOAT_EQ(faces[1].v[1], 0.0f);
    // The wall is (0, 3, 1), so its corner 2 is point (1, 0, 0).
    EXPECT_FLOAT_EQ(faces[1].u[2], 1.0f);
}

TEST_F(ForeignLWOTest, ALaterPointListDropsTheFacesOverTheEarlierPoints) {
    QVObject* object = QV.LoadLWO(File([](IffWriter& f) {
                                      Points(f, {0, 0, 0, 1, 0, 0, 0, 1, 0});
                                      Polygon(f, {0, 1, 2});
                                      // The new list replaces the three points with one. The
                                      // triangle's corners 1 and 2 would then lie outside the
                                      // list, so the face has to go with its points.
                                      Points(f, {5, 5, 5});
                                  }),
                                  1.0f, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSegment(0)->vertexCount, 1);
    EXPECT_EQ(object->GetSegment(0)->faceCount, 0);
}

TEST_F(ForeignLWOTest, HostileFilesAreRefusedWithoutLeavingAnything) {
    // A valid triangle for the cases whose fault comes later in the file, so that the load gets
    // past the geometry before it fails.
    const ForeignLWOBody triangle = [](IffWriter& f) {
        Points(f, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        Polygon(f, {0, 1, 2});
    };
    const std::vector<std::pair<const char*, ForeignLWOBody>> cases = {
        {"truncated chunk header", [](IffWriter& f) { f.Tag("PNTS").Word(0); }},
        {"oversized chunk",
         [](IffWriter& f) {
             // Tag and length are written by hand, because Chunk and Close would make them agree:
             // 4000 bytes are announced and 12 follow.
             f.Tag("PNTS").Dword(4000).Floats({1, 2, 3});
         }},
        {"polygon corner outside the points",
         [](IffWriter& f) {
             Points(f, {0, 0, 0});
             Polygon(f, {0, 0, 7});
         }},
        {"corners past their chunk",
         [](IffWriter& f) {
             Points(f, {0, 0, 0});
             // The polygon announces 900 corners, but its chunk ends after the first.
             f.Chunk("POLS").Tag("FACE").Word(900).Word(0).Close();
         }},
        {"layer cut short", [](IffWriter& f) { f.Chunk("LAYR").Word(0).Word(0).Close(); }},
        {"tag polygon outside the polygons",
         [&](IffWriter& f) {
             triangle(f);
             // Index 3 where the only polygon is 0.
             f.Chunk("TAGS").Text("S").Close().Chunk("PTAG").Tag("SURF").VX(3).Word(0).Close();
         }},
        {"tag outside the surfaces",
         [&](IffWriter& f) {
             triangle(f);
             // The polygon exists, but tag 1 does not: the list holds "S" alone.
             f.Chunk("TAGS").Text("S").Close().Chunk("PTAG").Tag("SURF").VX(0).Word(1).Close();
         }},
        {"UV entry outside the points",
         [&](IffWriter& f) {
             triangle(f);
             // The entry is for point 9 of a triangle with three points.
             f.Chunk("VMAP").Tag("TXUV").Word(2).Text("uv").VX(9).Floats({0, 0}).Close();
         }},
        {"unterminated string",
         [](IffWriter& f) {
             const std::string text(100, 'a');
             // Raw writes just the letters, so the chunk ends without the zero byte that should
             // close the string.
             f.Chunk("TAGS").Raw(text.data(), text.size()).Close();
         }},
        {"sub-chunk past its surface",
         [&](IffWriter& f) {
             triangle(f);
             f.Chunk("TAGS").Text("S").Close();
             // The sub-chunk claims 200 bytes, though the surface ends right after its length.
             f.Chunk("SURF").Text("S").Text("").Tag("COLR").Word(200).Close();
         }},
        {"more than 256 surface tags",
         [](IffWriter& f) {
             f.Chunk("TAGS");
             // One more than the 256 that are allowed.
             for (int t = 0; t < 257; ++t) {
                 f.Text("T" + std::to_string(t));
             }
             f.Close();
         }},
        {"more than 256 clips",
         [](IffWriter& f) {
             for (uint32_t c = 0; c < 257; ++c) {
                 f.Chunk("CLIP").Dword(c).Sub("STIL").Text("a.tga").Close().Close();
             }
         }},
    };
    // Gives the counts something to lose: a refusal that cleared the registry would show up as
    // well as one that left objects behind.
    Material("keep", 5);
    for (const auto& [what, body] : cases) {
        // Cleared for each case, so that the single ERROR line counted below comes from this load.
        QV.log.Clear();
        const auto before = Registered();
        EXPECT_EQ(QV.LoadLWO(File(body), 1.0f, 0), nullptr) << what;
        EXPECT_EQ(Registered(), before) << what;
        EXPECT_EQ(LogLines("ERROR").size(), 1u) << what;
    }
    // The contents are valid here and only the form type is wrong. LWOB, the older LightWave
    // format, and ILBM, an image format, are told apart by their messages.
    for (const char* type : {"LWOB", "ILBM"}) {
        QV.log.Clear();
        EXPECT_EQ(QV.LoadLWO(File(triangle, type), 1.0f, 0), nullptr) << type;
        EXPECT_EQ(LogLines(type[0] == 'L' ? "Invalid file format!" : "Unknown file format!").size(),
                  1u);
    }
}

TEST_F(ForeignLWOTest, ConvertedInTheHardwarePipeline) {
    // Undoes the mode 0 of the fixture's SetUp for this test; the segment buffers are the sign
    // that the object was converted.
    QV.settings.pipelineMode = 1;
    QVObject* object = QV.LoadLWO(Write("cube.lwo", foreignfiles::CubeLWO()), 1.0f, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->segmentBuffers, nullptr);
}

} // namespace
} // namespace scenetest
