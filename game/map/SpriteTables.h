// The three sprite tables of Logistics\ (unitpack.csv, gfxpack.csv and
// gfx.csv), the texture cache through which sprites share frames, the
// sprite-effect frame that packed sprites are drawn through, and the kept
// destination and default flag sprites.
#pragma once

#include "game/map/GfxSprite.h"

#include <string>
#include <unordered_map>

// Upper-cased texture path -> the frame loaded from it.
extern std::unordered_map<std::string, GfxFrame*> TextureCache;
// The frame of Graphics\Misc\spritefx.dds; made once, kept until
// FreeGraphics.
extern GfxFrame* SpriteEffectFrame;
// 255 / (fade end - fade start), set by LoadGraphics.
extern double SpriteFadeFactor;

class CWFile;

enum class SpriteTableKind { UnitPack, GfxPack, Gfx };

// Reads the packed sheets and the three tables from every content source.
void LoadGraphics();
// Adds the rows of one copy of a table (its first line a header).
void ReadSpriteTableCopy(CWFile& file, SpriteTableKind kind);
// Destroys every sprite, packed sprite and the sprite-effect frame; empties
// the texture cache and forgets the destination and default flag sprites.
void FreeGraphics();
// Writes the keys of the sprites nobody looked up, sorted, one a line, to
// unusedsprites.txt in the user data folder.
void WriteUnusedSprites();
// The sprite named by the define "DestinationSprite", found once.
GfxSprite* GetDestinationSprite();

// Resolves `name` inside `folder` over the content sources: the path of the
// latest source's copy, or empty when none has it or the name could leave
// the folder ("..", a drive or an absolute path).
std::string FindContentFile(const std::string& folder, const std::string& name);
