// BSP level data: version-46 input, "BSP.DAT" written and read back, and the
// refusal of levels whose counts or indices do not hold.
#include "engine/world/bsp/QVBsp.h"
#include "tests/engine/world/bsp/BspFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace Quorvane;
using bsptest::BoxRoom;
using bsptest::Lumps;

TEST(BspDataTest, OnlyVersion46IsTakenWhateverTheMagic) {
    const Lumps room = BoxRoom();
    // The neighbours on either side of 46, so that neither a "less than" nor a "greater than"
    // check would be enough.
    for (int32_t version : {45, 47}) {
        QVBsp level;
        EXPECT_FALSE(bsptest::Read46(level, room.Image(version))) << version;
        EXPECT_TRUE(level.faces.empty());
    }
    QVBsp level;
    ASSERT_TRUE(bsptest::Read46(level, room.Image(46, "XXXX")));
    EXPECT_EQ(level.faces.size(), 1u);
    EXPECT_EQ(level.lightmapCount, 1);
    EXPECT_EQ(level.brushSides.size(), 6u);
}

TEST(BspDataTest, VisibilityIsKeptInWholeUnitsAndBspDataReadsBack) {
    QVBsp level;
    ASSERT_TRUE(bsptest::Read46(level, BoxRoom().Image()));
    // Set by hand so that there is an identifier to find again after the round trip.
    std::strcpy(level.id, "abc");
    long units = 0;
    const uint8_t* vis = level.GetVis(&units);
    // The data itself ends at byte 519. Units of 12 bytes round that up to 44 * 12 = 528, and the
    // eight bytes of padding must be zero.
    EXPECT_EQ(units, 44);
    EXPECT_EQ(vis[519], 0xFF);
    for (int i = 520; i < 528; ++i) {
        EXPECT_EQ(vis[i], 0) << i;
    }
    const std::string bytes = level.BSPDataBytes();
    QVBsp back;
    ASSERT_TRUE(back.ReadBSPData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_STREQ(back.id, "abc");
    // Writing the level again must give the same bytes, which would expose a field lost or altered
    // in reading.
    EXPECT_EQ(back.BSPDataBytes(), bytes);
    EXPECT_EQ(back.lightmapCount, 1);
    EXPECT_TRUE(back.lightmaps.empty()) << "lightmaps travel as their own files";

    // Cuts inside the first four bytes, a little further on, and one byte before the end. The
    // level is still filled from the good read at the first cut, so a failed read has to clear it
    // as well.
    for (size_t cut : {size_t{3}, size_t{40}, bytes.size() - 1}) {
        EXPECT_FALSE(back.ReadBSPData(reinterpret_cast<const uint8_t*>(bytes.data()), cut)) << cut;
        EXPECT_TRUE(back.planes.empty());
    }
    std::string huge = bytes;
    // At four bytes an element this count already needs 2^32 bytes, which wraps to 0 in 32 bits,
    // so a size check done in that width would let it pass.
    const int32_t count = 1 << 30;
    std::memcpy(huge.data() + 4, &count, 4);
    EXPECT_FALSE(back.ReadBSPData(reinterpret_cast<const uint8_t*>(huge.data()), huge.size()));
}

// Each change breaks one check; the level must be refused and left empty.
TEST(BspDataTest, LevelsWhoseIndicesDoNotHoldAreRefused) {
    // Turns a change to one face into a change to the lumps: a sound floor face is altered and
    // becomes the only face. The inner lambda holds its own copy of the change because it outlives
    // this call.
    auto face = [](std::function<void(BSPface_t&)> change) {
        return [change](Lumps& l) {
            BSPface_t f = bsptest::FloorFace();
            change(f);
            l.Put(13, std::vector<BSPface_t>{f});
        };
    };
    const struct {
        const char* what;
        std::function<void(Lumps&)> change;
    } cases[] = {
        {"node child past the leaves",
         [](Lumps& l) {
             // Negative children name leaves as -(leaf + 1). The room has leaves 0 and 1, so -3
             // asks for a leaf 2.
             l.Put(3, std::vector<BSPnode_t>{{0, {-1, -3}, {}, {}}});
         }},
        {"node pointing at itself",
         [](Lumps& l) {
             // A walk down the tree would never leave node 0.
             l.Put(3, std::vector<BSPnode_t>{{0, {0, -1}, {}, {}}});
         }},
        {"node plane past the planes",
         [](Lumps& l) {
             l.Put(3, std::vector<BSPnode_t>{{6, {-1, -2}, {}, {}}});
         }},
        {"leaf face range",
         [](Lumps& l) {
             l.Put(4,
                   std::vector<BSPleaf_t>{{0, 0, {}, {}, 0, 2, 0, 1}, {1, 0, {}, {}, 0, 0, 0, 0}});
         }},
        {"leaf face index", [](Lumps& l) { l.Put(5, std::vector<int32_t>{1}); }},
        {"brush sides",
         [](Lumps& l) {
             // Six sides from index 1 would end at 7, but the room has only six.
             l.Put(8, std::vector<BSPbrush_t>{{1, 6, 0}});
         }},
        {"brush side plane",
         [](Lumps& l) {
             l.Put(9, std::vector<BSPbrushside_t>(6, BSPbrushside_t{9, 0}));
         }},
        {"too many brushes",
         [](Lumps& l) {
             // Every brush here is sound in itself, so only their number can be the reason for
             // refusal.
             l.Put(8, std::vector<BSPbrush_t>(50001, BSPbrush_t{0, 6, 0}));
         }},
        {"face vertices", face([](BSPface_t& f) { f.vertexCount = 5; })},
        {"face index past its vertices",
         [](Lumps& l) {
             l.Put(11, std::vector<int32_t>{0, 1, 2, 0, 2, 4});
         }},
        {"face texture", face([](BSPface_t& f) { f.texture = 1; })},
        {"lightmap rectangle", face([](BSPface_t& f) { f.lightmapStart[0] = 120; })},
        {"lightmap index", face([](BSPface_t& f) { f.lightmap = 1; })},
        {"even patch", face([](BSPface_t& f) {
             f.type = BSP_FACE_PATCH;
             f.patchSize[0] = 2;
             f.patchSize[1] = 3;
         })},
        {"patch past its vertices", face([](BSPface_t& f) {
             // Three by three needs nine control points, and the face has four vertices.
             f.type = BSP_FACE_PATCH;
             f.patchSize[0] = 3;
             f.patchSize[1] = 3;
         })},
        {"face of 65535 indices",
         [](Lumps& l) {
             // The indices are valid and make 21845 whole triangles, so the count alone is at
             // fault.
             l.Put(11, std::vector<int32_t>(65535, 0));
             BSPface_t f = bsptest::FloorFace();
             f.indexCount = 65535;
             l.Put(13, std::vector<BSPface_t>{f});
         }},
        {"visibility rows",
         [](Lumps& l) {
             // Three rows of 256 bytes claim more than the two rows the lump holds.
             const int32_t head[2] = {3, 256};
             std::memcpy(l.bytes[16].data(), head, 8);
         }},
        {"lump past the file", [](Lumps& l) { l.bytes[2].clear(); }},
    };
    for (const auto& c : cases) {
        Lumps room = BoxRoom();
        c.change(room);
        std::string image = room.Image();
        // An empty lump 2 marks the last case. Its directory entry, at 8 bytes of header plus two
        // entries of 8, is overwritten to claim 16 bytes starting at the very end of the file.
        if (room.bytes[2].empty()) {
            const int32_t past[2] = {static_cast<int32_t>(image.size()), 16};
            std::memcpy(image.data() + 8 + 2 * 8, past, 8);
        }
        QVBsp level;
        EXPECT_FALSE(bsptest::Read46(level, image)) << c.what;
        EXPECT_TRUE(level.nodes.empty() && level.faces.empty()) << c.what;
    }
}

} // namespace

namespace {

// A file that cannot be opened yields an empty string, which then fails the read in the test.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(VUX_FIXTURES_DIR "/fuzz/fuzz_bsp_data/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BspDataTest, TheFuzzSeedsAreSoundLevels) {
    Quorvane::QVBsp level;
    const std::string image = Fixture("room46.bsp");
    EXPECT_TRUE(bsptest::Read46(level, image));
    const std::string data = Fixture("room.dat");
    // Reads into the level already filled above, so the single face expected next also shows that
    // the old contents are replaced and not added to.
    ASSERT_TRUE(level.ReadBSPData(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    EXPECT_EQ(level.faces.size(), 1u);
}

} // namespace
