// Preparing a loaded level for drawing: its lightmaps and textures, one
// material per face, and the buffers that hold its faces. Plain faces give
// every index a vertex of its own in large shared buffers; patches are
// tessellated into buffers of their own (see QVBspPatch.cpp).
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/render/QVMaterial.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

// Builds what a level needs for drawing out of its checked records. Load calls LoadLightmaps,
// LoadTextures and PrepareBSPData in that order, each using the lists the one before has filled.
// PrepareBSPData gives each face a material, shared by name with like faces, and copies plain
// faces into the current vertex buffer, which stays locked while it is being filled. AllocVBuffer
// opens such a buffer and CloseVBuffer finishes it with its indices, so the calls must come in
// pairs. FreeDrawing undoes it all and also copes with a buffer still open.
constexpr int32_t kStagingIndices = 65535;
constexpr int32_t kLightmapMethod = 112;
constexpr int32_t kPlainMethod = 8;

bool HasBumpTextures() {
    return QV.defaultFormats[QV_FORMAT_V8U8] != -1;
}

// The part of a name after its last "/".
std::string FilePart(const std::string& name) {
    // Keeps the extension and looks only for "/", unlike Stem.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A file name without folder and extension.
std::string Stem(const std::string& name) {
    // Without a separator the search returns npos, and adding 1 wraps it to 0, so the whole name
    // is kept. "walls/brick.tga" becomes "brick".
    std::string file = name.substr(name.find_last_of("/\\") + 1);
    return file.substr(0, file.rfind('.'));
}

// The position of a resource in its list, -1 for none.
int32_t ListPosition(const QVEngineResource* resource) {
    return resource ? QV.ResourceList(QV_RESOURCE_TEXTURE).GetResourceIndex(resource) : -1;
}

DWORD FloatBits(float value) {
    DWORD bits = 0;
    // Direct3D takes float states as raw 32-bit values. Copying the bytes keeps the pattern, so
    // 1.0f becomes 0x3F800000, where a cast would give 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A fresh material named so, white and opaque; null when it cannot be made.
QVMaterial* NewMaterial(const std::string& name, long method) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
    if (material) {
        material->SetRenderMethod(method);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
        material->SetEnvironmentMap(0);
    }
    return material;
}

// Searches "leveltex" below the start path for the file part of the name.
std::string FindLevelTexture(const std::string& name) {
    // Going to the start path first makes the result independent of the folder an earlier search
    // left behind.
    QV.fileSystem.GoStartPath();
    QV.fileSystem.ChangeDir("leveltex");
    std::string found;
    QVBspEngine::SearchForTexture(FilePart(name), found);
    return found;
}

} // namespace

QVBsp::QVBsp() {
    type = QV_RESOURCE_BSP;
}

QVBsp::~QVBsp() {
    FreeDrawing();
}

void QVBsp::FreeDrawing() {
    // A buffer that is still being filled has to be unlocked before it is freed below.
    if (writePosition_ && currentBuffer && currentBuffer->vertexBuffer) {
        QV.UnlockVertexBuffer(currentBuffer->vertexBuffer);
    }
    writePosition_ = nullptr;
    // Must come before the lightmap lists are cleared, as it needs both the records and the
    // textures.
    UnlockAllLightmaps();
    for (const auto& buffer : buffers_) {
        // The records hold plain device pointers, so these are released by hand before clear()
        // destroys the records. Textures are merely forgotten here, not freed.
        QV.FreeVertexBuffer(buffer->vertexBuffer);
        QV.FreeIndexBuffer(buffer->indexBuffer);
    }
    buffers_.clear();
    firstBuffer = currentBuffer = nullptr;
    faceData.clear();
    lightmapRecords.clear();
    lightmapTextures.clear();
    textureTextures.clear();
    indexStaging_.clear();
    cameraCluster = -3;
}

bool Has32BitTextures() {
    return QV.defaultFormats[QV_FORMAT_RGBA8888] != -1;
}

void QVBspEngine::LoadShaderMaps(long shader) {
    QVBSP_SHADERDEF* def = shaders[shader].def;
    // A shader without a definition has nothing to load. A pass with numMaps 0 uses the face's
    // lightmap and is skipped by the inner loop.
    for (int32_t p = 0; def && p < def->numPasses; ++p) {
        QVBSP_SHADERPASS& pass = def->passes[p];
        for (int32_t m = 0; m < pass.numMaps; ++m) {
            QV.SetTextureFormat(Has32BitTextures() ? 16 : 4);
            QV.settings.textureReduction = -1;
            const std::string found = FindLevelTexture(pass.maps[m]);
            // A map that isn't found leaves a null slot, and the others are still loaded.
            pass.textures[m] = found.empty() ? nullptr : QV.LoadTexture(found);
        }
    }
    // FindLevelTexture changed the current folder, so it is set back for the caller.
    QV.fileSystem.GoStartPath();
}

bool QVBsp::LoadLightmaps() {
    QV.settings.textureReduction = -1;
    QV.SetTextureFormat(Has32BitTextures() ? 16 : 0);
    const size_t count = static_cast<size_t>(lightmapCount);
    // Both lists get a slot for each lightmap, loaded or not, so that one number indexes them
    // alike.
    lightmapTextures.assign(count, nullptr);
    lightmapRecords.assign(count, BSP_LIGHTMAP{});
    for (size_t n = 0; n < count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%slm%zu.tga", id, n);
        int32_t width = 0;
        int32_t height = 0;
        uint8_t* texels = QVImage::LoadTGA(name, &width, &height);
        // A missing image is tolerated: its texture stays null and its loaded copy empty, which
        // DrawDynamicLight checks for.
        if (!texels) {
            continue;
        }
        // The lighting code works with fixed rows of 128 texels, so another size would break its
        // addressing and the level is refused. The texels are freed first, as they belong to this
        // method.
        if (width != kLightmapSide || height != kLightmapSide) {
            QV.free(texels);
            QV.LogMessage(QV_LOG_ERROR, "BSP level %s refused: lightmap %s is not 128 x 128",
                          this->name.c_str(), name);
            return false;
        }
        const size_t bytes = size_t{kLightmapSide} * kLightmapSide * 4;
        for (size_t i = 0; i < bytes; i += 4) {
            // Swaps the first and third colour bytes, giving the order in which DrawDynamicLight
            // adds light and the copy methods upload.
            std::swap(texels[i], texels[i + 2]);
        }
        // Keeps an unlit original, from which the working copy is renewed whenever lights change.
        lightmapRecords[n].loaded.assign(texels, texels + bytes);
        lightmapRecords[n].working = lightmapRecords[n].loaded;
        QV.free(texels);
        lightmapTextures[n] = QV.LoadTexture(name);
    }
    return true;
}

void QVBsp::LoadTextures() {
    textureTextures.assign(textures.size(), nullptr);
    // -7 marks a texture without a shader; PrepareBSPData tests for any negative value.
    textureShaders.assign(textures.size(), -7);
    for (size_t t = 0; t < textures.size(); ++t) {
        QV.SetTextureFormat(0);
        QV.settings.textureReduction = -1;
        // A name may fill all 64 bytes with no terminator, so the copy has one zero byte more.
        char name[sizeof textures[t].name + 1] = {};
        std::memcpy(name, textures[t].name, sizeof textures[t].name);
        // A shader of the same name takes precedence over an image file, and the file search is
        // then skipped.
        const long shader = BspEngine().FindShader(name);
        if (shader >= 0) {
            const QVBSP_SHADERDEF* def = BspEngine().shaders[shader].def;
            textureShaders[t] = static_cast<int32_t>(shader);
            // The first map of the first pass stands for the whole shader in textureTextures.
            textureTextures[t] = def ? def->passes[0].textures[0] : nullptr;
            continue;
        }
        const std::string found = FindLevelTexture(name);
        if (found.empty()) {
            continue;
        }
        textureTextures[t] = QV.LoadTexture(found);
        if (!textureTextures[t] && QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_WARNING, "Texture not found: %s", name);
        }
        // For "walls/brick" this is "brick_b.pcx". The loaded texture isn't stored here, because
        // MakeMaterial looks it up by that name.
        const std::string bump = FilePart(name) + "_b.pcx";
        if (QV.fileSystem.FileExists(bump) && HasBumpTextures()) {
            // The format setting is global, so it is put back after the bump texture.
            QV.SetTextureFormat(15);
            QV.LoadTexture(bump);
            QV.SetTextureFormat(0);
        }
    }
}

QVTexture* QVBsp::FaceLightmap(int32_t lightmap) const {
    if (lightmapTextures.empty()) {
        return nullptr;
    }
    // Negative numbers are raised to 0, so such a face gets the first lightmap. The upper end
    // isn't checked; PrepareBSPData has to limit the number first.
    return lightmapTextures[static_cast<size_t>(std::max(lightmap, 0))];
}

QVMaterial* QVBsp::MakeMaterial(QVTexture* texture, QVTexture* lightmap) {
    if (!texture) {
        // A face whose texture is missing is drawn with the first texture in the engine's list.
        texture = static_cast<QVTexture*>(QV.ResourceList(QV_RESOURCE_TEXTURE).GetResource(0));
    }
    char name[64];
    // The name is the lookup key, made of the level's id and both list positions. Positions 5 and
    // 12 end it in "t5l12", and no lightmap gives -1. Faces with the same pair thus share one
    // material.
    std::snprintf(name, sizeof name, "%st%il%i", id, ListPosition(texture), ListPosition(lightmap));
    if (QVEngineResource* found = QV.FindResource(name, QV_RESOURCE_MATERIAL)) {
        return static_cast<QVMaterial*>(found);
    }
    QVTexture* bump = texture ? static_cast<QVTexture*>(QV.FindResource(
                                    Stem(texture->name) + "_b.pcx", QV_RESOURCE_TEXTURE))
                              : nullptr;
    // Bump mapping is used only with a lightmap; otherwise a bump texture found here is ignored.
    const bool bumped = bump && lightmap;
    QVMaterial* material = NewMaterial(name, !lightmap ? kPlainMethod
                                             : bumped  ? kBumpLightmapMethod
                                                       : kLightmapMethod);
    if (!material) {
        return nullptr;
    }
    if (bumped) {
        QV.RegisterRenderMethod(kBumpLightmapMethod, BumpLightmapCallback, 0);
        for (int32_t i = 0; i < 4; ++i) {
            material->bumpMatrix[i] = FloatBits(bumpMatrix[i]);
        }
        material->bumpScale = FloatBits(1.0f);
        material->SetTexture(0, texture);
        material->SetTexture(1, bump);
        material->SetTexture(2, lightmap);
        return material;
    }
    material->SetTexture(0, texture);
    // Without a lightmap the texture itself fills the second slot, so that slot isn't left unset.
    material->SetTexture(1, lightmap ? lightmap : texture);
    return material;
}

QVMaterial* QVBsp::MakeShaderMaterial(long shader, QVTexture* lightmap) {
    char name[64];
    std::snprintf(name, sizeof name, "%st%lil%i", id, shader, ListPosition(lightmap));
    if (QVEngineResource* found = QV.FindResource(name, QV_RESOURCE_MATERIAL)) {
        return static_cast<QVMaterial*>(found);
    }
    QVMaterial* material = NewMaterial(name, kShaderPassMethod);
    const QVBSP_SHADERDEF* def = BspEngine().shaders[shader].def;
    // With no usable pass the material is returned without textures, or null if it couldn't be
    // made.
    if (!material || !def || def->numPasses < 1) {
        return material;
    }
    material->SetTexture(0, def->passes[0].textures[0]);
    // A single pass puts the lightmap in the second slot. With more passes, the slot takes the
    // first map of the second pass, and the lightmap counts only in the name.
    if (def->numPasses == 1) {
        material->SetTexture(1, lightmap ? lightmap : def->passes[0].textures[0]);
    } else {
        material->SetTexture(1, def->passes[1].textures[0]);
    }
    return material;
}

BSPmeshbuffer_t* QVBsp::AllocVBuffer() {
    buffers_.push_back(std::make_unique<BSPmeshbuffer_t>());
    BSPmeshbuffer_t* buffer = buffers_.back().get();
    buffer->vertexFormat = kBspVertexFormat;
    buffer->vertexSize = kBspVertexSize;
    if (QV.device) {
        buffer->vertexBuffer =
            QV.MakeVertexBuffer(kBspVertexFormat, kBspVertexSize, kBspBufferVertices + 1, 0);
    }
    // The buffer stays locked from here until CloseVBuffer or FreeDrawing. A null write position,
    // as when there is no device, makes AddVertex count without writing.
    writePosition_ = buffer->vertexBuffer
                         ? static_cast<uint8_t*>(QV.LockVertexBuffer(buffer->vertexBuffer))
                         : nullptr;
    currentBuffer = buffer;
    return buffer;
}

IDirect3DIndexBuffer9* QVBsp::MakeIndices(const uint16_t* list, long count) {
    // Null is the normal result without a device or for an empty list, not an error.
    if (!QV.device || count <= 0) {
        return nullptr;
    }
    const UINT bytes = static_cast<UINT>(count) * sizeof(uint16_t);
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result =
        QV.device->CreateIndexBuffer(bytes, QV.settings.writeOnlyBuffers ? D3DUSAGE_WRITEONLY : 0,
                                     D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr);
    if (FAILED(result)) {
        QV.FatalError(QV.GetErrorString(result), "MakeIndexBuffer");
        return nullptr;
    }
    if (void* into = QV.LockIndexBuffer(buffer, static_cast<int32_t>(bytes))) {
        // The indices are copied, so the caller may reuse or free its list at once.
        std::memcpy(into, list, bytes);
    }
    QV.UnlockIndexBuffer(buffer);
    return buffer;
}

void QVBsp::CloseVBuffer(long indexCount) {
    if (writePosition_) {
        QV.UnlockVertexBuffer(currentBuffer->vertexBuffer);
        writePosition_ = nullptr;
    }
    currentBuffer->vertexCount = currentVertexCount;
    currentBuffer->indexCount = static_cast<int32_t>(indexCount);
    // Takes the staged indices from the start of the list, which is why NextVBuffer sets the index
    // count back to 0 afterwards.
    currentBuffer->indexBuffer = MakeIndices(indexStaging_.data(), indexCount);
}

void QVBsp::NextVBuffer() {
    // Has to come first, since AllocVBuffer replaces both currentBuffer and the write position
    // that closing needs.
    CloseVBuffer(currentIndexCount);
    BSPmeshbuffer_t* previous = currentBuffer;
    // Links the buffers in the order they are filled, starting at firstBuffer. Patch buffers are
    // not part of this chain.
    previous->next = AllocVBuffer();
    currentVertexCount = 0;
    currentIndexCount = 0;
}

long QVBsp::AddVertex(long vertex) {
    if (writePosition_) {
        const BSPvert_t& v = verts[static_cast<size_t>(vertex)];
        const float head[6] = {v.position[0], v.position[2], v.position[1],
                               v.normal[0],   v.normal[2],   v.normal[1]};
        const uint32_t white = 0xFFFFFFFF;
        std::memcpy(writePosition_, head, sizeof head);
        std::memcpy(writePosition_ + 24, &white, 4);
        std::memcpy(writePosition_ + 28, v.texture, 8);
        std::memcpy(writePosition_ + 36, v.lightmap, 8);
        writePosition_ += kBspVertexSize;
    }
    // Returns the vertex's number within the current buffer, not within the level.
    return currentVertexCount++;
}

void QVBsp::PreparePlainFace(long f) {
    const BSPface_t& face = faces[static_cast<size_t>(f)];
    // Checked before the first vertex is added, so a face is not divided between two buffers. Its
    // index count equals the vertices it will add, one for each index.
    if (face.indexCount + currentVertexCount > kBspBufferVertices) {
        NextVBuffer();
    }
    BSPfacedata_t& data = faceData[static_cast<size_t>(f)];
    data.buffer = currentBuffer;
    data.firstIndex = currentIndexCount;
    data.firstVertex = currentVertexCount;
    data.triangles = 0;
    for (int32_t i = 0; i < face.indexCount; ++i) {
        // The file's indices count from the face's first vertex, so face.vertex is added to reach
        // the level's list.
        const long vertex = AddVertex(face.vertex + indices[static_cast<size_t>(face.index + i)]);
        indexStaging_[static_cast<size_t>(currentIndexCount++)] = static_cast<uint16_t>(vertex);
        // Counts a triangle at each third index, so 7 indices make 2 triangles and the last one is
        // left over.
        if (i % 3 == 2) {
            ++data.triangles;
        }
    }
}

void QVBsp::PrepareBSPData() {
    indexStaging_.assign(
        static_cast<size_t>(std::max<int32_t>(BspEngine().maxIndices, kStagingIndices)), 0);
    currentVertexCount = 0;
    currentIndexCount = 0;
    faceData.assign(faces.size(), BSPfacedata_t{});
    // Opened even for a level without plain faces, so the closing call at the end has a buffer to
    // work on.
    firstBuffer = AllocVBuffer();
    for (size_t f = 0; f < faces.size(); ++f) {
        BSPface_t& face = faces[f];
        // Numbers out of range are set to 0 in the face itself, so the lighting code later sees
        // the corrected value too.
        if (face.lightmap >= lightmapCount) {
            face.lightmap = 0;
        }
        if (face.texture < 0 || static_cast<size_t>(face.texture) >= textures.size()) {
            face.texture = 0;
        }
        const size_t t = static_cast<size_t>(face.texture);
        // Guards against a level with no textures, where 0 is out of range as well.
        const int32_t shader = t < textureShaders.size() ? textureShaders[t] : -7;
        QVTexture* lightmap = FaceLightmap(face.lightmap);
        BSPfacedata_t& data = faceData[f];
        if (shader < 0) {
            data.material =
                MakeMaterial(t < textureTextures.size() ? textureTextures[t] : nullptr, lightmap);
            data.shader = -7;
        } else {
            data.material = MakeShaderMaterial(shader, lightmap);
            data.shader = static_cast<int16_t>(shader);
        }
        if (face.type == BSP_FACE_POLYGON || face.type == BSP_FACE_MESH) {
            PreparePlainFace(static_cast<long>(f));
        } else if (face.type == BSP_FACE_PATCH) {
            // The patch goes into its own buffer and leaves currentBuffer open, so plain faces
            // after it continue where the last one stopped.
            PreparePatch(static_cast<long>(f));
        }
    }
    // The last buffer hasn't been closed by NextVBuffer, so without this call it would stay locked
    // and have no indices.
    CloseVBuffer(currentIndexCount);
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<uint16_t>().swap(indexStaging_);
}

} // namespace Quorvane
