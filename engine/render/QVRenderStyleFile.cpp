// Render-style files: a run of chunks (16-bit id, 32-bit length counting the
// 6-byte header), one for the name and five for the state values.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/render/QVRenderStyle.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

constexpr uint16_t kNameChunk = 0x5000;
constexpr int32_t kChunkHeader = 6;

// The value chunks: where their values start in the style and how many.
struct ValueChunk {
    uint16_t id;
    int32_t count;
};
constexpr ValueChunk kSwitches{0x5100, 7};
constexpr ValueChunk kReferences{0x5200, 3};
constexpr ValueChunk kModes{0x5300, 11};
constexpr ValueChunk kStageChunk{0x5400, kStyleStages* kStyleStageStates};
constexpr ValueChunk kSamplerChunk{0x5500, kStyleStages* kStyleSamplerStates};

uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The values a chunk of that id fills, or null for an id of no values.
uint32_t* ChunkValues(QVRenderStyle& style, uint16_t id, int32_t* count) {
    const struct {
        ValueChunk chunk;
        uint32_t* values;
    } table[] = {
        {kSwitches, style.renderStates},
        {kReferences, style.renderStates + kSwitches.count},
        {kModes, style.renderStates + kSwitches.count + kReferences.count},
        {kStageChunk, &style.stages[0][0]},
        {kSamplerChunk, &style.samplers[0][0]},
    };
    for (const auto& entry : table) {
        if (entry.chunk.id == id) {
            *count = entry.chunk.count;
            return entry.values;
        }
    }
    return nullptr;
}

void WriteValues(const ValueChunk& chunk, const uint32_t* values) {
    QV.fileSystem.WriteChunk(chunk.id, chunk.count * 4);
    for (int32_t i = 0; i < chunk.count; ++i) {
        QV.fileSystem.Write_dword(static_cast<int32_t>(values[i]));
    }
}

// Fills the fields of one whole chunk from its payload; values the payload
// does not hold whole stay as they were.
void ReadChunk(QVRenderStyle& style, uint16_t id, const unsigned char* payload, int32_t size) {
    if (id == kNameChunk) {
        const auto* end = static_cast<const unsigned char*>(std::memchr(payload, 0, size));
        const int32_t length = end ? static_cast<int32_t>(end - payload) : size;
        const int32_t kept = std::min<int32_t>(length, sizeof(style.name) - 1);
        std::memcpy(style.name, payload, kept);
        style.name[kept] = '\0';
        return;
    }
    int32_t count = 0;
    uint32_t* values = ChunkValues(style, id, &count);
    if (!values) {
        return;
    }
    count = std::min(count, size / 4);
    for (int32_t i = 0; i < count; ++i) {
        values[i] = ReadU32(payload + i * 4);
    }
}

} // namespace

void QVRenderStyle::Save(const std::string& path) const {
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) {
        return;
    }
    QVFileSystem& fs = QV.fileSystem;
    FILE* previous = fs.stream;
    fs.stream = file;
    fs.WriteChunk(kNameChunk, static_cast<int32_t>(strnlen(name, sizeof(name) - 1)) + 1);
    fs.Write_string(name);
    WriteValues(kSwitches, renderStates);
    WriteValues(kReferences, renderStates + kSwitches.count);
    WriteValues(kModes, renderStates + kSwitches.count + kReferences.count);
    WriteValues(kStageChunk, &stages[0][0]);
    WriteValues(kSamplerChunk, &samplers[0][0]);
    fs.stream = previous;
    std::fclose(file);
}

bool QVRenderStyle::Load(const std::string& path) {
    QVFile file;
    if (!file.fopen(path)) {
        return false;
    }
    const unsigned char* data = file.GetBuffer();
    const int64_t size = file.GetSize();
    bool sound = true;
    int64_t position = 0;
    // A header that does not fit whole ends the file like a truncated chunk.
    while (position + kChunkHeader <= size) {
        const uint16_t id = static_cast<uint16_t>(data[position] | data[position + 1] << 8);
        const int64_t length = ReadU32(data + position + 2);
        if (length < kChunkHeader) {
            sound = false;
            break;
        }
        const int64_t end = position + length;
        if (end <= size) {
            ReadChunk(*this, id, data + position + kChunkHeader,
                      static_cast<int32_t>(length - kChunkHeader));
        }
        position = std::min(end, size);
    }
    file.fclose();
    return sound;
}

} // namespace Quorvane
