/*
 * Reads the text description of a level into a Description. ReadDescription feeds the lines to one
 * Reader, which picks a handler by the first word and writes straight into the level. Order
 * matters in two places: size must come before the generated maps that use it, and target,
 * cylinder and the variable lines belong to the last entity line before them. A bad line may leave
 * half-read values in the level, but it also makes ReadDescription return nothing, so no caller
 * sees them.
 */
#include "LevelDescription.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vuxlevel {
namespace {

// Whether a number variable's value is a whole number.
bool Number(const Variable& v) {
    std::istringstream in(v.value);
    int32_t whole = 0;
    float real = 0.0f;
    const bool read = v.chunk == 0x3020   ? static_cast<bool>(in >> whole)
                      : v.chunk == 0x3021 ? static_cast<bool>(in >> real)
                                          : true;
    // Nothing but blanks may follow a number: an int of 1.5 reads 1, leaves .5 and is refused.
    return read && (v.chunk == 0x3022 || (in >> std::ws).eof());
}

class Reader {
public:
    // The folder list and the level are kept by reference and must outlive the reader; the
    // folder's path is its own copy.
    Reader(std::string folder, const std::vector<std::string>& folders, Description& level)
        : folder_(std::move(folder)), folders_(folders), level_(level) {}

    // False for a line that is not understood.
    bool Line(const std::string& text) {
        std::istringstream in(text);
        std::string key;
        if (!(in >> key) || key[0] == '#') {
            return true;
        }
        Description& d = level_;
        if (key == "name") {
            // The cast is needed because a stream turns into bool only explicitly; it is false
            // when a value was missing or did not parse.
            return static_cast<bool>(in >> d.name);
        }
        if (key == "kind") {
            return static_cast<bool>(in >> d.kind);
        }
        if (key == "cellsize") {
            return static_cast<bool>(in >> d.cellSize) && d.cellSize > 0;
        }
        if (key == "heightscale") {
            return static_cast<bool>(in >> d.heightScale);
        }
        if (key == "viewsize") {
            return static_cast<bool>(in >> d.viewSize);
        }
        if (key == "size") {
            // The bound keeps width times height within 32 bits: 8192 * 8192 is 67108864. Only the
            // generated height and vegetation maps use these numbers.
            return static_cast<bool>(in >> width_ >> height_) && width_ > 0 && height_ > 0 &&
                   width_ <= 8192 && height_ <= 8192;
        }
        if (key == "height") {
            return Height(in);
        }
        if (key == "splat") {
            return SplatLine(in);
        }
        if (key == "splatscale") {
            return static_cast<bool>(in >> d.splatScale);
        }
        if (key == "fog") {
            // The two range values sit between the first fog value and the other three, so fog 1
            // 100 900 2 3 4 stores 1 2 3 4 and the range 100 900.
            return static_cast<bool>(in >> d.fog[0] >> d.fogRange[0] >> d.fogRange[1] >> d.fog[1] >>
                                     d.fog[2] >> d.fog[3]);
        }
        if (key == "water") {
            d.water = true;
            return static_cast<bool>(in >> d.waterHeight >> d.waterTexture);
        }
        if (key == "watermodel") {
            if (!(in >> d.waterModel)) {
                return false;
            }
            for (float& v : d.waterValues) {
                if (!(in >> v)) {
                    return false;
                }
            }
            return true;
        }
        if (key == "sky") {
            return static_cast<bool>(in >> d.skyTextures[0] >> d.skyTextures[1]);
        }
        if (key == "file") {
            return FileLine(in);
        }
        if (key == "chunk") {
            return ChunkLine(in);
        }
        if (key == "skyvalues") {
            for (float& v : d.skyValues) {
                if (!(in >> v)) {
                    return false;
                }
            }
            return true;
        }
        if (key == "layer") {
            Layer layer;
            const bool ok =
                static_cast<bool>(in >> layer.name >> layer.values[0] >> layer.values[1]);
            // Added before the checks, so the eighth layer passes and the ninth fails its own
            // line.
            d.layers.push_back(layer);
            return ok && d.layers.size() <= 8;
        }
        if (key == "detailrange") {
            return static_cast<bool>(in >> d.detailRange);
        }
        if (key == "nowrap") {
            return static_cast<bool>(in >> d.noWrap);
        }
        if (key == "lod") {
            return static_cast<bool>(in >> d.lod[0] >> d.lod[1] >> d.lod[2] >> d.lod[3]);
        }
        if (key == "package") {
            std::string name;
            const bool ok = static_cast<bool>(in >> name);
            d.packages.push_back(name);
            return ok && name.size() < 32;
        }
        if (key == "music") {
            return static_cast<bool>(in >> d.music[0] >> d.music[1] >> d.musicName);
        }
        if (key == "vegmap") {
            return Vegetation(in);
        }
        if (key == "detail") {
            return DetailLine(in);
        }
        if (key == "details") {
            return static_cast<bool>(in >> d.detailCount >> d.fade[0] >> d.fade[1]);
        }
        if (key == "entity") {
            return EntityLine(in);
        }
        // A word that is no key of its own ends here, which is also where unknown keys are
        // refused.
        return EntityDetail(key, in);
    }

private:
    // Builds a raw chunk from type letters, each followed by its value: i 258 b 7 gives the bytes
    // 02 01 00 00 07. No letters at all give an empty payload, and an unknown letter refuses the
    // line.
    bool ChunkLine(std::istream& in) {
        uint32_t id = 0;
        if (!(in >> std::hex >> id >> std::dec) || id > 0xFFFF || id == 0xEEEE) {
            return false;
        }
        std::vector<uint8_t> payload;
        const auto put = [&payload](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
            }
        };
        std::string kind;
        while (in >> kind) {
            if (kind == "i" || kind == "b") {
                // Read wider than it is stored so that both -1 and 4294967295 are accepted; each
                // gives four FF bytes as an i.
                int64_t v = 0;
                if (!(in >> v)) {
                    return false;
                }
                put(static_cast<uint32_t>(v), kind == "i" ? 4 : 1);
            } else if (kind == "f") {
                float f = 0.0f;
                uint32_t bits = 0;
                if (!(in >> f)) {
                    return false;
                }
                // Copies the float's bit pattern; a cast would turn 1.5 into 1.
                std::memcpy(&bits, &f, 4);
                put(bits, 4);
            } else if (kind == "t") {
                size_t size = 0;
                std::string text;
                // A size of 0 must be stopped here, as size - 1 below would wrap to a huge length.
                if (!(in >> size >> text) || size == 0 || size > 4096) {
                    return false;
                }
                // Cuts or pads to size - 1 before the closing zero, so the field takes exactly
                // size bytes: t 3 road stores r, o, 0.
                text.resize(size - 1, '\0');
                payload.insert(payload.end(), text.begin(), text.end());
                payload.push_back(0);
            } else {
                return false;
            }
        }
        level_.chunks.emplace_back(static_cast<uint16_t>(id), payload);
        return true;
    }

    bool FileLine(std::istream& in) {
        std::string name;
        if (!(in >> name) || name.size() > 119 || name.find('/') != std::string::npos) {
            return false;
        }
        // The description's own folder comes first, so a file there wins over one of the same name
        // in the other folders.
        std::vector<std::string> places{folder_};
        places.insert(places.end(), folders_.begin(), folders_.end());
        for (const std::string& place : places) {
            const std::string path = place + "/" + name;
            if (std::ifstream(path)) {
                level_.files.emplace_back(name, path);
                return true;
            }
        }
        return false;
    }

    std::optional<Picture> PictureFile(std::istream& in) {
        std::string file;
        in >> file;
        // A path that starts at the root is used as it is; any other counts from the description's
        // folder.
        return ReadTextPicture(file.empty() || file[0] == '/' ? file : folder_ + "/" + file);
    }

    bool Height(std::istream& in) {
        std::string source;
        in >> source;
        if (source != "generate") {
            std::istringstream name(source);
            std::optional<Picture> picture = PictureFile(name);
            level_.heights = picture.value_or(Picture{});
            return picture.has_value();
        }
        uint32_t seed = 0;
        int32_t low = 0;
        int32_t high = 255;
        if (!(in >> seed >> low >> high)) {
            return false;
        }
        // Uses the size read so far, 256 by 256 when no size line came before.
        level_.heights = GenerateHeights(width_, height_, seed, low, high);
        return true;
    }

    bool SplatLine(std::istream& in) {
        Splat splat;
        std::string source;
        if (!(in >> splat.name >> source) || splat.name.size() >= 32) {
            return false;
        }
        if (source == "generate") {
            int r = 0;
            int g = 0;
            int b = 0;
            uint32_t seed = 0;
            if (!(in >> r >> g >> b >> seed)) {
                return false;
            }
            splat.picture = GenerateTexture(64, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                            static_cast<uint8_t>(b), seed);
        } else {
            std::istringstream name(source);
            std::optional<Picture> picture = PictureFile(name);
            if (!picture) {
                return false;
            }
            splat.picture = *picture;
        }
        // Reached only with a usable picture, so a refused line adds no splat.
        level_.splats.push_back(splat);
        return true;
    }

    bool Vegetation(std::istream& in) {
        std::string source;
        in >> source;
        if (source != "generate") {
            std::istringstream name(source);
            level_.vegetation = PictureFile(name);
            return level_.vegetation.has_value();
        }
        uint32_t key = 0;
        uint32_t seed = 0;
        int32_t spacing = 0;
        // Only the key is hexadecimal. Without the switch back, a seed written 20 would be read as
        // 32.
        if (!(in >> std::hex >> key >> std::dec >> seed >> spacing)) {
            return false;
        }
        level_.vegetation = GenerateVegetation(width_, height_, key, seed, spacing);
        return true;
    }

    bool DetailLine(std::istream& in) {
        DetailType type;
        if (!(in >> std::hex >> type.key >> std::dec)) {
            return false;
        }
        std::string object;
        while (in >> object && type.objects.size() < 16) {
            type.objects.push_back(object);
        }
        level_.detailTypes.push_back(type);
        return level_.detailTypes.size() <= 16;
    }

    bool EntityLine(std::istream& in) {
        Entity entity;
        float* p = entity.position;
        if (!(in >> entity.object >> entity.number >> p[0] >> p[1] >> p[2]) ||
            entity.object.size() >= 16) {
            return false;
        }
        in >> entity.physics;
        // The physics value after the position is optional; whether it could be read is not
        // tested.
        level_.entities.push_back(entity);
        return true;
    }

    // The target and variables of the last entity.
    bool EntityDetail(const std::string& key, std::istream& in) {
        // Calling back() on an empty list is undefined, so a line for an entity before any entity
        // is refused here, as is any unknown key at that point.
        if (level_.entities.empty()) {
            return false;
        }
        Entity& e = level_.entities.back();
        if (key == "target") {
            return static_cast<bool>(in >> e.fires >> e.answers);
        }
        if (key == "cylinder") {
            e.hasCylinder = true;
            return static_cast<bool>(in >> e.cylinder[0] >> e.cylinder[1] >> e.cylinder[2]);
        }
        static const std::pair<const char*, uint16_t> kKinds[] = {
            {"int", 0x3020}, {"float", 0x3021}, {"string", 0x3022}};
        for (const auto& [word, chunk] : kKinds) {
            if (key == word) {
                Variable v{chunk, {}, {}};
                in >> v.name >> std::ws;
                // The rest of the line is the value, so a string may contain spaces; the blanks
                // before it are already skipped.
                std::getline(in, v.value);
                e.variables.push_back(v);
                return !v.name.empty() && v.name.size() < 32 && Number(v);
            }
        }
        return false;
    }

    std::string folder_;
    const std::vector<std::string>& folders_;
    Description& level_;
    int32_t width_ = 256;
    int32_t height_ = 256;
};

} // namespace

std::optional<Description> ReadDescription(const std::string& path,
                                           const std::vector<std::string>& folders) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "vuxlevel: cannot read " << path << "\n";
        return std::nullopt;
    }
    const size_t slash = path.rfind('/');
    Description level;
    // A path without a slash means the current folder. For a file in the root the folder is empty,
    // and the slash put before each name makes it right again.
    Reader reader(slash == std::string::npos ? "." : path.substr(0, slash), folders, level);
    std::string line;
    bool ok = true;
    for (int number = 1; std::getline(in, line); ++number) {
        // Goes on after a bad line, so one run reports them all.
        if (!reader.Line(line)) {
            std::cerr << path << ":" << number << ": cannot use: " << line << "\n";
            ok = false;
        }
    }
    // Checked after the whole text, since only then is it known that no line gave one.
    if (level.heights.rgba.empty()) {
        std::cerr << path << ": no height map\n";
        ok = false;
    }
    return ok ? std::optional<Description>(level) : std::nullopt;
}

} // namespace vuxlevel
