// Levels built by the tests: the bytes of a level information file chunk by
// chunk, and a fixture that writes level libraries of 8 x 8 height pixels
// into a folder of its own and counts the level-load callbacks.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "engine/core/image/QVImage.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVShapeBuilder.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/engine/scene/CharacterLibrary.h"
#include "tests/support/TempDir.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace leveltest {

using namespace Quorvane;

// The bytes of a level information file, chunk by chunk.
class LevelBytes {
public:
    LevelBytes() {
        bytes_.assign(25, 'L');
        bytes_[24] = '\n';
        U32(1);
        bytes_.resize(bytes_.size() + 32, 0);
    }
    LevelBytes& Chunk(uint16_t id, const std::string& payload) {
        bytes_.push_back(static_cast<char>(id & 0xFF));
        bytes_.push_back(static_cast<char>(id >> 8));
        U32(static_cast<uint32_t>(payload.size()));
        bytes_ += payload;
        return *this;
    }
    static std::string Word(uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            s.push_back(static_cast<char>(v >> (8 * i)));
        }
        return s;
    }
    static std::string Text(const std::string& t, size_t n) {
        std::string s = t;
        s.resize(n, '\0');
        return s;
    }
    // Chunk 0x1017 with no detail types and the given check word.
    static std::string Details(uint32_t check) {
        std::string s = Word(0);
        for (int t = 0; t < 16; ++t) {
            s += Word(0) + Word(0) + std::string(2, '\0') + std::string(16 * 32, '\0');
        }
        return s + Word(0) + Word(0) + Word(0) + Text("", 128) + Word(check);
    }
    std::string End() { return Chunk(0xEEEE, "").bytes_; }

private:
    void U32(uint32_t v) { bytes_ += Word(v); }
    std::string bytes_;
};

// A float as the level file stores it.
inline std::string F(float v) {
    return LevelBytes::Word(std::bit_cast<uint32_t>(v));
}

// An entity of the object with its transform and physics mode.
inline LevelBytes& Entity(LevelBytes& level, const std::string& object, D3DXVECTOR3 at,
                          D3DXVECTOR3 degrees, float scale, uint32_t physics) {
    const std::string transform = F(at.x) + F(at.y) + F(at.z) + F(degrees.x) + F(degrees.y) +
                                  F(degrees.z) + F(scale) + F(scale) + F(scale) + F(0) + F(0) +
                                  F(0);
    return level.Chunk(0x3110, LevelBytes::Word(0))
        .Chunk(0x3011, LevelBytes::Text(object, 16))
        .Chunk(0x3013, transform)
        .Chunk(0x3015, LevelBytes::Word(physics) + LevelBytes::Word(0));
}

// The package list chunk's payload.
inline std::string Packages(const std::vector<std::string>& names) {
    std::string s = LevelBytes::Word(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names) {
        s += LevelBytes::Text(name, 32);
    }
    return s;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A model of two flat triangles, "a" and "b", saved at the path; its bytes.
inline chartest::Bytes PairModel(const std::string& path) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource("skin", QV_RESOURCE_MATERIAL));
    material->SetRenderMethod(1);
    QVShapeBuilder b;
    b.SetFaceFrontMaterial(material);
    b.SetFaceBackMaterial(material);
    QVObject* object = b.BeginObject("pair", 0);
    for (const char* name : {"a", "b"}) {
        b.BeginSegment(name, 1, 3);
        b.SetVertex(0, 0, 0);
        b.SetVertex(0, 0, 1);
        b.SetVertex(1, 0, 0);
        b.SetFaceVertices(0, 1, 2);
        b.EndFace();
        b.EndSegment();
    }
    b.EndObject();
    chartest::Bytes bytes = chartest::ModelBytes(object, path);
    QV.DeleteResource(object);
    return bytes;
}

// A camera over `at` looking ahead and down, active and the game engine's.
inline void ActiveCamera(D3DXVECTOR3 at) {
    auto* camera = static_cast<QVCamera*>(QV.CreateResource("view", QV_RESOURCE_CAMERA));
    camera->SetPosition(at);
    camera->SetTarget(at + D3DXVECTOR3(0, -1, 1));
    camera->SetActive();
    QV.gameEngine.camera = camera;
}

class LevelTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        loads = 0;
        QV.gameEngine.RegisterLevelLoadCallback([] { ++loads; });
        QV.gameEngine.RegisterPackageFunction(Package);
        folderPath = folder.path();
        savedStart = QV.fileSystem.GetStartPath();
        savedFolder = QV.fileSystem.GetCurrentFolder();
        folder.Write("replay.dat", "");
    }
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        QV.gameEngine.maxParticles = 0;
        QV.gameEngine.maxEmitters = 0;
        QV.gameEngine.terrainPageSize = 128;
        QV.gameEngine.camera = nullptr;
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        QV.gameEngine.projectSettings = QV_ProjectSettings{};
        QV.gameEngine.RegisterPackageFunction(nullptr);
        HubTest::TearDown();
    }
    static void Package(char* name) {
        const std::string full = folderPath + "/" + name;
        std::snprintf(name, 256, "%s", full.c_str());
    }
    // A level library of 8 x 8 height pixels with the given information.
    // `extra` files join the library.
    std::string Library(const std::string& info, uint8_t heightPixel = 10,
                        const std::vector<uint8_t>& vegetation = {},
                        const std::map<std::string, std::vector<uint8_t>>& extra = {}) {
        std::vector<uint8_t> pixels(8 * 8 * 4, heightPixel);
        const std::string tga = folder.path() + "/height.tga";
        QVImage::SaveTGA(tga.c_str(), false, pixels.data(), 8, 8);
        QVLibraryWriter writer;
        writer.Add("terrain.lvl", std::vector<uint8_t>(info.begin(), info.end()));
        writer.Add("height.tga", ReadAll(tga));
        if (!vegetation.empty()) {
            writer.Add("vegmap.tga", vegetation);
        }
        for (const auto& [name, bytes] : extra) {
            writer.Add(name, bytes);
        }
        const std::string path = folder.path() + "/level.lvl";
        writer.Save(path);
        return path;
    }
    std::string savedStart;
    std::string savedFolder;
    static inline int loads = 0;
    static inline std::string folderPath;
    TempDir folder;
};

} // namespace leveltest
