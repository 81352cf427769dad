/*
 * Builds the table of sprites from three CSV files and hands sprites out by name. Loading sets the
 * fade factor, reads the packed sheets and then adds one sprite per row without its graphics;
 * FindSprite loads those at the first lookup. The table owns the sprites, while the two kept
 * sprites are plain pointers into it and must be dropped whenever their entry is replaced or the
 * table is emptied.
 */
#include "game/map/SpriteTables.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/PackedSprite.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>

std::unordered_map<std::string, std::unique_ptr<GfxSprite>> SpriteTable;
std::unordered_map<std::string, GfxFrame*> TextureCache;
GfxFrame* SpriteEffectFrame = nullptr;
double SpriteFadeFactor = 0.0;

namespace {

constexpr const char* kFlagsFolder = "Graphics\\Flags\\";
constexpr const char* kMiscFolder = "Graphics\\Misc\\";

GfxSprite* DefaultFlagSprite = nullptr;
GfxSprite* DestinationSprite = nullptr;

float TakeFloatField(std::string& line) {
    float value = 0.0f;
    CsvReadFloat(line, value);
    return value;
}

int16_t TakeShortField(std::string& line) {
    return static_cast<int16_t>(TakeIntField(line));
}

void ReadPackColumns(GfxSprite& sprite, std::string& line, SpriteTableKind kind) {
    // Fields are taken off the line as they are read, so these statements must stay in column
    // order. The column counts frames from 1: 17 is stored as 16, and frame 3 of the sprite is
    // then entry 19 of the sheet. The subtraction is done in 64 bits so the lowest integer cannot
    // overflow.
    sprite.baseFrame = static_cast<int16_t>(int64_t{TakeIntField(line)} - 1);
    sprite.scale = TakeFloatField(line);
    sprite.directions = TakeShortField(line);
    sprite.variants = TakeShortField(line);
    sprite.value = TakeIntField(line);
    sprite.heightOffset = TakeIntField(line);
    sprite.unitFrame = kind == SpriteTableKind::UnitPack ? TakeShortField(line) : int16_t{-1};
}

void ReadGfxColumns(GfxSprite& sprite, std::string& line) {
    sprite.frameWidth = TakeShortField(line);
    sprite.frameHeight = TakeShortField(line);
    sprite.originX = TakeShortField(line);
    sprite.originY = TakeShortField(line);
    sprite.scale = TakeFloatField(line);
    sprite.directions = TakeShortField(line);
    sprite.variants = TakeShortField(line);
    sprite.value = TakeIntField(line);
    sprite.heightOffset = TakeIntField(line);
    sprite.unitFrame = -1;
}

void AddSpriteRow(std::string line, SpriteTableKind kind) {
    const std::string key = TakeKeyField(line);
    auto sprite = std::make_unique<GfxSprite>();
    const bool packed = kind != SpriteTableKind::Gfx;
    sprite->flags = packed ? kSpriteOwnsFrames | kSpritePacked : kSpriteOwnsFrames;
    sprite->file = TakeTextField(line);
    if (packed) {
        ReadPackColumns(*sprite, line, kind);
    } else {
        ReadGfxColumns(*sprite, line);
    }
    sprite->key = key;
    if (packed) {
        BindPackedSprite(sprite.get());
    }
    // SpriteViewFrame picks a direction with these angles; 8 directions give a step of 45 degrees
    // and a half step of 22.5.
    sprite->angleStep = FixedPos::FromFloat(360.0f / static_cast<float>(sprite->directions));
    sprite->halfAngleStep = FixedPos::DivInt(sprite->angleStep, 2);
    std::unique_ptr<GfxSprite>& slot = SpriteTable[key];
    // A row with a known key replaces the earlier sprite, which is destroyed by the move below, so
    // a kept pointer to it has to be cleared first. For a new key the slot is null and the resets
    // change nothing.
    if (slot.get() == DefaultFlagSprite) {
        DefaultFlagSprite = nullptr;
    }
    if (slot.get() == DestinationSprite) {
        DestinationSprite = nullptr;
    }
    slot = std::move(sprite);
}

void ReadSpriteTable(const char* fileName, SpriteTableKind kind) {
    ForEachRuleCopy(fileName, [kind](CWFile& file) { ReadSpriteTableCopy(file, kind); });
}

// The frame of Graphics\Misc\spritefx.dds; null when it does not load.
GfxFrame* MakeSpriteEffectFrame() {
    QV.SetTextureFormat(1);
    std::string path = FindContentFile(kMiscFolder, "spritefx.dds");
    Quorvane::QVTexture* texture = path.empty() ? nullptr : QV.LoadTexture(path);
    if (!texture) {
        Log("Error loading texture %s", path.c_str());
        return nullptr;
    }
    auto* frame = new GfxFrame;
    frame->quadWidth = texture->width;
    frame->quadHeight = texture->height;
    frame->path = StrToUpper(path);
    // Marks the frame as a page, so ComputeFrameUv starts at the given corner instead of stepping
    // through a grid.
    frame->packedPage = 1;
    MakeFrameResources(texture, frame, "spritefx");
    return frame;
}

void DestroySpriteEffectFrame() {
    if (!SpriteEffectFrame) {
        return;
    }
    if (SpriteEffectFrame->object) {
        QV.DeleteResource(SpriteEffectFrame->object);
    }
    delete SpriteEffectFrame;
    SpriteEffectFrame = nullptr;
}

} // namespace

void ReadSpriteTableCopy(CWFile& file, SpriteTableKind kind) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        AddSpriteRow(line, kind);
    }
}

std::string FindContentFile(const std::string& folder, const std::string& name) {
    if (name.empty() || !IsContentRelativeName(name)) {
        return {};
    }
    FileSearch search;
    MakeFileSearch(nullptr, name.c_str(), search, folder.c_str(), 0);
    return search.LastPath();
}

void LoadGraphics() {
    const double span = FixedPos::ToDouble(OptionLimits.spriteFarSq) -
                        FixedPos::ToDouble(OptionLimits.spriteNearSq);
    // With near 245 and far 500 the factor is 1. If the span is not positive, no distance falls
    // inside the fade band and the 0 is never used by FadeByDistance.
    SpriteFadeFactor = span > 0.0 ? 255.0 / span : 0.0;
    App.ShowLoadingText("#{IDS_Loading_Graphics}", 0);
    // The sheets come before the tables because AddSpriteRow binds each packed row to its sheet as
    // it is read.
    LoadPackedSheets();
    if (!SpriteEffectFrame) {
        SpriteEffectFrame = MakeSpriteEffectFrame();
    }
    // The three tables fill one map, so for a key found in several of them the last read wins,
    // gfx.csv over the packs.
    ReadSpriteTable("unitpack.csv", SpriteTableKind::UnitPack);
    ReadSpriteTable("gfxpack.csv", SpriteTableKind::GfxPack);
    ReadSpriteTable("gfx.csv", SpriteTableKind::Gfx);
}

void FreeGraphics() {
    // The sprites go first, since they hold pointers to the packed sprites cleared next.
    SpriteTable.clear();
    PackedSpriteTable.clear();
    TextureCache.clear();
    DestroySpriteEffectFrame();
    DestinationSprite = nullptr;
    DefaultFlagSprite = nullptr;
}

GfxSprite* FindSprite(const char* folder, const std::string& name, bool wantUnitPack) {
    if (name.empty()) {
        return nullptr;
    }
    const std::string at = folder ? folder : "";
    std::string key = name;
    StrToUpper(key);
    const auto found = SpriteTable.find(key);
    if (found == SpriteTable.end()) {
        Log("Graphic not found %s", name.c_str());
        return at == kFlagsFolder ? DefaultFlagSprite : nullptr;
    }
    GfxSprite* sprite = found->second.get();
    // The folder matters only while the sprite is not loaded; later lookups return the same sprite
    // whatever folder they name. A failed load is logged and the lookup goes on.
    if (!(sprite->flags & kSpriteLoaded)) {
        if (!App.levelReady) {
            std::string text;
            FormatString(text, "loading: %s", name.c_str());
            App.ShowLoadingText(text.c_str(), 0);
        }
        if (!GfxSprite::Load(sprite, at)) {
            Log("Could not load sprite %s at %s", name.c_str(), at.c_str());
        }
    }
    // The first sprite found through the flags folder becomes the stand-by for flag names missing
    // from the table.
    if (!DefaultFlagSprite && at == kFlagsFolder) {
        DefaultFlagSprite = sprite;
    }
    // A unitFrame of -1 marks a sprite from outside unitpack.csv, so a caller wanting the other
    // kind gets null.
    if ((sprite->unitFrame != -1) != wantUnitPack) {
        Log("Could not load sprite %s at %s", name.c_str(), at.c_str());
        return nullptr;
    }
    return sprite;
}

void WriteUnusedSprites() {
    std::vector<std::string> keys;
    for (const auto& [key, sprite] : SpriteTable) {
        if (!(sprite->flags & kSpriteLoaded)) {
            keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    CWFile out;
    if (!out.Open(UserDataFolder + "unusedsprites.txt", "wt")) {
        return;
    }
    for (const std::string& key : keys) {
        out.WriteText(key + "\n");
    }
}

GfxSprite* GetDestinationSprite() {
    // A failed lookup leaves the pointer null, so the next call searches again.
    if (!DestinationSprite) {
        DestinationSprite =
            FindSprite(kMiscFolder, GetDefine("DestinationSprite", "Defines"), false);
    }
    return DestinationSprite;
}
