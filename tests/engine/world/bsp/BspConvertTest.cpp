// Converting a version-46 box room with a shader script and textures into a
// project library, read back through the engine's archive reader.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/entities/QVGameObject.h"
#include "tests/engine/world/bsp/BspFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace Quorvane;

// Texts passed to the fatal error handler, in order. The handler is a lambda without captures, so
// it can only reach them through a global.
std::vector<std::string> gFatal;

// Runs each conversion in a temporary folder that becomes the engine's start path. The file system
// and the level engine are shared by the whole process, so the paths are saved first and put back
// afterwards, and any open library is closed on both sides.
class BspConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFatal.clear();
        QV.RegisterErrorHandler([](const char* text, const char*) { gFatal.push_back(text); });
        savedFolder = QV.fileSystem.GetCurrentFolder();
        savedStart = QV.fileSystem.GetStartPath();
        QV.fileSystem.CloseLibrary();
        QV.fileSystem.InitPath(folder.path() + "/");
        QV.fileSystem.GoStartPath();
        BspEngine().Initialize(1024, 65535);
        folder.Write("scripts/base.shader",
                     "textures/base/glow\n{\n{\nmap textures/base/glowmap.tga\n}\n}\n");
        folder.Write("textures/base/glowmap.tga", "glow");
        // No file bears the exact name of the texture "textures/base/wall". The conversion has to
        // settle for a similar one, and wa.tga is the one expected in the output.
        folder.Write("textures/base/wall2.jpg", "jpg");
        folder.Write("textures/base/wa.tga", "near");
    }
    void TearDown() override {
        QV.RegisterErrorHandler(nullptr);
        QV.fileSystem.CloseLibrary();
        BspEngine().Close();
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
    }
    // The box room with a second texture named by the shader script and the
    // first lightmap texel (200, 100, 50).
    void WriteRoom(int32_t version) {
        bsptest::Lumps room = bsptest::BoxRoom();
        std::vector<BSPtexture_t> textures(2);
        std::strcpy(textures[0].name, "textures/base/wall");
        std::strcpy(textures[1].name, "textures/base/glow");
        room.Put(1, textures);
        // The cast is needed because 200 does not fit a signed char.
        room.bytes[14][0] = static_cast<char>(200);
        room.bytes[14][1] = 100;
        room.bytes[14][2] = 50;
        folder.Write("room.bsp", room.Image(version));
    }
    std::unique_ptr<QVBsp> Convert(const std::string& id) {
        return std::unique_ptr<QVBsp>(BspEngine().Convert("room.bsp", "room.lib", id));
    }
    // Reads a whole entry, from the open library once there is one. A missing entry comes back as
    // an empty string, which the callers' size or content checks then catch. The bytes are copied
    // out before the file is closed.
    static std::string Entry(const std::string& name) {
        QVFile file;
        if (!file.fopen(name)) {
            return std::string();
        }
        std::string data(reinterpret_cast<const char*>(file.GetBuffer()),
                         static_cast<size_t>(file.GetSize()));
        file.fclose();
        return data;
    }
    TempDir folder;
    std::string savedFolder;
    std::string savedStart;
};

TEST_F(BspConvertTest, TheLibraryHoldsTheLevelItsShadersLightmapsAndObjectScript) {
    WriteRoom(46);
    const std::unique_ptr<QVBsp> level = Convert("abc");
    ASSERT_NE(level, nullptr);
    // The wall has no script shader and gets -7, while the glow texture gets 0, its index in the
    // shader table.
    EXPECT_EQ(level->textureShaders, (std::vector<int32_t>{-7, 0}));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/leveltex/wa.tga")) << "the near match";
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/leveltex/glowmap.tga"));
    // The level data must not be left lying in the folder; it is looked for in the library below.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/BSP.DAT"));

    ASSERT_TRUE(QV.fileSystem.OpenLibrary("room.lib"));
    const std::string data = Entry("BSP.DAT");
    QVBsp back;
    ASSERT_TRUE(back.ReadBSPData(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    EXPECT_STREQ(back.id, "abc");
    EXPECT_EQ(back.faces.size(), 1u);
    const std::string lightmap = Entry("ABCLM0.TGA");
    // An 18-byte TGA header is followed by 128 by 128 texels of three bytes, 49170 in all.
    ASSERT_EQ(lightmap.size(), 18u + 128 * 128 * 3);
    // TGA stores blue, green, red. The texel (200, 100, 50) is doubled on the way, so blue becomes
    // 100, green 200, and red would be 400 but is held at 255.
    EXPECT_EQ(static_cast<uint8_t>(lightmap[18]), 100);
    EXPECT_EQ(static_cast<uint8_t>(lightmap[19]), 200);
    EXPECT_EQ(static_cast<uint8_t>(lightmap[20]), 255);
    const std::string shaders = Entry("SHADERS.DAT");
    // A separate engine object reads the table, so the checks see what the archive holds and not
    // what the conversion left in the shared engine.
    auto table = std::make_unique<QVBspEngine>();
    ASSERT_TRUE(
        table->ReadShaderData(reinterpret_cast<const uint8_t*>(shaders.data()), shaders.size()));
    EXPECT_EQ(table->shaderCount, 1);
    // The map name is kept without the extension it had in the script.
    EXPECT_STREQ(table->shaders[0].def->passes[0].maps[0], "textures/base/glowmap");
    EXPECT_NE(Entry("ROOM.VD").find("LODMESH1: room.lib\n"), std::string::npos);
}

TEST_F(BspConvertTest, TheLibraryLoadsBackAsAPackagesLevel) {
    WriteRoom(46);
    ASSERT_NE(Convert("abc"), nullptr);
    BspEngine().Initialize(1024, 65535);
    QV.gameEngine.LoadPackage("room.lib");
    ASSERT_NE(QV.gameEngine.currentObject, nullptr);
    const auto* level = static_cast<const QVBsp*>(QV.gameEngine.currentObject->levelResource);
    ASSERT_NE(level, nullptr);
    // The cast above takes the resource for a level unchecked; this is the line that confirms it.
    EXPECT_EQ(level->type, QV_RESOURCE_BSP);
    EXPECT_EQ(level->faces.size(), 1u);
    EXPECT_EQ(level->textureShaders, (std::vector<int32_t>{-7, 0}));
    EXPECT_STREQ(BspEngine().shaders[0].name, "textures/base/glow");
    QV.gameEngine.FreeLevel();
}

TEST_F(BspConvertTest, OtherVersionsAndLongIdentifiersAreRefused) {
    for (int32_t version : {45, 47}) {
        WriteRoom(version);
        EXPECT_EQ(Convert("abc"), nullptr) << version;
    }
    WriteRoom(46);
    // Three characters are the limit, so "abc" passes elsewhere and four fail here.
    EXPECT_EQ(Convert("abcd"), nullptr);
    EXPECT_EQ(BspEngine().Convert("missing.bsp", "room.lib", "abc"), nullptr);
    // Comparing the whole list also shows that each refusal reports exactly once, the first two
    // being versions 45 and 47.
    EXPECT_EQ(gFatal, (std::vector<std::string>{"Bad BSP file version!", "Bad BSP file version!",
                                                "ID cannot be longer than 3 characters!",
                                                "Could not open BSP file!"}));
}

} // namespace
