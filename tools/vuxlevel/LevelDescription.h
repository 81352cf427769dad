// The text description of a level: one directive a line, "#" starts a
// comment. Directives name the chunks of the level information (settings,
// layers, packages, entities with their variables) and the pictures of the
// library (height map, splat textures, vegetation map).
//
//   name TEXT               kind N                 size WIDTH HEIGHT
//   cellsize N              heightscale N          viewsize N
//   height FILE.pgm | height generate SEED LOW HIGH
//   splat NAME FILE.ppm | splat NAME generate R G B SEED
//   splatscale F            fog ON NEAR FAR R G B  water HEIGHT TEXTURE
//   watermodel MODEL SCALE SCROLLU SCROLLV SPEEDU SPEEDV ALPHA
//   sky DOME PLANE          skyvalues V9 V10 V12 V5 V6 V7 V8 V11 (floats)
//   file NAME               (a file put into the library as it is)
//   chunk ID FIELD...       any other chunk, its fields as "i N" (32-bit
//                           integer), "f F" (float), "b N" (byte) or
//                           "t SIZE TEXT" (zero-padded text of SIZE bytes)
//   layer NAME V1 V2        detailrange F          nowrap N
//   lod D1 D2 D3 D4         package NAME           music MODE TRACK NAME
//   vegmap FILE.pgm | vegmap generate KEY SEED SPACING
//   detail KEY OBJECT...    details COUNT START END
//   entity OBJECT NUMBER X Y Z [PHYSICS]
//   target FIRES ANSWERS    int NAME N    float NAME F    string NAME TEXT
#pragma once

#include "LevelImages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuxlevel {

struct Variable {
    uint16_t chunk; // 0x3020 integer, 0x3021 float, 0x3022 text
    std::string name;
    std::string value;
};

struct Entity {
    std::string object;
    int32_t number = 1;
    float position[3] = {};
    int32_t physics = 0;
    // Collision radius, top and bottom; written only when given.
    bool hasCylinder = false;
    float cylinder[3] = {};
    std::string fires;
    std::string answers;
    std::vector<Variable> variables;
};

struct Splat {
    std::string name;
    Picture picture;
};

struct Layer {
    std::string name;
    int32_t values[2] = {};
};

struct DetailType {
    uint32_t key = 0;
    std::vector<std::string> objects;
};

struct Description {
    std::string name = "level";
    int32_t kind = 0;
    int32_t cellSize = 64;
    int32_t heightScale = 256;
    int32_t viewSize = 32;
    Picture heights;
    std::vector<Splat> splats;
    float splatScale = 0.008f;
    int32_t fog[5] = {}; // on, red, green, blue, unused
    float fogRange[2] = {1.0f, 65535.0f};
    bool water = false;
    float waterHeight = 0.0f;
    std::string waterTexture;
    // The plain water plane's model and its scale, scroll offsets, scroll
    // speeds and alpha.
    std::string waterModel;
    float waterValues[6] = {};
    std::string skyTextures[2];
    float skyValues[8] = {};
    std::vector<Layer> layers;
    float detailRange = 50.0f;
    int32_t noWrap = 0;
    float lod[4] = {};
    std::vector<std::string> packages;
    int32_t music[2] = {};
    std::string musicName;
    std::optional<Picture> vegetation;
    std::vector<DetailType> detailTypes;
    int32_t detailCount = 0;
    float fade[2] = {};
    std::vector<Entity> entities;
    // Files put into the library: entry name and where it was found.
    std::vector<std::pair<std::string, std::string>> files;
    // Chunks given field by field: id and payload.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chunks;
};

// The description of the file. Relative picture names are found in the
// file's folder, the names of "file" lines there or else in the first of
// `folders` that holds them. Reports each bad line on the error stream and
// gives nothing.
std::optional<Description> ReadDescription(const std::string& path,
                                           const std::vector<std::string>& folders);

} // namespace vuxlevel
