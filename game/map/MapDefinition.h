// The map definition: brushes, objectives and forts from the map's CSV over
// every content source, the ground grayscale, the road layout, the
// replacement roster and the message panel colours; and its release.
#pragma once

#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/fixed/FixedPos.h"

#include <string>
#include <vector>

// The rows of the three sections over every copy read so far.
struct MapSectionRows {
    std::vector<std::string> brushes;
    std::vector<std::string> objectives;
    std::vector<std::string> forts;
};

// Appends one copy's section rows: each section's first row (its titles),
// empty rows and rows that begin with ',' are left out.
void ReadMapCopy(CWMemFile& file, MapSectionRows& rows);
// Brushes (then the water brush 25), objectives and forts from the rows,
// into a brush table of kBrushCount entries.
void ApplyMapRows(const MapSectionRows& rows);
// Reads the whole definition; called once per level after the rule tables.
void LoadMap();
// Frees what LoadMap and the effects, decals and sight cache made; the
// brushes and cells go with the level's map.
void FreeMap();
// Marks the brushes of the largest movement modifier as roads.
void ApplyMapLayout();
// Appends each objective's name and its index ("%u").
void ListMapObjectives(std::vector<std::string>& names, std::vector<std::string>& indices);
// Objectives inside the box (minimum x, minimum y, maximum x, maximum y),
// edges included.
int CountObjectivesInBox(const FixedPos (&box)[4]);
