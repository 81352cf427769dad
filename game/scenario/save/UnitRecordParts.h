// The sub-records of the unit record: figures, footprint, way points,
// attributes, casualty sources, value blocks and tile lists, and the sprite
// look-up of loaded names.
#pragma once
#include "game/scenario/save/SaveArchive.h"
#include "game/units/CUnit.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kSpriteFlagsFolder = "Graphics\\Flags\\";
inline constexpr const char* kSpriteEffectsFolder = "Graphics\\Effects\\";

// Bytes of one stored figure in the archive's file version.
uint32_t ManRecordBytes(const SaveArchive& archive);
void SerializeManRecord(SaveArchive& archive, ManRecord& man);
// The four footprint points as one 64-byte block.
void SerializeFootprint(SaveArchive& archive, std::array<FixedVec2, 4>& points);
// Loading replaces the list with the points read.
void SerializeWaypoints(SaveArchive& archive, std::vector<FixedVec2>& points);
// Level and raw value per attribute. Loading sizes both arrays to the
// attribute table (at least its fixed roles), clamps each level to its
// attribute's levels and drops pairs past the arrays.
void SerializeAttributes(SaveArchive& archive, std::vector<int16_t>& levels,
                         std::vector<int16_t>& values);
// Killer id, time and casualties per entry, in ascending killer id.
void SerializeCasualtySources(SaveArchive& archive, std::map<int16_t, AttackerRecord>& sources);
// A count, then that many int32 values into a block of `size`; values past
// the block are read and dropped. Loading with `zeroFirst` clears the block.
void SerializeBlock(SaveArchive& archive, int32_t* block, int32_t size, bool zeroFirst);
// Thirty tile entries, each one int32 (x in the low half, y in the high).
void SerializeTiles(SaveArchive& archive, HexTileList& tiles);
// The sprite of a loaded name: none for an empty name or one that is not a
// bare file name, else the sprite table's (null, logged, when missing).
GfxSprite* FindStoredSprite(const char* folder, const std::string& name, bool wantUnitPack);
