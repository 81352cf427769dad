// "SHADERS.DAT": the loaded shaders of a level, each as a 256-byte name, a
// 256-byte script name and its definition in 11240 bytes written field by
// field (the texture slots as zero words). What is read is checked: names
// terminated, counts of passes and maps in range, blend and depth values
// inside their enumerations (else the pass default).
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBspEngine.h"

#include <cstring>

namespace Quorvane {
namespace {

// A record takes 256 + 256 + 11240 = 11752 bytes; the definition is 8 bytes for the pass count and
// flags, then 8 passes of 1404 bytes.
constexpr size_t kRecordBytes = 2 * kShaderNameField + kShaderDefBytes;

template <class T> void Put(std::string* out, const T& value) {
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Cuts a name to 255 bytes and fills the rest of the field with zeros, so the terminator that
// Terminated looks for is present. A null name is written as an empty one.
void PutName(std::string* out, const char* name) {
    std::string field(kShaderNameField, '\0');
    std::strncpy(field.data(), name ? name : "", kShaderNameField - 1);
    out->append(field);
}

// The order here is what GetPass reads back by fixed offset, so a field moved or added must be
// matched there. The maps take bytes 0 to 1279, and the zero fillers hold later fields in place:
// srcBlend falls at 1288 + 40 = 1328.
void PutPass(std::string* out, const QVBSP_SHADERPASS& p) {
    out->append(&p.maps[0][0], sizeof p.maps);
    Put(out, p.numMaps);
    Put(out, p.animFrequency);
    out->append(4 * kShaderMaps, '\0');
    for (const auto value : {p.srcBlend, p.dstBlend}) {
        Put(out, value);
    }
    for (const float value : {p.turbBase, p.turbAmplitude, p.turbPhase, p.turbFrequency,
                              p.rotateSpeed, p.scaleS, p.scaleT, p.scrollS, p.scrollT}) {
        Put(out, value);
    }
    Put(out, p.tcModFlags);
    Put(out, p.alphaFunc);
    Put(out, p.rgbGen);
    out->append(2, '\0');
    for (const float value : {p.waveBase, p.waveAmplitude, p.wavePhase, p.waveFrequency}) {
        Put(out, value);
    }
    Put(out, p.depthWrite);
    // depthWrite is one byte at 1396; three more bring depthFunc to 1400 and the end of the pass
    // to 1404.
    out->append(3, '\0');
    Put(out, p.depthFunc);
}

// Copies instead of casting the pointer, because a field need not lie at an address aligned for T.
template <class T> T Get(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void GetFloats(const uint8_t* at, std::initializer_list<float*> fields) {
    for (float* field : fields) {
        *field = Get<float>(at);
        at += 4;
    }
}

void GetPass(const uint8_t* at, QVBSP_SHADERPASS* p) {
    std::memcpy(p->maps, at, sizeof p->maps);
    // A name that fills its slot would run on into the next one, so the last byte is overwritten
    // to end it.
    for (auto& map : p->maps) {
        map[kShaderMapName - 1] = '\0';
    }
    p->numMaps = Get<int32_t>(at + 1280);
    p->animFrequency = Get<int32_t>(at + 1284);
    p->srcBlend = Get<int32_t>(at + 1328);
    p->dstBlend = Get<int32_t>(at + 1332);
    GetFloats(at + 1336, {&p->turbBase, &p->turbAmplitude, &p->turbPhase, &p->turbFrequency,
                          &p->rotateSpeed, &p->scaleS, &p->scaleT, &p->scrollS, &p->scrollT});
    p->tcModFlags = Get<int32_t>(at + 1372);
    // The bounds are the highest values the script parser stores: 2 for GE128 and 7 for a triangle
    // wave. A larger byte becomes 0.
    p->alphaFunc = at[1376] <= 2 ? at[1376] : 0;
    p->rgbGen = at[1377] <= 7 ? at[1377] : 0;
    GetFloats(at + 1380, {&p->waveBase, &p->waveAmplitude, &p->wavePhase, &p->waveFrequency});
    p->depthWrite = at[1396];
    p->depthFunc = Get<int32_t>(at + 1400);
    QVBSP_SHADERPASS defaults{};
    SetPassDefaults(&defaults);
    const auto blend = [](int32_t value) { return value >= 1 && value <= 15; };
    p->srcBlend = blend(p->srcBlend) ? p->srcBlend : defaults.srcBlend;
    p->dstBlend = blend(p->dstBlend) ? p->dstBlend : defaults.dstBlend;
    p->depthFunc = p->depthFunc >= 1 && p->depthFunc <= 8 ? p->depthFunc : defaults.depthFunc;
}

bool Terminated(const uint8_t* field) {
    return std::memchr(field, '\0', kShaderNameField) != nullptr;
}

// The definition, or null when its counts are out of range.
QVBSP_SHADERDEF* GetDef(const uint8_t* at) {
    auto* def = new QVBSP_SHADERDEF{};
    def->numPasses = Get<int32_t>(at);
    def->flags = Get<int32_t>(at + 4);
    bool sound = def->numPasses >= 0 && def->numPasses <= kShaderPasses;
    // All eight passes are read whatever numPasses says, so a bad map count refuses the record
    // even in a pass beyond numPasses.
    for (int32_t i = 0; i < kShaderPasses; ++i) {
        GetPass(at + 8 + i * kShaderPassBytes, &def->passes[i]);
        sound = sound && def->passes[i].numMaps >= 0 && def->passes[i].numMaps <= kShaderMaps;
    }
    if (!sound) {
        delete def;
        return nullptr;
    }
    return def;
}

} // namespace

std::string QVBspEngine::ShaderDataBytes() const {
    std::string out;
    int32_t count = 0;
    // This test must match the skip in the loop below, or the count in front would disagree with
    // the records that follow.
    for (int32_t i = 0; i < shaderCount; ++i) {
        count += shaders[i].loaded && shaders[i].def ? 1 : 0;
    }
    Put(&out, count);
    for (int32_t i = 0; i < shaderCount; ++i) {
        const QVBSP_SHADER& shader = shaders[i];
        if (!shader.loaded || !shader.def) {
            continue;
        }
        PutName(&out, shader.name);
        PutName(&out, shader.scriptFile);
        Put(&out, shader.def->numPasses);
        Put(&out, shader.def->flags);
        for (const QVBSP_SHADERPASS& pass : shader.def->passes) {
            PutPass(&out, pass);
        }
    }
    return out;
}

bool QVBspEngine::ReadShaderData(const uint8_t* bytes, size_t size) {
    const int32_t count = size >= 4 ? Get<int32_t>(bytes) : -1;
    // Dividing keeps a huge count from overflowing a product: 23508 bytes hold (23508 - 4) / 11752
    // = 2 records, so a count of 3 is refused. A size below 4 has already made the count -1, so
    // the subtraction is not reached.
    if (count < 0 || static_cast<size_t>(count) > (size - 4) / kRecordBytes) {
        QV.LogMessage(QV_LOG_ERROR, "SHADERS.DAT refused: the count is not held by the file");
        return false;
    }
    for (int32_t r = 0; r < count; ++r) {
        const uint8_t* record = bytes + 4 + r * kRecordBytes;
        const uint8_t* script = record + kShaderNameField;
        QVBSP_SHADERDEF* def = Terminated(record) && Terminated(script)
                                   ? GetDef(record + 2 * kShaderNameField)
                                   : nullptr;
        // Records taken in before a damaged one stay in the table.
        if (!def) {
            QV.LogMessage(QV_LOG_ERROR, "SHADERS.DAT refused: shader record %i is damaged", r);
            return false;
        }
        const char* name = reinterpret_cast<const char*>(record);
        int32_t free = -1;
        bool listed = false;
        // Finds the name or, failing that, the lowest slot without one. A name already listed
        // keeps its entry, and the definition just read is deleted.
        for (int32_t i = 0; i < kMaxShaders && !listed; ++i) {
            listed = i < shaderCount && shaders[i].name && std::strcmp(shaders[i].name, name) == 0;
            free = free < 0 && !shaders[i].name ? i : free;
        }
        if (listed || free < 0) {
            delete def;
            continue;
        }
        // The count points at the free slot while Register runs, then goes back up to cover the
        // table: with 10 entries and slot 4 free it becomes 4, then max(10, 5) = 10.
        const int32_t keep = shaderCount;
        shaderCount = free;
        Register(name, reinterpret_cast<const char*>(script));
        shaderCount = std::max(keep, free + 1);
        shaders[free].def = def;
        // Left unloaded, the entry is still parsed from its script by FindConvertShader;
        // ParseShader replaces this definition if the script can be read and keeps it if not.
        shaders[free].loaded = 0;
    }
    return true;
}

} // namespace Quorvane
