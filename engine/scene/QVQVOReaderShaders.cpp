// The model reader's shader lists and scene camera.
#include "engine/core/QVEngine.h"
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVQVOFileReader.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

// Reads shader lists and the scene camera from a model, turning records of several format versions
// into engine resources. A shader record is gathered in a StoredShader first, and its texts pass
// on only once CreateResource has made a shader; otherwise they are freed with the record. A name
// that is already known keeps its present resource. Data that is not used must still be stepped
// over, because the next record begins right after it.
char* QVQVOFileReader::ReadText(int32_t* size) {
    const int32_t bytes = LQVO_Read_dword();
    *size = 0;
    if (!Fits(bytes, 1, "a shader text longer than its chunk")) {
        return nullptr;
    }
    // One byte more than stored, so that the text always ends with a NUL.
    auto* text = static_cast<char*>(QV.malloc(bytes + 1));
    if (!text) {
        // When memory runs out the position is moved by hand, so that the next field is read from
        // its right place.
        position_ += bytes;
        return nullptr;
    }
    Read(text, bytes);
    *size = bytes;
    return text;
}

namespace {

// The texts of one stored shader record until a shader takes them.
struct StoredShader {
    std::string name;
    // The low 16 bits hold the declaration id or format code, the high 16 bits the profile in the
    // newest record version.
    int32_t value = 0;
    int32_t kind = QV_SHADER_ASSEMBLY;
    char* texts[3] = {};
    int32_t sizes[3] = {};
    int32_t constants = 0;

    // Frees the texts no shader has taken, which covers each early return and continue in the
    // parse loops.
    ~StoredShader() {
        for (char* text : texts) {
            QV.free(text);
        }
    }
    // The caller owns the text from here on; clearing the entry keeps the destructor from freeing
    // it as well.
    char* Take(int32_t i) {
        char* text = texts[i];
        texts[i] = nullptr;
        return text;
    }
};

template <class Shader>
void AddConstants(QVQVOFileReader* reader, Shader* shader, int32_t count, int32_t recordBytes) {
    for (int32_t c = 0; c < count; ++c) {
        QV_VERTEX_SHADER_CONSTANT* constant = shader->AddConstant();
        // Zeroed first, so that a short record leaves the rest of the constant 0. The bytes are
        // read even if no constant could be added, to stay in step with the data.
        unsigned char stored[kConstantRecord] = {};
        reader->Read(stored, recordBytes);
        if (constant) {
            std::memcpy(constant, stored, sizeof stored);
        }
    }
}

} // namespace

// Version 1 has one text and short constants, version 2 three texts and short constants; version 3
// adds the kind, the profile and full-size constants.
void QVQVOFileReader::LQVO_Parse_VertexShaders(int32_t version) {
    const int32_t count = LQVO_Read_word();
    const int32_t recordBytes = version == 3 ? kConstantRecord : kShortConstantRecord;
    for (int32_t r = 0; r < count && !Refused(); ++r) {
        StoredShader stored;
        stored.name = LQVO_Read_string();
        stored.value = LQVO_Read_dword();
        stored.kind = version == 3 ? LQVO_Read_dword() : QV_SHADER_ASSEMBLY;
        const int32_t texts = version == 1 ? 1 : 3;
        for (int32_t t = 0; t < texts && !Refused(); ++t) {
            stored.texts[t] = ReadText(&stored.sizes[t]);
        }
        stored.constants = LQVO_Read_dword();
        if (Refused() || !Fits(stored.constants, recordBytes, "more constants than their chunk")) {
            return;
        }
        if (QV.FindResource(stored.name, QV_RESOURCE_VERTEXSHADER)) {
            // Fits has already shown that the constants lie inside the chunk, so the position can
            // jump over them.
            position_ += stored.constants * recordBytes;
            continue;
        }
        auto* shader =
            static_cast<QVVertexShader*>(QV.CreateResource(stored.name, QV_RESOURCE_VERTEXSHADER));
        if (!shader) {
            position_ += stored.constants * recordBytes;
            continue;
        }
        AddConstants(this, shader, stored.constants, recordBytes);
        shader->declarationId = stored.value & 0xFFFF;
        // The unsigned shift keeps a set top bit from giving a negative profile. A value of
        // 0x00020005 gives profile 2 and declaration id 5.
        shader->profile =
            version == 3 ? static_cast<int32_t>(static_cast<uint32_t>(stored.value) >> 16) : 0;
        shader->kind = stored.kind;
        shader->sourceSize = stored.sizes[0];
        shader->source = stored.Take(0);
        shader->extraSize = stored.sizes[1];
        shader->extraText = stored.Take(1);
        shader->declarationSize = stored.sizes[2];
        shader->declarationText = stored.Take(2);
        if (version == 3 && shader->kind == QV_SHADER_NONE) {
            continue;
        }
        const char* text = shader->declarationText;
        // In version 3 a text that begins with a carriage return counts as no declaration. Without
        // a usable text, or when parsing fails, the declaration is looked up by declarationId,
        // which must be set by then.
        const bool ownDeclaration =
            version >= 2 && text && text[0] != '\0' && !(version == 3 && text[0] == '\r');
        D3DVERTEXELEMENT9 elements[kMaxDeclElements] = {};
        if (ownDeclaration && QV.ParseVertexDecl(text, elements)) {
            shader->Initialize(elements);
        } else {
            shader->Initialize(QVEngine::GetVertexShaderDecl(shader->declarationId));
        }
    }
}

void QVQVOFileReader::LQVO_Parse_PixelShaders(int32_t version) {
    const int32_t count = LQVO_Read_word();
    // Here only version 1 has short constants, and kind and profile come with version 4.
    const int32_t recordBytes = version == 1 ? kShortConstantRecord : kConstantRecord;
    for (int32_t r = 0; r < count && !Refused(); ++r) {
        StoredShader stored;
        stored.name = LQVO_Read_string();
        stored.value = LQVO_Read_dword();
        stored.kind = version == 4 ? LQVO_Read_dword() : QV_SHADER_ASSEMBLY;
        stored.texts[0] = ReadText(&stored.sizes[0]);
        stored.constants = LQVO_Read_dword();
        if (Refused() || !Fits(stored.constants, recordBytes, "more constants than their chunk")) {
            return;
        }
        if (QV.FindResource(stored.name, QV_RESOURCE_PIXELSHADER)) {
            position_ += stored.constants * recordBytes;
            continue;
        }
        auto* shader =
            static_cast<QVPixelShader*>(QV.CreateResource(stored.name, QV_RESOURCE_PIXELSHADER));
        if (!shader) {
            position_ += stored.constants * recordBytes;
            continue;
        }
        AddConstants(this, shader, stored.constants, recordBytes);
        shader->formatCode = stored.value & 0xFFFF;
        shader->profile =
            version == 4 ? static_cast<int32_t>(static_cast<uint32_t>(stored.value) >> 16) : 0;
        shader->kind = stored.kind;
        shader->sourceSize = stored.sizes[0];
        shader->source = stored.Take(0);
        shader->Initialize();
    }
}

void QVQVOFileReader::LQVO_Parse_Camera() {
    auto* camera = static_cast<QVCamera*>(QV.CreateResource(kSceneCameraName, QV_RESOURCE_CAMERA));
    if (!camera) {
        return;
    }
    made_.push_back(camera);
    // Dwords read without being kept hold their place in the record; the fields after them would
    // otherwise be read from the wrong offset.
    LQVO_Read_dword();
    Read(&camera->position, 12);
    Read(&camera->target, 12);
    camera->roll = LQVO_Read_float();
    camera->distance = LQVO_Read_float();
    Read(&camera->up, 12);
    Read(&camera->direction, 12);
    Read(&camera->rotation, 12);
    camera->loop = LQVO_Read_byte();
    LQVO_Read_dword();
    camera->aspectRatio = LQVO_Read_float();
    camera->fieldOfView = LQVO_Read_float();
    camera->nearClip = LQVO_Read_float();
    camera->farClip = LQVO_Read_float();
    // The followed entity and the stored last key frame are not taken: the
    // camera follows no entity and its last frame comes from its keys.
    LQVO_Read_dword();
    camera->targetObject = LQVO_Read_dword();
    LQVO_Read_dword();
    camera->entity = nullptr;
    camera->lastKeyFrame = 0;
    const int32_t keys = LQVO_Read_dword();
    LQVO_Read_dword();
    if (!Fits(keys, kCameraKey, "more camera keys than their chunk holds")) {
        return;
    }
    for (int32_t k = 0; k < keys; ++k) {
        QVCameraKeyframe* key = camera->keyframes.AddKey();
        ReadKeyHeader(key);
        Read(&key->position, 12);
        Read(&key->target, 12);
        key->firstValue = LQVO_Read_float();
        key->secondValue = LQVO_Read_float();
        // Starts from the 0 set above, so keys at 10, 50 and 40 give 50. This is the camera's own
        // value, apart from the reader's lastKeyFrame.
        camera->lastKeyFrame = std::max(camera->lastKeyFrame, key->frame);
    }
}

} // namespace Quorvane
