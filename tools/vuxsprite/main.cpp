// vuxsprite: draws the demo sprites from a text description into a game
// folder: packed pages (square A8R8G8B8 DDS with their .plist lists), single
// textures and the sprite-effect texture.
//
//   vuxsprite DESCRIPTION OUTPUT_FOLDER
//
// Description lines (blank lines and lines starting with '#' are skipped):
//   page FOLDER NAME SIZE       starts the packed page FOLDER/NAME.dds of SIZE^2
//   figure NAME W H FRAMES SHAPE COLOUR
//                               FRAMES frames NAME0001.png.. of W x H on the page
//   texture FOLDER FILE SIZE W H FRAMES SHAPE COLOUR
//                               a single SIZE^2 texture of FRAMES frames in rows
//   plain FOLDER FILE SIZE COLOUR
//                               a texture of one colour (the sprite effect's)
//   screen FOLDER FILE W H TOP BOTTOM
//                               a W x H start-up screen shaded from the TOP
//                               to the BOTTOM colour
//   icons FOLDER FILE SIZE W H COLOUR...
//                               the map icon sheet: the icon kinds of one side
//                               in each colour, side after side, in rows
//   minimap FOLDER FILE SIZE GROUND C=COLOUR...
//                               a SIZE^2 minimap of the ground text picture
//                               GROUND (beside the description), each ground
//                               character C in its colour
// COLOUR is hexadecimal AARRGGBB.
#include "tools/vuxsprite/DdsPage.h"
#include "tools/vuxsprite/MapIconArt.h"
#include "tools/vuxsprite/MinimapArt.h"
#include "tools/vuxsprite/SpriteArt.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vuxsprite::Picture;

struct Page {
    std::string folder;
    std::string name;
    Picture picture{0, 0};
    std::vector<vuxsprite::PlistFrame> frames;
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowHeight = 0;
};

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

bool FinishPage(const std::filesystem::path& root, const Page& page) {
    const std::filesystem::path base = root / page.folder / page.name;
    return WriteFile(base.string() + ".dds",
                     vuxsprite::DdsBytes(page.picture.w, page.picture.h, page.picture.pixels)) &&
           WriteFile(base.string() + ".plist", vuxsprite::PlistText(page.frames));
}

// Places the frames of one figure on the page, left to right, rows down.
bool AddFigure(Page& page, std::istringstream& in) {
    std::string name;
    std::string shape;
    int32_t w = 0;
    int32_t h = 0;
    int32_t frames = 0;
    uint32_t colour = 0;
    if (!(in >> name >> w >> h >> frames >> shape >> std::hex >> colour) || w < 1 || h < 1) {
        return false;
    }
    for (int32_t f = 0; f < frames; ++f) {
        if (page.x + w > page.picture.w) {
            page.x = 0;
            page.y += page.rowHeight;
            page.rowHeight = 0;
        }
        if (page.y + h > page.picture.h) {
            std::fprintf(stderr, "vuxsprite: page %s is full at %s\n", page.name.c_str(),
                         name.c_str());
            return false;
        }
        Picture frame(w, h);
        if (!vuxsprite::DrawShape(frame, shape, colour, f)) {
            return false;
        }
        page.picture.Paste(frame, page.x, page.y);
        char key[16];
        std::snprintf(key, sizeof key, "%04d.png", f + 1);
        page.frames.push_back({name + key, page.x, page.y, w, h, 0, 0, w, h});
        page.x += w;
        page.rowHeight = std::max(page.rowHeight, h);
    }
    return true;
}

bool WriteTexture(const std::filesystem::path& root, std::istringstream& in) {
    std::string folder;
    std::string file;
    std::string shape;
    int32_t size = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t frames = 0;
    uint32_t colour = 0;
    if (!(in >> folder >> file >> size >> w >> h >> frames >> shape >> std::hex >> colour) ||
        w < 1 || h < 1 || size < w) {
        return false;
    }
    Picture texture(size, size);
    const int32_t columns = size / w;
    for (int32_t f = 0; f < frames; ++f) {
        Picture frame(w, h);
        if (!vuxsprite::DrawShape(frame, shape, colour, f)) {
            return false;
        }
        texture.Paste(frame, (f % columns) * w, (f / columns) * h);
    }
    return WriteFile(root / folder / file, vuxsprite::DdsBytes(size, size, texture.pixels));
}

bool WritePlain(const std::filesystem::path& root, std::istringstream& in) {
    std::string folder;
    std::string file;
    int32_t size = 0;
    uint32_t colour = 0;
    if (!(in >> folder >> file >> size >> std::hex >> colour) || size < 1) {
        return false;
    }
    const std::vector<uint32_t> pixels(static_cast<size_t>(size * size), colour);
    return WriteFile(root / folder / file, vuxsprite::DdsBytes(size, size, pixels));
}

bool WriteScreen(const std::filesystem::path& root, std::istringstream& in) {
    std::string folder;
    std::string file;
    int32_t w = 0;
    int32_t h = 0;
    uint32_t top = 0;
    uint32_t bottom = 0;
    if (!(in >> folder >> file >> w >> h >> std::hex >> top >> bottom) || w < 1 || h < 1) {
        return false;
    }
    Picture screen(w, h);
    vuxsprite::DrawSplash(screen, top, bottom);
    return WriteFile(root / folder / file, vuxsprite::DdsBytes(w, h, screen.pixels));
}

bool WriteIcons(const std::filesystem::path& root, std::istringstream& in) {
    std::string folder;
    std::string file;
    int32_t size = 0;
    int32_t w = 0;
    int32_t h = 0;
    if (!(in >> folder >> file >> size >> w >> h) || w < 1 || h < 1 || size < w) {
        return false;
    }
    std::vector<uint32_t> colours;
    uint32_t colour = 0;
    while (in >> std::hex >> colour) {
        colours.push_back(colour);
    }
    const int32_t columns = size / w;
    const auto frames = static_cast<int32_t>(colours.size()) * vuxsprite::kMapIconKinds;
    if (colours.empty() || frames > columns * (size / h)) {
        return false;
    }
    Picture texture(size, size);
    for (int32_t f = 0; f < frames; ++f) {
        Picture frame(w, h);
        vuxsprite::DrawMapIcon(frame, f % vuxsprite::kMapIconKinds,
                               colours[static_cast<size_t>(f / vuxsprite::kMapIconKinds)]);
        texture.Paste(frame, (f % columns) * w, (f / columns) * h);
    }
    return WriteFile(root / folder / file, vuxsprite::DdsBytes(size, size, texture.pixels));
}

bool WriteMinimap(const std::filesystem::path& root, const std::filesystem::path& here,
                  std::istringstream& in) {
    std::string folder;
    std::string file;
    std::string ground;
    int32_t size = 0;
    std::map<char, uint32_t> colours;
    std::vector<std::string> rows;
    if (!(in >> folder >> file >> size >> ground) || size < 1 ||
        !vuxsprite::ReadGroundColours(in, colours) ||
        !vuxsprite::ReadGroundRows((here / ground).string(), rows)) {
        return false;
    }
    Picture minimap(size, size);
    return vuxsprite::DrawMinimap(minimap, rows, colours) &&
           WriteFile(root / folder / file, vuxsprite::DdsBytes(size, size, minimap.pixels));
}

bool Run(std::ifstream& description, const std::filesystem::path& here,
         const std::filesystem::path& root) {
    std::unique_ptr<Page> page;
    std::string line;
    int number = 0;
    while (std::getline(description, line)) {
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') {
            continue;
        }
        bool ok = false;
        if (word == "page") {
            if (page && !FinishPage(root, *page)) {
                return false;
            }
            page = std::make_unique<Page>();
            int32_t size = 0;
            ok = static_cast<bool>(in >> page->folder >> page->name >> size) && size > 0;
            page->picture = Picture(size, size);
        } else if (word == "figure") {
            ok = page && AddFigure(*page, in);
        } else if (word == "texture") {
            ok = WriteTexture(root, in);
        } else if (word == "plain") {
            ok = WritePlain(root, in);
        } else if (word == "screen") {
            ok = WriteScreen(root, in);
        } else if (word == "icons") {
            ok = WriteIcons(root, in);
        } else if (word == "minimap") {
            ok = WriteMinimap(root, here, in);
        }
        if (!ok) {
            std::fprintf(stderr, "vuxsprite: line %d is not understood: %s\n", number,
                         line.c_str());
            return false;
        }
    }
    return !page || FinishPage(root, *page);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vuxsprite DESCRIPTION OUTPUT_FOLDER\n");
        return 2;
    }
    std::ifstream description(argv[1]);
    if (!description) {
        std::fprintf(stderr, "vuxsprite: cannot read %s\n", argv[1]);
        return 1;
    }
    return Run(description, std::filesystem::path(argv[1]).parent_path(), argv[2]) ? 0 : 1;
}
