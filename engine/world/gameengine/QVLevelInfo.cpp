// The level information file "terrain.lvl": a header, then chunks of a
// 16-bit id and a 32-bit payload length until the end chunk. Listed chunks
// fill the settings records and the entities; the rest are skipped. While
// it is read the level-data check sums the values.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVDataKeys.h"
#include "engine/core/image/QVImage.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/gameengine/QVLevelReader.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Quorvane {
namespace {

using namespace level;

constexpr uint16_t kEndChunk = 0xEEEE;
// 60 bytes, the total of what ReadSplatTextures reads for one entry; the two must change together,
// since the size limits the entry count.
constexpr int32_t kSplatEntrySize = 32 + 5 * 4 + 2 * 2 + 4;

// Nothing of the header is kept or compared; reading it moves the file on to the first chunk.
void ReadHeader(QVFile& file) {
    char signature[25] = {};
    file.fread(signature, 1, 25);
    (void)U32(file);
    char title[32] = {};
    file.fread(title, 1, 32);
}

// The file holds a record for each layer of the array, used or not, and the count follows after
// them.
void ReadTexGen(QVFile& file, QV_TexGenSettings& texGen) {
    for (QV_TexGenLayer& layer : texGen.layers) {
        layer.enable = Byte(file);
        Text(file, layer.name, 32);
        Skip(file, 32);
        layer.values[0] = I32(file);
        layer.values[1] = I32(file);
        Skip(file, 8);
    }
    texGen.layerCount = I32(file);
}

void ReadLensFlare(QVFile& file, QV_LENSFLARE_SETTINGS& flare) {
    for (float& p : flare.position) {
        p = F32(file);
    }
    flare.flareCount = 0;
    for (int32_t i = 0; i < kLensFlares; ++i) {
        Text(file, flare.names[i], 32);
        flare.values[i][0] = static_cast<float>(U32(file));
        flare.values[i][1] = static_cast<float>(U32(file));
        // The count is the last named slot plus one, so gaps are included: names in slots 0 and 3
        // give 4.
        if (flare.names[i][0]) {
            flare.flareCount = i + 1;
        }
    }
    flare.on = Byte(file);
}

void ReadDetailSettings(QVFile& file, QV_DetailEntitySettings& detail) {
    // The counts are clamped for later users of the settings. They do not steer the loops here,
    // because the file holds the full tables whatever the counts say.
    detail.detailTypeCount = std::clamp(I32(file), 0, kDetailTypes);
    for (DetailType& type : detail.detailTypes) {
        type.key = U32(file);
        type.modelCount = std::clamp(I32(file), 0, kDetailModels);
        type.hideBelowWater = Byte(file);
        type.hideAboveWater = Byte(file);
        for (DetailModel& model : type.models) {
            Text(file, model.objectName, 32);
            // Pointers are not part of the file, and old ones would belong to the names this read
            // has just replaced.
            model.object = nullptr;
            model.mesh = nullptr;
            model.material = nullptr;
        }
    }
    detail.detailEntityCount = std::clamp(I32(file), 0, kMaxDetailEntities);
    detail.fadeEnd = F32(file);
    detail.fadeStart = F32(file);
    Text(file, detail.vegMapName, 128);
    // Must follow the last field, as the check word stands at the end of this chunk.
    file.EndChunk(nullptr);
}

void ReadPackages(QVFile& file, QV_GameEngineSettings& settings) {
    // The count from the file is limited by the bytes that are left, at 32 per name: 100 bytes
    // allow at most 3 names.
    const int64_t count = std::min<int64_t>(U32(file), BytesLeft(file) / 32);
    for (int64_t i = 0; i < count; ++i) {
        char name[33] = {};
        Text(file, name, 32);
        if (!name[0]) {
            continue;
        }
        // A name that is more than a plain file name is logged and left out, and the reading goes
        // on with the next one.
        if (!plat::IsBareFileName(name)) {
            QV.LogMessage(QV_LOG_WARNING, "Package name %s is not a plain file name; skipped",
                          name);
            continue;
        }
        // The list is not cleared here, so a package that is already in it, from this chunk or
        // before, is not added twice.
        if (std::find(settings.packages.begin(), settings.packages.end(), name) ==
            settings.packages.end()) {
            settings.AddPackage(name);
        }
    }
}

void ReadSplatTextures(QVFile& file, QV_GameEngineSettings& settings) {
    const int64_t count = std::min<int64_t>(U32(file), BytesLeft(file) / kSplatEntrySize);
    settings.splatTextureCount = static_cast<int32_t>(std::min<int64_t>(count, kSplatTextures));
    // Entries beyond kSplatTextures are still read, though not stored. A known chunk is not
    // skipped by its length, so stopping early would leave the file in the middle of it.
    for (int64_t i = 0; i < count; ++i) {
        QV_SPLAT_TEXTURE entry{};
        Text(file, entry.name, 32);
        (void)U32(file); // the texture slot of the writing tool
        entry.values[0] = I32(file);
        entry.values[1] = I32(file);
        (void)U32(file);
        (void)U32(file);
        (void)U16(file);
        (void)U16(file);
        (void)U32(file);
        if (i < kSplatTextures) {
            settings.splatTextures[i] = entry;
        }
    }
}

// The fields lie in the file in just this order, with the splat texture scale between the music
// values and the music name.
void ReadMusic(QVFile& file, QV_GameEngineSettings& s) {
    s.musicMode = I32(file);
    s.musicTrack = I32(file);
    s.musicValue = I32(file);
    s.splatTextureScale = F32(file);
    Text(file, s.musicName, 128);
    for (char* text : s.levelTexts) {
        Text(file, text, 128);
    }
    Text(file, s.levelDescription, 1024);
}

// The first byte of every pixel of a picture, taken off the check sum.
void FoldImage(uint8_t* pixels, int32_t width, int32_t height) {
    // A picture that could not be loaded leaves the sum and the weight position as they are.
    if (!pixels) {
        return;
    }
    const int64_t count = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < count; ++i) {
        // The weight position lives in gLevelCheck and carries over from picture to picture, so
        // the result depends on the order in which pictures are folded.
        if (gLevelCheck.weight >= DataKeys::kCheckWeightCount) {
            gLevelCheck.weight = 0;
        }
        // The arithmetic is done unsigned because there overflow wraps by definition, while it is
        // undefined for signed values.
        const auto weight = static_cast<uint64_t>(DataKeys::kCheckWeights[gLevelCheck.weight++]);
        gLevelCheck.sum =
            static_cast<int64_t>(static_cast<uint64_t>(gLevelCheck.sum) - pixels[i * 4] * weight);
    }
    // The pixel buffer is taken over and freed here, so the caller must not use it again.
    std::free(pixels);
}

// Picks the decoder by the image type the engine reports for the name. Other types give null and
// leave width and height alone, which FoldImage accepts.
uint8_t* LoadPicture(const char* name, int32_t* width, int32_t* height) {
    static constexpr int32_t kJpeg = 8;
    static constexpr int32_t kTarga = 9;
    static constexpr int32_t kPortable = 11;
    switch (QVEngine::GetImageType(name)) {
    case kJpeg:
        return QVImage::LoadJPG(name, width, height);
    case kTarga:
        return QVImage::LoadTGA(name, width, height);
    case kPortable:
        return QVImage::LoadPNG(name, width, height);
    default:
        return nullptr;
    }
}

} // namespace

// Reads chunks until the end chunk or the end of the file, then folds the pictures into the check
// sum. With infoOnly it stops after chunk 0x1017. False means that the file could not be opened;
// the settings are untouched then.
bool QVGameEngine::LoadLevelInfo(const std::string& name, bool infoOnly) {
    gLevelCheck.mode = 1;
    QVFile file;
    if (!file.fopen(name)) {
        gLevelCheck.mode = 0;
        return false;
    }
    ReadHeader(file);
    QV_GameEngineSettings& s = projectSettings.settings;
    // Set before the chunks are read, so that a level without chunk 0x1014 or 0x2601 gets these
    // values and not those of the level before.
    static constexpr float kWaveDefaults[6] = {5.0f, 5.0f, 0.001f, 0.001f, 0.01f, 0.01f};
    std::copy(std::begin(kWaveDefaults), std::end(kWaveDefaults), s.physicsValues);
    s.wavePhaseX = 0.0f;
    s.wavePhaseZ = 0.0f;
    s.detailRange = 50.0f;
    bool stop = false;
    while (!stop && !file.eof()) {
        const uint16_t id = U16(file);
        // Capped so that it stays positive as a signed number: 0xFFFFFFFF becomes 0x7FFFFFFF and
        // not -1.
        const auto length = static_cast<int32_t>(std::min<uint32_t>(U32(file), 0x7FFFFFFF));
        if (id == kEndChunk) {
            break;
        }
        // The length is used just for chunks neither reader knows. A known chunk has to consume
        // its payload exactly, or the next id would be read from the wrong place.
        if (!ReadInfoChunk(file, id, length, stop) && !ReadEntityChunk(file, id)) {
            Skip(file, length);
        }
        // ReadInfoChunk sets stop at chunk 0x1017; a full read clears it again and goes on to the
        // chunks behind.
        stop = stop && infoOnly;
    }
    // Replaces a zero given by the file; if chunk 0x2601 is missing, the 50 from above stays.
    if (s.detailRange == 0.0f) {
        s.detailRange = 5.0f;
    }
    file.fclose();
    FoldImagesIntoCheck();
    // Called last, when the settings are filled and the file is closed.
    if (levelLoadCallback) {
        levelLoadCallback();
    }
    return true;
}

void QVGameEngine::FoldImagesIntoCheck() {
    // Switched off before the pictures are opened, so that their pixels enter the sum through
    // FoldImage and not through the check mode of the level read.
    gLevelCheck.mode = 0;
    const QV_GameEngineSettings& s = projectSettings.settings;
    int32_t w = 0;
    int32_t h = 0;
    // Splat textures in slot order and then the height map: another order would pair the pixels
    // with other weights and change the sum.
    for (int32_t i = 0; i < s.splatTextureCount; ++i) {
        uint8_t* pixels = LoadPicture(s.splatTextures[i].name, &w, &h);
        FoldImage(pixels, w, h);
    }
    uint8_t* heights = QVImage::LoadTGA("height.tga", &w, &h);
    FoldImage(heights, w, h);
}

// A settings chunk; false for an id it does not know. `stop` marks the
// last chunk an information read takes.
bool QVGameEngine::ReadInfoChunk(QVFile& file, uint16_t id, int32_t, bool& stop) {
    QV_GameEngineSettings& s = projectSettings.settings;
    switch (id) {
    case 0x0500:
        projectSettings.levelKind = I32(file);
        Text(file, projectSettings.levelName, 32);
        return true;
    case 0x1001:
        s.cellSize = I32(file);
        return true;
    case 0x1002:
        s.heightScale = I32(file);
        return true;
    case 0x1003:
        s.terrainViewSize = I32(file);
        // A negative size is replaced by 20; zero is kept.
        s.terrainViewSize = s.terrainViewSize < 0 ? 20 : s.terrainViewSize;
        return true;
    case 0x1004:
        s.chunk1004Value = I32(file);
        return true;
    case 0x1005:
        s.fogEnable = I32(file);
        s.fogNear = F32(file);
        s.fogFar = F32(file);
        for (uint8_t& c : s.fogColour) {
            c = Byte(file);
        }
        s.fogNear2 = F32(file);
        s.fogFar2 = F32(file);
        return true;
    case 0x1006:
        s.chunk1006Value = I32(file);
        return true;
    case 0x1007:
        s.reflectiveWater = I32(file);
        s.waterHeight = F32(file);
        // The list gives the order of the values in the file, so its entries must not be
        // rearranged.
        for (float* v : {&s.waterScale, &s.waterScrollU, &s.waterScrollV, &s.waterSpeedU,
                         &s.waterSpeedV, &s.waterAlpha}) {
            *v = F32(file);
        }
        Text(file, s.waterTexture, 128);
        Text(file, s.waterModel, 128);
        // Stands after the last field, at the place of the check word that ends this chunk.
        file.BeginChunk(nullptr);
        return true;
    case 0x1008:
        for (float* v : {&s.skyPlaneHeight, &s.skyPlaneScale, &s.skyDomeScale, &s.skyScrollU,
                         &s.skyScrollV, &s.skySpeedU, &s.skySpeedV, &s.skyPlaneAlpha}) {
            *v = F32(file);
        }
        // The two offsets are read to keep the file in step, but scrolling starts from zero in
        // every level.
        s.skyScrollU = 0.0f;
        s.skyScrollV = 0.0f;
        Text(file, s.skyDomeModel, 128);
        Text(file, s.skyPlaneModel, 128);
        return true;
    case 0x1009:
        ReadTexGen(file, projectSettings.texGenSettings);
        return true;
    case 0x1010:
        for (uint8_t& c : s.skyCubeColour) {
            c = Byte(file);
        }
        for (uint8_t& c : s.skyLayerColour) {
            c = Byte(file);
        }
        s.skyFlag = Byte(file);
        return true;
    case 0x1011:
        for (uint8_t& c : s.washColour) {
            c = Byte(file);
        }
        return true;
    case 0x1012:
        s.skyValue = F32(file);
        return true;
    case 0x1013:
        ReadLensFlare(file, s.lensFlareSettings);
        return true;
    case 0x1014: {
        // The file has the values with even slots first: its second value goes to slot 2 and its
        // fourth to slot 1.
        static constexpr int32_t kSlots[6] = {0, 2, 4, 1, 3, 5};
        for (const int32_t slot : kSlots) {
            s.physicsValues[slot] = F32(file);
        }
        return true;
    }
    case 0x1015: {
        // Read even without a camera, as the file position must move past both values.
        const float nearClip = F32(file);
        const float farClip = F32(file);
        if (camera) {
            camera->SetNearClip(nearClip);
            camera->SetFarClip(farClip);
        }
        return true;
    }
    case 0x1016:
        s.bumpWater = I32(file);
        Text(file, s.bumpWaterModel, 128);
        return true;
    case 0x1017:
        ReadDetailSettings(file, projectSettings.detailEntitySettings);
        stop = true;
        return true;
    case 0x1018:
        for (int32_t& v : s.waterSurface) {
            v = I32(file);
        }
        return true;
    case 0x1019:
        for (int32_t& v : projectSettings.shadowMapSettings) {
            v = I32(file);
        }
        return true;
    case 0x2009:
    case 0x2100:
        (void)U32(file);
        return true;
    case 0x2500:
        ReadPackages(file, s);
        return true;
    case 0x2600:
        ReadMusic(file, s);
        return true;
    case 0x2601:
        s.detailRange = F32(file);
        return true;
    case 0x2602:
        s.skipShadowPages = I32(file);
        s.noWrap = I32(file);
        return true;
    case 0x2603:
        s.splatTerrain = I32(file);
        // Splat terrain forces skipShadowPages to 1. Otherwise the value from chunk 0x2602 stays,
        // and a 0x2602 that comes after this chunk sets it anew.
        s.skipShadowPages = s.splatTerrain ? 1 : s.skipShadowPages;
        return true;
    case 0x2604:
        for (float& d : lodDistance) {
            d = F32(file);
        }
        return true;
    case 0x2800:
        ReadSplatTextures(file, s);
        return true;
    default:
        return false;
    }
}

// An entity chunk of the level information; false for an id it does not
// know. Chunks before the first entity are read and dropped.
bool QVGameEngine::ReadEntityChunk(QVFile& file, uint16_t id) {
    // Takes the fields when there is no current entity, so the chunk is still consumed and no null
    // pointer is written through.
    QVGameEntity scratch;
    QVGameEntity* e = currentEntity ? currentEntity : &scratch;
    switch (id) {
    case 0x3110:
        (void)U32(file);
        // The new entity receives the chunks that follow until the next 0x3110. If creation fails,
        // they go to the scratch entity instead.
        currentEntity =
            static_cast<QVGameEntity*>(QV.CreateResource("entity", QV_RESOURCE_GAMEENTITY));
        if (currentEntity) {
            // Both visibility bits are the default for an entity without a chunk 0x3019.
            currentEntity->visibility = 3;
        }
        return true;
    case 0x3011: {
        char name[16] = {};
        Text(file, name, 16);
        e->objectName = name;
        return true;
    }
    case 0x3012:
        // The selected bit is dropped, so no entity comes out of the file selected.
        e->flags = static_cast<uint16_t>(U16(file) & ~QV_GE_SELECTED);
        e->entityValue = I32(file);
        return true;
    case 0x3013:
        for (D3DXVECTOR3* v : {&e->position, &e->rotation, &e->scale}) {
            v->x = F32(file);
            v->y = F32(file);
            v->z = F32(file);
        }
        for (float& f : e->fourthVector) {
            f = F32(file);
        }
        return true;
    case 0x3014:
        e->extraByte = Byte(file);
        e->extraWord = I32(file);
        return true;
    case 0x3015:
        e->physicsMode = I32(file);
        e->physicsValue = I32(file);
        return true;
    case 0x3016:
        e->uniqueNumber = I32(file);
        // Built from objectName, so chunk 0x3011 must come before this one: "Crate" and 12 give
        // "Crate12".
        e->name = e->objectName + std::to_string(e->uniqueNumber);
        return true;
    case 0x3017:
        Text(file, e->targetName, 32);
        Text(file, e->eventName, 32);
        return true;
    case 0x3018:
        e->cylinder.radius = F32(file);
        e->cylinder.top = F32(file);
        e->cylinder.bottom = F32(file);
        return true;
    case 0x3019:
        e->visibility = Byte(file);
        return true;
    default:
        return false;
    }
}

// A second pass over a level file that fills the script variables of entities that already exist.
// Entities are matched by position alone: the n-th chunk 0x3110 belongs to the n-th entry of
// GameEntities(), so that list must have the order of the file. The entities also need their
// object links by now, as the storage size comes from the object.
void QVGameEngine::LoadEntityCustoms(const char* name) {
    currentEntity = nullptr;
    QVFile file;
    if (!file.fopen(name)) {
        return;
    }
    ReadHeader(file);
    const std::vector<QVGameEntity*> entities = GameEntities();
    size_t next = 0;
    while (!file.eof()) {
        const uint16_t id = U16(file);
        const auto length = static_cast<int32_t>(std::min<uint32_t>(U32(file), 0x7FFFFFFF));
        if (id == kEndChunk) {
            break;
        }
        if (id == 0x2100) {
            (void)U32(file);
        } else if (id == 0x3110) {
            (void)U32(file);
            // If the file has more entity chunks than there are entities, the surplus gets null
            // and its variables are read and dropped.
            currentEntity = next < entities.size() ? entities[next++] : nullptr;
            if (currentEntity && currentEntity->object && currentEntity->object->variableSize > 0) {
                // Starts again from zeros, so a variable the file does not mention is zero and
                // keeps no earlier value.
                currentEntity->variableStorage.assign(
                    static_cast<size_t>(currentEntity->object->variableSize), 0);
            }
        } else if (id >= 0x3020 && id <= 0x3023) {
            ReadVariableChunk(file, id);
        } else {
            // The chunks that LoadLevelInfo evaluates are passed over here by their length.
            Skip(file, length);
        }
    }
    file.fclose();
}

// The payload is read in full before a slot is looked up, so a variable without a place is dropped
// and the file still stands at the next chunk.
void QVGameEngine::ReadVariableChunk(QVFile& file, uint16_t id) {
    char variable[33] = {};
    Text(file, variable, 32);
    QVGameEntity* e = currentEntity;
    const auto slot = [e, &variable](uint32_t kinds, int32_t bytes) {
        return e ? e->VariableSlot(variable, kinds, bytes) : nullptr;
    };
    if (id == 0x3020 || id == 0x3021) {
        const uint32_t value = U32(file);
        // A bit mask of the variable types the value may go to, one bit per token type, so an
        // integer chunk does not ask for a float variable.
        const uint32_t kind = 1u << (id == 0x3020 ? QV_TOKEN_INTEGER : QV_TOKEN_FLOAT);
        if (uint8_t* place = slot(kind, 4)) {
            // Copies the 32 bits unchanged, which serves both types: the float 1.0 arrives as
            // 0x3F800000 and is stored as such.
            std::memcpy(place, &value, 4);
        }
        return;
    }
    const bool longText = id == 0x3022;
    char text[kTokenTextSize] = {};
    Text(file, text, longText ? kTokenTextSize : 60);
    // The long text of chunk 0x3022 fits string variables alone, while the 60-byte text of 0x3023
    // may fill a string or a node variable.
    const uint32_t kinds =
        longText ? 1u << QV_TOKEN_STRING : (1u << QV_TOKEN_STRING) | (1u << QV_TOKEN_NODE);
    const int32_t room = longText ? kTokenTextSize : 60;
    if (uint8_t* place = slot(kinds, room)) {
        // The whole room is cleared first, so a shorter text leaves no tail of a longer one behind
        // it.
        std::memset(place, 0, static_cast<size_t>(room));
        std::memcpy(place, text, std::strlen(text));
    }
}

} // namespace Quorvane
