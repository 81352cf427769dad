// Model tests on the memory device: the hub with a device for buffers, a
// folder for written files, meshes built step by step, and a chunk-by-chunk
// writer for hand-made (and malformed) model files.
#pragma once

#include "tests/engine/core/HubDevice.h"
#include "tests/engine/scene/SceneFixture.h"
#include "tests/support/TempDir.h"

#include "engine/render/QVPixelShader.h"
#include "engine/render/QVVertexShader.h"
#include "engine/scene/QVQVOFileWriter.h"
#include "engine/scene/QVShapeBuilder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace scenetest {

using Bytes = std::vector<uint8_t>;

// A hand-made file: chunks opened and closed in order, lengths set at close.
class ChunkBytes {
public:
    ChunkBytes() : writer_(nullptr, 0) {}
    ChunkBytes& Open(uint16_t id) {
        // WriteChunk hands back the mark that EndChunk needs later. The marks are stacked, so
        // chunks can nest and Close ends the innermost open one.
        open_.push_back(writer_.WriteChunk(id));
        return *this;
    }
    ChunkBytes& Close() {
        // Needs an open chunk, because back() on an empty vector is undefined. Call Close once for
        // each Open before taking the bytes.
        writer_.EndChunk(open_.back());
        open_.pop_back();
        return *this;
    }
    ChunkBytes& Dword(uint32_t value) {
        writer_.Write_dword(value);
        return *this;
    }
    ChunkBytes& Word(uint16_t value) {
        writer_.Write_word(value);
        return *this;
    }
    ChunkBytes& Float(float value) {
        writer_.Write_float(value);
        return *this;
    }
    ChunkBytes& Text(const std::string& text) {
        writer_.Write_string(text);
        return *this;
    }
    ChunkBytes& Raw(const Bytes& bytes) {
        // The bytes go in as they are, with no count and no terminator, so a test can write
        // records and strings that break the format.
        writer_.Write_bytes(bytes.data(), bytes.size());
        return *this;
    }
    // A whole chunk of one 32-bit value, or of a string.
    ChunkBytes& DwordChunk(uint16_t id, uint32_t value) { return Open(id).Dword(value).Close(); }
    ChunkBytes& TextChunk(uint16_t id, const std::string& text) {
        return Open(id).Text(text).Close();
    }
    const Bytes& Get() const { return writer_.Bytes(); }

private:
    QVQVOFileWriter writer_;
    std::vector<size_t> open_;
};

class ModelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        hub.emplace(D3DCREATE_MIXED_VERTEXPROCESSING);
        // A failed ASSERT leaves SetUp at once and the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(hub->Created());
        UseHardwareTransform();
    }
    void TearDown() override {
        QV.deformedMesh = nullptr;
        SceneTest::TearDown();
        // These kinds are deleted while the hub still exists; hub.reset() has to stay the last
        // step.
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_VERTEXSHADER, QV_RESOURCE_PIXELSHADER, QV_RESOURCE_MATERIALEFFECT}) {
            QV.DeleteAllResource(kind);
        }
        hub.reset();
    }

    // The texture formats of the memory device, which textures are made in;
    // full colour is asked for.
    static void EnumerateTextureFormats() {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        QV.d3d = d3d;
        QV.devices[QV.deviceIndex].type = D3DDEVTYPE_HAL;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.D3D_EnumTextureFormats();
        // The interface is lent to QV for the enumeration alone. Clearing the pointer before
        // Release leaves nothing dangling in the global.
        QV.d3d = nullptr;
        d3d->Release();
        QV.SetTextureFormat(16);
    }

    std::string Path(const std::string& name) const { return folder.path() + "/" + name; }
    static Bytes Read(const std::string& path) {
        // A file that cannot be opened gives an empty vector, just as an empty file does.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = Path(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static int32_t Count(QV_RESOURCE_TYPE kind) { return QV.ResourceList(kind).GetNumResources(); }
    static QVMaterial* Material(const std::string& name, int32_t method) {
        auto* m = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        m->SetRenderMethod(method);
        m->SetColor(255.0f, 255.0f, 255.0f);
        m->SetAlpha(255);
        return m;
    }
    static QVTexture* Texture(const std::string& name) {
        return static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
    }
    // A cube of 8 corners and 12 faces whose face pairs take the materials
    // in turn, with each face's stored vertex numbers set.
    static QVObject* Cube(QVShapeBuilder* builder, const std::vector<QVMaterial*>& materials) {
        builder->scaleU = builder->scaleV = 1.0f;
        QVObject* object = builder->BeginObject("box", 0);
        builder->BeginSegment("side", 12, 8);
        for (int i = 0; i < 8; ++i) {
            // Bit 0 of the number picks the sign of x, bit 1 of y and bit 2 of z: corner 5 (binary
            // 101) lies at (1, -1, 1). The table below relies on this numbering.
            builder->SetVertex(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        }
        const int quads[6][4] = {{0, 1, 3, 2}, {1, 5, 7, 3}, {5, 4, 6, 7},
                                 {4, 0, 2, 6}, {2, 3, 7, 6}, {4, 5, 1, 0}};
        for (int q = 0; q < 6; ++q) {
            // With two materials, sides 0, 2 and 4 take the first and sides 1, 3 and 5 the second.
            // The list must not be empty, or the modulo divides by zero.
            QVMaterial* m = materials[static_cast<size_t>(q) % materials.size()];
            builder->SetFaceFrontMaterial(m);
            builder->SetFaceBackMaterial(m);
            const int* c = quads[q];
            // Kept before the two EndFace calls move the cursor on, so that first[0] and first[1]
            // are the two triangles of this side.
            QV_FACE* first = builder->faceCursor;
            builder->SetFaceVertices(c[0], c[1], c[2]);
            // Each side has coordinates of its own.
            const auto u = static_cast<float>(2 * q);
            // Side q covers u from 2q to 2q + 1, so side 3 runs from 6 to 7. The gap between sides
            // means that a cube corner has different coordinates on each side it belongs to.
            builder->SetFaceUV(u, 0, u + 1, 0, u + 1, 1);
            builder->EndFace();
            builder->SetFaceVertices(c[0], c[2], c[3]);
            builder->SetFaceUV(u, 0, u + 1, 1, u, 1);
            builder->EndFace();
            // Both triangles share the diagonal from c[0] to c[2]: side 1 gives 1, 5, 7 and 1, 7,
            // 3.
            const int numbers[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
            for (int f = 0; f < 2; ++f) {
                std::memcpy(first[f].vertexNumbers, numbers[f], sizeof numbers[f]);
            }
        }
        builder->EndSegment();
        builder->EndObject();
        return object;
    }

    // Optional so that the device is made in SetUp after the base class is ready, and goes in
    // TearDown after the resources.
    std::optional<HubDevice> hub;
    TempDir folder;
};

} // namespace scenetest
