// The model reader's load, its bounded reads and chunk walk, and the
// top-level, texture and material chunks.
#include "engine/scene/QVQVOFileReader.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

// Turns a binary model file into a QVObject by walking nested chunks, which start with a 16-bit id
// and a 32-bit length. Load opens the file, checks the root id and passes the root to LQVO_Parse,
// which sends the chunks to their parsers; shaders are looked up and the object finished after the
// walk. The parsers share the read position, a limit set to the chunk at hand, and the texture and
// material tables, so textures have to come before the materials that index them. The first Refuse
// stops the walk, and Load then deletes what was made and returns null.
QVObject* QVEngine::LoadQVO(const std::string& name, long flags) {
    QVQVOFileReader reader(flags, name);
    return reader.Load();
}

QVQVOFileReader::QVQVOFileReader(long flagWord, const std::string& name)
    : flags(flagWord), fileName(name) {}

// Keeps the first reason, so a general message given after a more exact one has no effect.
void QVQVOFileReader::Refuse(const char* reason) {
    if (reason_.empty()) {
        reason_ = reason;
    }
}

// Tests a stored count before it is used for reading. The product is taken in 64 bits so a large
// count cannot wrap: 300 items of 4 bytes need 1200 and are refused when 1000 are left. Negative
// counts are refused too.
bool QVQVOFileReader::Fits(int64_t count, int64_t size, const char* what) {
    if (count < 0 || count * size > Left()) {
        Refuse(what);
        return false;
    }
    return true;
}

void QVQVOFileReader::Read(void* destination, int32_t bytes) {
    // A read past the limit is cut short and padded with zeros: with 2 bytes left, a 4-byte read
    // copies 2, clears 2 and moves the position by 2. The destination is thus filled in full, and
    // callers need no check of their own.
    const int32_t copied = static_cast<int32_t>(std::clamp<int64_t>(Left(), 0, bytes));
    if (copied > 0) {
        std::memcpy(destination, data_ + position_, static_cast<size_t>(copied));
    }
    std::memset(static_cast<unsigned char*>(destination) + copied, 0,
                static_cast<size_t>(bytes - copied));
    position_ += copied;
}

// Copies raw bytes, so T must be a plain value type whose size and byte order match the file's.
// Copying also spares the data from having to be aligned.
template <class T> T QVQVOFileReader::ReadValue() {
    T value{};
    Read(&value, sizeof value);
    return value;
}

int32_t QVQVOFileReader::LQVO_Read_dword() {
    return ReadValue<int32_t>();
}

float QVQVOFileReader::LQVO_Read_float() {
    return ReadValue<float>();
}

int16_t QVQVOFileReader::LQVO_Read_word() {
    return ReadValue<int16_t>();
}

uint8_t QVQVOFileReader::LQVO_Read_byte() {
    return ReadValue<uint8_t>();
}

std::string QVQVOFileReader::LQVO_Read_string() {
    std::string text;
    while (Left() > 0) {
        const char c = static_cast<char>(data_[position_++]);
        if (c == '\0') {
            break;
        }
        // Characters beyond 255 are dropped but still consumed, which leaves the position just
        // after the terminator for the next read. A string without one ends at the limit.
        if (text.size() < 255) {
            text.push_back(c);
        }
    }
    return text;
}

// The stored length counts the header itself: a chunk starting at 100 with length 50 ends at 150,
// and fails if its parent ends at 140. On failure header->end is not set, so callers must not use
// it before filling it in.
bool QVQVOFileReader::LQVO_BeginChunk(QV_CHUNKHEADER* header, int32_t parentEnd) {
    header->start = position_;
    const int32_t savedLimit = limit_;
    // The header belongs to the parent's space, so it is read under the parent's limit; the old
    // limit returns before the checks.
    limit_ = parentEnd;
    header->id = static_cast<uint16_t>(LQVO_Read_word());
    const auto length = static_cast<uint32_t>(LQVO_Read_dword());
    limit_ = savedLimit;
    header->length = static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX));
    // Added in 64 bits, because a damaged length near four thousand million would wrap in 32 bits
    // and look like a valid end.
    const int64_t end = static_cast<int64_t>(header->start) + length;
    if (length < kChunkHeader || end > parentEnd) {
        return false;
    }
    header->end = static_cast<int32_t>(end);
    return true;
}

// Jumps to the chunk's end however much its parser read, which is what lets unknown, skipped or
// partly read chunks pass without upsetting the next one.
void QVQVOFileReader::LQVO_EndChunk(const QV_CHUNKHEADER* header) {
    position_ = std::min(header->end, fileSize);
}

// Visits the chunks up to parentEnd in file order. It may be nested, as the material list does
// inside the top level, because the caller's limit is put back after each chunk. A chunk is at
// least as long as its header, so the position moves on with each turn.
void QVQVOFileReader::Walk(int32_t parentEnd,
                           const std::function<void(const QV_CHUNKHEADER&)>& dispatch,
                           bool topLevel) {
    const int32_t outer = limit_;
    while (!Refused() && position_ < parentEnd && position_ < fileSize) {
        QV_CHUNKHEADER header{};
        if (!LQVO_BeginChunk(&header, parentEnd)) {
            // Below the top level a short chunk only ends its parent's walk.
            if (topLevel && header.length == 0) {
                QV.FatalError("Error in file format", "LoadQVO");
                Refuse("a chunk of length 0");
            }
            break;
        }
        // Holds the parser inside its own chunk, so one that reads too much gets zeros and not its
        // neighbour's bytes.
        limit_ = header.end;
        dispatch(header);
        limit_ = outer;
        LQVO_EndChunk(&header);
    }
    limit_ = outer;
}

QVObject* QVQVOFileReader::Load() {
    if (!file.fopen(fileName)) {
        return nullptr;
    }
    fileSize = file.GetSize();
    data_ = file.GetBuffer();
    if (fileSize <= 0 || !data_) {
        file.fclose();
        return nullptr;
    }
    // Preset before parsing, so textures still have a format value when the file carries no format
    // list.
    std::fill(std::begin(formatValues), std::end(formatValues), uint8_t{255});
    QV_CHUNKHEADER root{};
    limit_ = fileSize;
    const bool whole = LQVO_BeginChunk(&root, fileSize);
    // Tested before the length, so a file of another kind returns null without a log message.
    if (root.id != QVO_ROOT) {
        file.fclose();
        return nullptr;
    }
    if (!whole) {
        // A root longer than the file: its chunks are read up to the file's end.
        root.end = fileSize;
    }
    LQVO_Parse(&root);
    file.fclose();
    // The buffer came from the file just closed, so the pointer must not outlive it.
    data_ = nullptr;
    if (Refused()) {
        QV.LogMessage(QV_LOG_ERROR, "LoadQVO: %s refused: %s", fileName.c_str(), reason_.c_str());
        DeleteOwnResources();
        return nullptr;
    }
    ResolveShaders();
    FinishObject();
    return object;
}

// Undoes a refused load: first the resources recorded in made_, then the object. Both are cleared
// so that no stale pointer stays behind.
void QVQVOFileReader::DeleteOwnResources() {
    for (QVEngineResource* resource : made_) {
        QV.DeleteResource(resource);
    }
    made_.clear();
    if (object) {
        QV.DeleteResource(object);
        object = nullptr;
    }
}

// Runs after the walk because materials store shader names only, and the shader chunks may come
// later in the file than the materials naming them.
void QVQVOFileReader::ResolveShaders() {
    for (int32_t m = 0; m < materialCount; ++m) {
        QVMaterial* material = materialTable[m];
        material->vertexShader = static_cast<QVVertexShader*>(
            QV.FindResource(material->vertexShaderName, QV_RESOURCE_VERTEXSHADER));
        material->pixelShader = static_cast<QVPixelShader*>(
            QV.FindResource(material->pixelShaderName, QV_RESOURCE_PIXELSHADER));
    }
}

void QVQVOFileReader::FinishObject() {
    object->animationLength = lastKeyFrame;
    object->CalculateBoundingBox();
    // With a pipeline mode set, an object without segment buffers is converted here, while one
    // that has them only gets its segments marked as converted. Mode 0 clears the mark.
    if (QV.settings.pipelineMode != 0) {
        if (!object->segmentBuffers) {
            object->ConvertToTnL();
        } else {
            for (const auto& s : object->segments) {
                s->flags |= QV_SEGMENT_CONVERTED;
            }
        }
        return;
    }
    for (const auto& s : object->segments) {
        s->flags &= ~static_cast<uint32_t>(QV_SEGMENT_CONVERTED);
    }
}

void QVQVOFileReader::LQVO_Parse(QV_CHUNKHEADER* root) {
    object = static_cast<QVObject*>(QV.CreateResource(fileName, QV_RESOURCE_OBJECT));
    if (!object) {
        Refuse("no object could be made");
        return;
    }
    // Bit 4 of flags leaves out the texture chunks and bit 1 the materials, so flags 5 skips both.
    // Walk still steps over their bytes.
    const bool textures = (flags & 4) == 0;
    Walk(root->end, [&](const QV_CHUNKHEADER& h) {
        switch (h.id) {
        case QVO_OBJECT_NAME:
            LQVO_Parse_ObjectName();
            break;
        case QVO_TEXTURES:
            if (textures)
                LQVO_Parse_TextureList();
            break;
        case QVO_TEXTURE_ALPHA:
            if (textures)
                LQVO_Parse_TextureFlags(alphaFlags);
            break;
        case QVO_TEXTURE_STAGE:
            if (textures)
                LQVO_Parse_TextureFlags(stageValues);
            break;
        case QVO_TEXTURE_FORMAT:
            if (textures)
                LQVO_Parse_TextureFlags(formatValues);
            break;
        case QVO_TEXTURE_MULTI:
            if (textures)
                LQVO_Parse_TextureFlags(multiFlags);
            break;
        case QVO_MATERIALS:
            if ((flags & 1) == 0) {
                LQVO_Parse_MaterialList(const_cast<QV_CHUNKHEADER*>(&h));
            }
            break;
        case QVO_SEGMENTS:
            LQVO_Parse_Segments(const_cast<QV_CHUNKHEADER*>(&h));
            break;
        case QVO_CAMERA:
            LQVO_Parse_Camera();
            break;
        case QVO_OBJECT_BOX:
            LQVO_Parse_ObjectBBox();
            break;
        case QVO_VERTEX_SHADERS1:
            LQVO_Parse_VertexShaders(1);
            break;
        case QVO_VERTEX_SHADERS2:
            LQVO_Parse_VertexShaders(2);
            break;
        case QVO_VERTEX_SHADERS3:
            LQVO_Parse_VertexShaders(3);
            break;
        case QVO_PIXEL_SHADERS1:
            LQVO_Parse_PixelShaders(1);
            break;
        case QVO_PIXEL_SHADERS3:
            LQVO_Parse_PixelShaders(3);
            break;
        case QVO_PIXEL_SHADERS4:
            LQVO_Parse_PixelShaders(4);
            break;
        default:
            break;
        }
    }, true);
}

void QVQVOFileReader::LQVO_Parse_ObjectName() {
    object->name = LQVO_Read_string();
}

void QVQVOFileReader::LQVO_Parse_TextureFlags(uint8_t* table) {
    const int32_t count = LQVO_Read_word();
    // When Fits fails it has already recorded its own reason, so the message below is kept only
    // for a count over the maximum. The same test guards the texture list.
    if (count > kMaxFileTextures || !Fits(count, 1, "a texture flag list longer than its chunk")) {
        Refuse("more than 256 textures");
        return;
    }
    textureCount = std::max(count, 0);
    // One byte per texture, at the same index as in the texture list. The table passed in must
    // have room for kMaxFileTextures entries.
    Read(table, textureCount);
}

namespace {

// The file name and extension of a stored name, without folder or drive.
std::string FileNamePart(const std::string& stored) {
    // In "textures\wall.tga" the cut is at 8, which leaves "wall.tga"; a name without a separator
    // is kept whole.
    const size_t cut = stored.find_last_of("/\\:");
    return (cut == std::string::npos ? stored : stored.substr(cut + 1)).substr(0, 255);
}

} // namespace

void QVQVOFileReader::LQVO_Parse_TextureList() {
    const int32_t count = LQVO_Read_word();
    // A size of 1 is the least a stored name can take, since even an empty one has its terminator.
    if (count > kMaxFileTextures || !Fits(count, 1, "a texture list longer than its chunk")) {
        Refuse("more than 256 textures");
        return;
    }
    textureCount = std::max(count, 0);
    for (int32_t i = 0; i < textureCount; ++i) {
        const std::string stored = LQVO_Read_string();
        // An alpha flag overrides the format list. Both lists are consulted here, so they have to
        // come earlier in the file than the names.
        if (alphaFlags[i] != 0) {
            formatValues[i] = 1;
        }
        QV.SetTextureFormat(formatValues[i]);
        QVTexture* texture = QV.LoadTexture(FileNamePart(stored));
        // A failed load still fills its place with null, because materials refer to textures by
        // position and later ones must not move up.
        textureTable[i] = texture;
        if (texture) {
            texture->alphaFlag = alphaFlags[i];
            texture->modelFlag = multiFlags[i];
        } else if (QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_WARNING, "Texture not loaded - %s", stored.c_str());
        }
    }
}

// A name chunk starts a material, the chunks after it fill it in, and the end chunk closes it.
// Chunks outside such a run are ignored, and a material without an end chunk does not reach
// materialTable.
void QVQVOFileReader::LQVO_Parse_MaterialList(QV_CHUNKHEADER* header) {
    QVMaterial* material = nullptr;
    Walk(header->end, [&](const QV_CHUNKHEADER& h) {
        if (h.id == QVO_MAT_NAME) {
            material = static_cast<QVMaterial*>(
                QV.CreateResource(LQVO_Read_string(), QV_RESOURCE_MATERIAL));
            if (!material) {
                Refuse("no material could be made");
                return;
            }
            // Recorded at once, so a load refused halfway through this material can still delete
            // it.
            made_.push_back(material);
            material->SetColor(255.0f, 255.0f, 255.0f);
            material->SetAlpha(255);
            material->stageCount = 1;
            material->renderStyle = QV.defaultRenderStyle;
            // -1 means no texture; without the reset, a layer this material leaves out would
            // inherit the previous material's index.
            std::fill(std::begin(pendingTextures_), std::end(pendingTextures_), -1);
            return;
        }
        if (material) {
            ParseMaterialChunk(h, material);
        }
        if (h.id == QVO_MAT_END) {
            material = nullptr;
        }
    });
}

namespace {

std::string Bounded(const std::string& text, size_t longest) {
    return text.substr(0, longest);
}

} // namespace

void QVQVOFileReader::ParseMaterialChunk(const QV_CHUNKHEADER& header, QVMaterial* m) {
    switch (header.id) {
    case QVO_MAT_METHOD:
        m->renderMethod = LQVO_Read_dword();
        break;
    case QVO_MAT_STAGES:
        m->stageCount = static_cast<uint8_t>(LQVO_Read_dword());
        break;
    case QVO_MAT_TEXTURE0:
        // Indices are only parked here; EndMaterial checks them against textureCount and turns
        // them into pointers.
        pendingTextures_[0] = LQVO_Read_dword();
        break;
    case QVO_MAT_TEXTURES7:
    case QVO_MAT_TEXTURES15: {
        const int32_t stages = header.id == QVO_MAT_TEXTURES7 ? 7 : 15;
        for (int32_t k = 1; k <= stages; ++k) {
            pendingTextures_[k] = LQVO_Read_dword();
        }
        break;
    }
    case QVO_MAT_ENVMAP0:
    case QVO_MAT_ENVMAPS7:
    case QVO_MAT_ENVMAPS15: {
        const int32_t first = header.id == QVO_MAT_ENVMAP0 ? 0 : 1;
        const int32_t last =
            header.id == QVO_MAT_ENVMAP0 ? 0 : (header.id == QVO_MAT_ENVMAPS7 ? 7 : 15);
        for (int32_t k = first; k <= last; ++k) {
            m->environmentMap[k] = LQVO_Read_byte();
            m->environmentAxis[k] = LQVO_Read_byte();
        }
        break;
    }
    case QVO_MAT_COLOUR: {
        // Read into locals first, because C++ does not fix the order in which a call's arguments
        // are evaluated and the colours could be swapped.
        const float red = LQVO_Read_float(), green = LQVO_Read_float();
        const float blue = LQVO_Read_float();
        m->SetColor(red, green, blue);
        m->diffuse[3] = LQVO_Read_float();
        break;
    }
    case QVO_MAT_BUMP:
        m->bumpScale = static_cast<DWORD>(LQVO_Read_dword());
        for (DWORD& element : m->bumpMatrix) {
            element = static_cast<DWORD>(LQVO_Read_dword());
        }
        break;
    case QVO_MAT_SPECULAR: {
        const float red = LQVO_Read_float(), green = LQVO_Read_float();
        const float blue = LQVO_Read_float();
        m->specular[3] = 0.0f;
        m->SetSpecular(red, green, blue, 0.0f);
        m->specular[3] = LQVO_Read_float();
        m->power = LQVO_Read_float();
        break;
    }
    case QVO_MAT_TWO_SIDED:
        m->cull = LQVO_Read_byte();
        break;
    case QVO_MAT_VERTEX_SHADER:
        m->vertexShaderName = Bounded(LQVO_Read_string(), kShaderNameLength);
        break;
    case QVO_MAT_PIXEL_SHADER:
        m->pixelShaderName = Bounded(LQVO_Read_string(), kShaderNameLength);
        break;
    case QVO_MAT_NEXT:
        m->nextName = Bounded(LQVO_Read_string(), kNextNameLength);
        break;
    case QVO_MAT_EFFECT:
        m->effectName = Bounded(LQVO_Read_string(), kEffectNameLength);
        m->effect = m->effectName.empty() ? nullptr : QV.LoadMaterialEffect(m->effectName);
        break;
    case QVO_STYLE_NAME: {
        const std::string name = Bounded(LQVO_Read_string(), kStyleNameLength);
        // Clearing the whole array first ends the copied name with a zero, provided
        // kStyleNameLength stays below the array's size.
        std::memset(m->renderStyle.name, 0, sizeof m->renderStyle.name);
        std::memcpy(m->renderStyle.name, name.data(), name.size());
        break;
    }
    case QVO_STYLE_BOOLS:
        // Three chunks share renderStates: entries 0 to 6 here, 7 to 9 from the values and 10 to
        // 20 from the enums. A style chunk that is absent leaves the defaults copied from
        // defaultRenderStyle.
        Read(m->renderStyle.renderStates, 7 * 4);
        break;
    case QVO_STYLE_VALUES:
        Read(m->renderStyle.renderStates + 7, 3 * 4);
        break;
    case QVO_STYLE_ENUMS:
        Read(m->renderStyle.renderStates + 10, 11 * 4);
        break;
    case QVO_STYLE_STAGES:
        // Copied straight into memory, so the layout of stages, like that of samplers below, is
        // part of the file format.
        Read(m->renderStyle.stages, sizeof m->renderStyle.stages);
        break;
    case QVO_STYLE_SAMPLERS:
        Read(m->renderStyle.samplers, sizeof m->renderStyle.samplers);
        break;
    case QVO_MAT_END:
        EndMaterial(m);
        break;
    default:
        break;
    }
}

void QVQVOFileReader::EndMaterial(QVMaterial* material) {
    if (materialCount >= kMaxFileMaterials) {
        Refuse("more than 512 materials");
        return;
    }
    for (int32_t k = 0; k < kMaterialLayers; ++k) {
        const int32_t n = pendingTextures_[k];
        // An index outside the list gives an empty layer: with 3 textures loaded, 2 is the last
        // valid index, and 3 or -1 gives null.
        material->textures[k] = n >= 0 && n < textureCount ? textureTable[n] : nullptr;
    }
    materialTable[materialCount++] = material;
}

} // namespace Quorvane
