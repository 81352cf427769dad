/*
 * Builds a level's map definition and releases it again. LoadMap empties the brush table, gathers
 * the section rows of every copy of the map's CSV, and only then turns them into brushes,
 * objectives and forts. The layout step runs after that, because it compares the finished brushes
 * to find the roads. FreeMap clears the lists and tables that live outside the map's own brush
 * table. The last two functions only read the loaded objectives.
 */
#include "game/map/MapDefinition.h"

#include "engine/core/QVGraphics.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocationPhrase.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/GroundGrayscale.h"
#include "game/map/LineOfSight.h"
#include "game/map/MapDecals.h"
#include "game/map/MapEffects.h"
#include "game/map/MapLaterSteps.h"
#include "game/map/MapRows.h"
#include "game/map/MapRuleTables.h"

#include <algorithm>
#include <utility>

namespace {

// One section of one copy without its title row, empty rows and comments.
void AppendSection(std::vector<std::string>& rows, const char* name, CWMemFile& file) {
    std::vector<std::string> lines;
    // The three sections are read from one file in turn, so each search starts at the top and
    // their order in the file does not matter.
    file.Rewind();
    ReadTerrainTableSection(lines, name, file);
    bool titles = true;
    for (std::string& line : lines) {
        if (line.empty()) {
            continue;
        }
        // The exchange is true only for the first row that is not empty, which drops the titles.
        // Empty rows are skipped before it, so a blank line above the titles does not use it up.
        if (!std::exchange(titles, false) && line[0] != ',') {
            rows.push_back(std::move(line));
        }
    }
}

MapSectionRows ReadSections() {
    MapSectionRows rows;
    FileSearch search;
    MakeFileSearch(nullptr, TheMap.csvFile.c_str(), search, "Maps\\", 0);
    CWMemFile file;
    // A map without a CSV name yields empty sections, and ApplyMapRows then makes just the water
    // brush.
    while (!TheMap.csvFile.empty() && search.NextFile(file, false, nullptr)) {
        ReadMapCopy(file, rows);
    }
    file.Close();
    return rows;
}

void MakeWaterBrush() {
    auto& water = TheMap.brushes[kWaterBrush];
    if (!water) {
        water = std::make_unique<MapBrush>();
    }
    water->id = kWaterBrush;
    // The flags are replaced, not added to, so flags from a brush row with this id are lost while
    // its other fields stay.
    water->flags = kBrushWater;
}

uint32_t DefineColour(const char* red, const char* green, const char* blue) {
    return Quorvane::QVGraphics::MakeColor(GetDefineInt(red, 0, "Defines"),
                                           GetDefineInt(green, 0, "Defines"),
                                           GetDefineInt(blue, 0, "Defines"));
}

void SetMessageColours() {
    MessageColours.normal = DefineColour("TBRColor", "TBGColor", "TBBColor");
    MessageColours.dark = DefineColour("TBRDark", "TBGDark", "TBBDark");
    MessageColours.lite = DefineColour("TBRLite", "TBGLite", "TBBLite");
}

void MakeCollisionSet() {
    FreeCollisionObjs();
    TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
}

} // namespace

void ReadMapCopy(CWMemFile& file, MapSectionRows& rows) {
    AppendSection(rows.brushes, "BRUSH", file);
    AppendSection(rows.objectives, "OBJECTIVES", file);
    AppendSection(rows.forts, "FORTS", file);
}

void ApplyMapRows(const MapSectionRows& rows) {
    for (const std::string& row : rows.brushes) {
        ReadBrushRow(row);
    }
    MakeWaterBrush();
    for (const std::string& row : rows.objectives) {
        ReadObjectiveRow(row);
    }
    // Forts come after the brushes because a fort row replaces the brush that has its id. Within
    // the section, a fort's row must precede its firing lines, which look the fort up.
    for (const std::string& row : rows.forts) {
        ReadFortRow(row);
    }
}

void LoadMap() {
    ResetOnScreenMessages();
    TheMap.brushes.clear();
    // The row readers index this table by id and never grow it, so it needs its full size, with
    // empty entries, before any row is applied.
    TheMap.brushes.resize(kBrushCount);
    ApplyMapRows(ReadSections());
    LoadGroundGrayscale();
    LoadEffectTable();
    LoadArtyTables();
    LoadArsenal();
    MakeCollisionSet();
    ApplyMapLayout();
    LoadReplacementRoster();
    SetMessageColours();
    CreateTerrainDecals();
}

void FreeMap() {
    FreeParticlesAndEmitters();
    FreeRunningEffects();
    FortLines.clear();
    MapObjectives.clear();
    FreeEffectTable();
    ClearLosCache();
    ResetOnScreenMessages();
    FreeCollisionObjs();
    FreeMunitions();
    FreeArsenal();
    ReplacementRoster.clear();
    ClearDecalLists();
}

void ApplyMapLayout() {
    App.ShowLoadingText("#{IDS_Applying_layout_to_map}", 0);
    RoadTable.fill(-1);
    bool any = false;
    FixedPos largest;
    // Finds the largest modifier first, then marks every brush that equals it: with 0.5, 1.5 and
    // 1.5, both brushes at 1.5 become roads. The any flag lets the first brush count even if its
    // modifier is zero or negative.
    for (const auto& brush : TheMap.brushes) {
        if (brush && (!any || MapBrush::SpeedMod(*brush) > largest)) {
            largest = MapBrush::SpeedMod(*brush);
            any = true;
        }
    }
    for (const auto& brush : TheMap.brushes) {
        if (brush && MapBrush::SpeedMod(*brush) == largest) {
            brush->flags |= kBrushRoad;
            RoadTable[static_cast<size_t>(brush->id)] = 0;
        }
    }
    // Set last, so the water entry is -2 even when water shares the largest modifier. Roads hold 0
    // and the remaining entries -1.
    RoadTable[kWaterBrush] = -2;
}

void ListMapObjectives(std::vector<std::string>& names, std::vector<std::string>& indices) {
    for (size_t i = 0; i < MapObjectives.size(); ++i) {
        names.push_back(MapObjectives[i].name);
        // The index is the position in MapObjectives, so it holds only until that list is cleared
        // or reordered.
        indices.push_back(std::to_string(i));
    }
}

int CountObjectivesInBox(const FixedPos (&box)[4]) {
    return static_cast<int>(
        std::count_if(MapObjectives.begin(), MapObjectives.end(), [&box](const MapObjectivePt& o) {
            return FixedBoxContains(box, o.position);
        }));
}
