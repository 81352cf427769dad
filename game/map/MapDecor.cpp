/*
 * Builds the sprite records that dress the battlefield and hands each to its owner. MapDecor::Load
 * plants the vegetation, then reads the map's SOUNDS rows, then the scenario's casualty rows.
 * Ground objects end as raw pointers in the coarse cells of TheMap, rows without a sprite go to
 * soundSources, and sprites from AddScatteredMapSprite and AddMapSprite wait in the pending list.
 * The MapDecor destructor deletes what the coarse cells hold, so TheMap must still have those
 * cells when it runs.
 */
#include "game/map/MapDecor.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "game/map/PlantMapCells.h"
#include "game/map/RuleTableFiles.h"

#include <cmath>
#include <cstdlib>

int32_t TreeDisplayMode = 0;
SfxEntry* MapAmbientSfx = nullptr;
// The square of 1000, to be compared with squared distances without taking a root.
double DecorThinningDistanceSq = 1000000.0;

namespace {

constexpr const char* kTerrainFolder = "Graphics\\Terrain\\";
constexpr const char* kUnitsFolder = "Graphics\\Units\\";

FixedVec2 MapPoint(const MapSprite& ms) {
    return FixedVec2::FromFloats(ms.x, ms.z);
}

float GroundAt(FixedVec2 position) {
    FixedPos height;
    return FixedPos::ToFloat(GroundHeightAt(TheMap, height, position));
}

// Enters the record into the coarse cell under it; a map without a coarse
// grid has nowhere to keep it, so it is freed (false).
bool EnterCoarseCell(MapSprite* ms) {
    if (!AddToCoarseCell(TheMap, MapPoint(*ms), ms)) {
        // The caller has already given up the record, so it must be freed here, and the caller's
        // pointer is no longer valid after false.
        delete ms;
        return false;
    }
    return true;
}

// A fort id counts only when it names a fort brush.
uint8_t FortIdOf(int32_t id) {
    // The id is stored in one byte, where 0 stands for no fort; without the upper limit 300 would
    // turn into 44.
    if (id < 1 || id > 255) {
        return 0;
    }
    const MapBrush* brush = TheMap.Brush(id);
    return brush && brush->IsFort() ? static_cast<uint8_t>(id) : 0;
}

std::unique_ptr<CampaignTown> MakeTown(MapSprite& ms, const std::string& name, FixedVec2 position,
                                       std::string& row) {
    auto town = std::make_unique<CampaignTown>();
    town->mapSprite = &ms;
    town->name = name;
    CellXY cell;
    PosToCell(cell, position);
    const auto width = static_cast<int64_t>(GridWidth);
    FixedPos bound;
    // The search compares squared cell distances, so the bound is the grid width squared: a width
    // of 200 gives 40000, which admits points less than 200 cells away. If none is found, the town
    // stays in the cell of its row.
    bound.raw = FixedPos::FromInt(1).raw * width * width;
    FindNearestRoadPoint(TheMap, cell, 1, -1, bound);
    CellToPos(town->position, cell);
    town->cellX = cell.x;
    town->cellY = cell.y;
    ms.x = FixedPos::ToFloat(town->position.x);
    ms.z = FixedPos::ToFloat(town->position.y);
    // Each call takes its field off the front of the row, so these lines have to follow the order
    // of the columns.
    town->fatigueRecovery = TakeIntField(row);
    town->moraleRecovery = TakeIntField(row);
    town->woundedRecovery = TakeIntField(row);
    town->trainingSkill = TakeIntField(row);
    town->text1 = TakeTextField(row).substr(0, 255);
    town->text2 = TakeTextField(row).substr(0, 255);
    return town;
}

void StartSound(MapSprite& ms, SfxEntry* sound, FixedVec2 position) {
    if (!sound) {
        return;
    }
    if (ms.fortId != 0) {
        // A fort's sound is only stored here, to be played once its damage reaches the threshold.
        ms.fortSound = sound;
    } else if (position.x.raw != 0 || position.y.raw != 0) {
        ActiveDecorOutput().PlaySound(sound, ms);
    } else if (!MapAmbientSfx) {
        MapAmbientSfx = sound;
    }
}

void RandomiseAnimation(MapSprite& ms) {
    if (ms.sprite->variants > 1) {
        ms.variant = static_cast<uint8_t>(QV.math.GetRand() % ms.sprite->variants);
    }
    if (ms.sprite->value > 0) {
        // The phase runs from 0 to value inclusive, so a value of 3 gives 0 to 3. Widening to 64
        // bits keeps the + 1 from overflowing at the largest int32_t.
        ms.phase = static_cast<int32_t>(QV.math.GetRand() % (int64_t{ms.sprite->value} + 1));
    }
}

FixedVec2 RandomFacing() {
    FixedVec2 facing;
    for (FixedPos* component : {&facing.x, &facing.y}) {
        // Each component gets a size between 0 and 1 and then a sign by coin toss, so the facing
        // can fall in any quadrant; normalising keeps only its direction.
        float value = RandFloatCents(0.0f, 1.0f);
        if (QV.math.GetRand() % 2 == 0) {
            value = -value;
        }
        *component = FixedPos::FromFloat(value);
    }
    FixedVec2::Normalize(facing);
    return facing;
}

// One casfx.csv row, or null when its main sprite is missing.
std::unique_ptr<MapSprite> ParseCasualtyRow(std::string row) {
    auto ms = std::make_unique<MapSprite>();
    ms->sprite = FindSprite(kUnitsFolder, TakeTextField(row), true);
    FixedVec2 position;
    CsvReadFixedVec2(row, position);
    CsvReadFixedVec2(row, ms->facing);
    // One column is read and dropped so that the two extra sprite names after it line up.
    TakeTextField(row);
    for (GfxSprite*& extra : ms->extraSprites) {
        const std::string name = TakeTextField(row);
        extra = name.empty() ? nullptr : FindSprite(kUnitsFolder, name, true);
    }
    if (!ms->sprite) {
        return nullptr;
    }
    ms->x = FixedPos::ToFloat(position.x);
    ms->z = FixedPos::ToFloat(position.y);
    ms->height = GroundAt(position);
    return ms;
}

// A leading comma means an empty first field, which also passes over blank table rows such as
// ",,,".
bool SkippedLine(const std::string& line) {
    return line.empty() || line[0] == ',';
}

} // namespace

// Takes the columns strictly from left to right, each read shortening the local copy of the row. A
// false result still leaves a filled record whose sound may already be playing, so the caller has
// to keep it alive.
bool MapSprite::ParseSoundsRow(MapSprite& ms, const std::string& text,
                               std::unique_ptr<CampaignTown>& town) {
    std::string row = text;
    ms.variant = 0;
    ms.flags = 0;
    ms.phase = 0;
    town.reset();
    FixedVec2 position;
    CsvReadFixedVec2(row, position);
    CsvReadFixedVec2(row, ms.facing);
    ms.x = FixedPos::ToFloat(position.x);
    ms.z = FixedPos::ToFloat(position.y);
    ms.sprite = FindSprite(kTerrainFolder, TakeTextField(row), false);
    const std::string soundName = TakeTextField(row);
    SfxEntry* sound =
        OptionValue("ambientsnd") != 0 && !soundName.empty() ? GetSfx(soundName) : nullptr;
    ms.height = GroundAt(position);
    if (ms.sprite) {
        RandomiseAnimation(ms);
    }
    ms.fortId = FortIdOf(TakeIntField(row));
    const std::string extraHeight = TakeTextField(row);
    if (!extraHeight.empty()) {
        // The extra height is added to the ground's: ground at 120 with a field of 15 gives 135.
        ms.height += static_cast<float>(std::atoi(extraHeight.c_str()));
    }
    ms.damageThreshold = TakeIntField(row);
    const std::string townName = TakeTextField(row);
    if (!townName.empty()) {
        town = MakeTown(ms, townName, position, row);
    }
    // Comes last because it needs the fort id, and a town has by now moved the record to its road
    // point. The position passed is still the one in the row, so the (0, 0) test sees what the
    // table says.
    StartSound(ms, sound, position);
    return ms.sprite != nullptr;
}

MapDecor::~MapDecor() {
    // Towns point at sprite records that are deleted just below, so they go first.
    towns.clear();
    for (CoarseCell& cell : TheMap.coarseCells) {
        // The cells keep untyped pointers, so the cast holds only while nothing but MapSprite
        // records is entered in them.
        for (void* item : cell.items) {
            delete static_cast<MapSprite*>(item);
        }
        cell.items.clear();
    }
    // These pointers name records already deleted with the cells, so the map is only emptied; the
    // two lists below own their records.
    settled.clear();
    pending.clear();
    soundSources.clear();
}

void MapDecor::Load(bool skipCasualties) {
    App.ShowLoadingText("#{IDS_Creating_Forests}", 0);
    settled.clear();
    townIndex.reset();
    if (IsCampaignMap != 0) {
        townIndex = std::make_unique<KdTree>();
    }
    PlantMapCells();
    LoadSoundsRows();
    // The points are gathered while the rows are read, so the tree is built once after the last of
    // them. Without towns it is dropped, so a townIndex left after loading has points to search.
    if (townIndex && !townIndex->points.empty()) {
        townIndex->Build();
    } else {
        townIndex.reset();
    }
    if (!skipCasualties) {
        LoadCasualties();
    }
    DecorThinningDistanceSq = 1000000.0;
}

void MapDecor::LoadSoundsRows() {
    FileSearch search;
    MakeFileSearch(nullptr, TheMap.csvFile.c_str(), search, "Maps\\", 0);
    CWMemFile file;
    std::vector<std::string> lines;
    if (!TheMap.csvFile.empty() && search.NextFile(file, true, nullptr)) {
        ReadTerrainTableSection(lines, "SOUNDS", file);
    }
    file.Close();
    // The first line of the section is passed over. If no file was found the list is empty and the
    // loop does not run.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (SkippedLine(lines[i])) {
            continue;
        }
        auto ms = std::make_unique<MapSprite>();
        std::unique_ptr<CampaignTown> town;
        if (!MapSprite::ParseSoundsRow(*ms, lines[i], town)) {
            // The record is kept because a sound may have been started on its handle and follows
            // its position. A town made from such a row is discarded.
            soundSources.push_back(std::move(ms));
            continue;
        }
        if (town && townIndex) {
            townIndex->points.push_back({town->cellX, town->cellY, kTownTag});
            // std::move by itself does not empty the pointer; the assignment does, after the key
            // has been read from the town. A second town on the same road cell replaces the first.
            towns[{town->cellX, town->cellY}] = std::move(town);
        }
        EnterCoarseCell(ms.release());
    }
}

void MapDecor::LoadCasualties() {
    if (!IsContentRelativeName(CurrentScenarioName)) {
        return;
    }
    FileSearch search;
    MakeFileSearch(CurrentScenarioName.c_str(), kCasFxFile, search, kScenariosFolder, 0);
    CWMemFile file;
    if (search.NextFile(file, true, nullptr)) {
        ReadCasualtyRows(file);
    }
    file.Close();
}

void MapDecor::ReadCasualtyRows(CWFile& file) {
    std::string line;
    ReadTextLine(line, file, false);
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        if (SkippedLine(line)) {
            continue;
        }
        std::unique_ptr<MapSprite> ms = ParseCasualtyRow(line);
        if (!ms) {
            continue;
        }
        ms->flags = kDecorSettled;
        ms->phase = 0;
        const std::string key = CasualtyCellKey(ms->x, ms->z);
        // Each 100 x 100 square holds one settled casualty; the first row wins and later ones are
        // freed.
        if (settled.contains(key)) {
            continue;
        }
        // Entered before registration, because RegisterMapSprite thins by the size of this map:
        // the 3rd, 6th and 9th entries get the thinned flag.
        settled[key] = ms.get();
        if (!RegisterMapSprite(ms.release(), *this)) {
            // The record has been freed by now, so its entry must not stay behind.
            settled.erase(key);
        }
    }
}

std::string CasualtyCellKey(float x, float z) {
    char key[64];
    // Adding 0.5 before the floor rounds to the nearest hundred, so x from 1150 to just under 1250
    // gives 12. Padding each number to at least five characters turns (1234, 560) into
    // "0001200006".
    std::snprintf(key, sizeof key, "%05.f%05.f", std::floor(x / 100.0 + 0.5),
                  std::floor(z / 100.0 + 0.5));
    return key;
}

// Overwrites variant, phase, flags and facing, so callers that want other values must set them
// afterwards. A null brush leaves the flags at 0, and a null sprite skips the random animation
// start.
void PlaceMapSprite(const MapBrush* brush, FixedVec2 position, MapSprite& ms, GfxSprite* sprite) {
    ms.variant = 0;
    ms.phase = 0;
    ms.flags = 0;
    if (brush) {
        ms.flags = (brush->flags & kBrushSolidTrees) ? 0 : kDecorSeeThrough;
        // If a brush carries both detail bits, the low one wins.
        if (brush->flags & kBrushDetailLow) {
            ms.flags |= kDecorDetailLow;
        } else if (brush->flags & kBrushDetailHigh) {
            ms.flags |= kDecorDetailHigh;
        }
    }
    ms.x = FixedPos::ToFloat(position.x);
    ms.z = FixedPos::ToFloat(position.y);
    ms.facing = FixedVec2::FromInts(1, 0);
    ms.sprite = sprite;
    ms.height = GroundAt(position);
    if (sprite) {
        RandomiseAnimation(ms);
    }
}

// The sprite must not be null, and the record should already be counted in settled. The variant
// becomes the last one, so 8 variants give 7, and a sprite without variants gives 0.
bool RegisterMapSprite(MapSprite* ms, MapDecor& decor) {
    ms->flags = kDecorSettled;
    ms->variant = static_cast<uint8_t>(std::max(ms->sprite->variants - 1, 0));
    if (decor.settled.size() % 3 == 0) {
        ms->flags |= kDecorThinned;
    }
    return EnterCoarseCell(ms);
}

void ScatterBrushObject(int cellY, int cellX, MapBrush& brush) {
    const int64_t w = FixedPos::ToInt(GridCellSize);
    // Offsets run from 0 to the cell size inclusive, so an object can land exactly on the border
    // with the next cell. The test for 0 keeps the remainder from dividing by less than 1.
    const int64_t r1 = w <= 0 ? 0 : QV.math.GetRand() % (w + 1);
    const int64_t r2 = w <= 0 ? 0 : QV.math.GetRand() % (w + 1);
    const FixedVec2 position{FixedPos::MulInt(GridCellSize, cellX) + FixedPos::FromInt(r2),
                             FixedPos::MulInt(GridCellSize, cellY) + FixedPos::FromInt(r1)};
    const int32_t index = brush.spriteCount > 1 ? QV.math.GetRand() % brush.spriteCount : 0;
    auto* ms = new MapSprite;
    PlaceMapSprite(&brush, position, *ms, brush.sprites[index]);
    // Here capacity counts the objects planted with this brush: starting from 0, the 3rd, 6th and
    // so on are thinned. The flag is added to those taken from the brush, and before
    // EnterCoarseCell, which may free the record.
    ++brush.capacity;
    if (brush.capacity % 3 == 0) {
        ms->flags |= kDecorThinned;
    }
    EnterCoarseCell(ms);
}

void AddScatteredMapSprite(FixedVec2 position, GfxSprite* const spriteSet[3], MapDecor& decor,
                           bool settle) {
    if (!spriteSet[0]) {
        return;
    }
    auto ms = std::make_unique<MapSprite>();
    PlaceMapSprite(nullptr, position, *ms, spriteSet[0]);
    ms->extraSprites[0] = spriteSet[1];
    ms->extraSprites[1] = spriteSet[2];
    ms->facing = RandomFacing();
    ms->variant = 0;
    ms->phase = 0;
    // Either the argument or the "keepdead" option is enough to make the casualty stay; otherwise
    // it is removed when its variant reaches 255.
    ms->flags = settle || OptionValue("keepdead") != 0 ? kDecorSettled : kDecorExpiring;
    decor.pending.push_back(std::move(ms));
}

void AddMapSprite(MapDecor& decor, FixedVec2 position, GfxSprite* sprite, float height) {
    auto ms = std::make_unique<MapSprite>();
    PlaceMapSprite(nullptr, position, *ms, sprite);
    if (height != 0.0f) {
        ms->height = height;
    }
    ms->flags = kDecorOneShot;
    // Undoes the random start that PlaceMapSprite gave, so the animation plays from its first
    // variant to its end.
    ms->variant = 0;
    ms->phase = 0;
    decor.pending.push_back(std::move(ms));
}
