// vuxfont: builds a bitmap font archive from a font description: "font.dat"
// and one run-length TGA glyph page per page ("fontp%i.tga"), packed as an
// engine library archive.
//
//   vuxfont DESCRIPTION ARCHIVE
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "engine/core/image/QVImageTGA.h"
#include "tools/vuxfont/FontDescription.h"
#include "tools/vuxfont/GlyphPages.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

// Page names carry the page's index from 0, the same number BuildGlyphPages stores in each glyph,
// so the two must stay in step.
bool Pack(const vuxfont::GlyphPages& font, const std::string& archive) {
    Quorvane::QVLibraryWriter writer;
    bool added = writer.Add("font.dat", font.description.Bytes());
    for (size_t page = 0; page < font.pages.size(); ++page) {
        // The flag goes first so that after one failure no further page is encoded or added.
        added = added && writer.Add("fontp" + std::to_string(page) + ".tga",
                                    Quorvane::image::EncodeTGA(font.pages[page].data(),
                                                               Quorvane::kFontPagePixels,
                                                               Quorvane::kFontPagePixels, true));
    }
    // Nothing is saved unless font.dat and every page went in; the caller gets one answer for both
    // kinds of failure.
    return added && writer.Save(archive);
}

} // namespace

// Returns 2 for wrong usage and 1 when reading or packing fails.
int main(int argc, char** argv) {
    QV.log.logSwitch = 0;
    if (argc != 3) {
        std::cerr << "usage: vuxfont DESCRIPTION ARCHIVE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "vuxfont: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string error;
    const auto description = vuxfont::ReadFontDescription(in, error);
    // The error text carries the line number for a bad line; the file name is added here because
    // the reader sees only a stream.
    if (!description) {
        std::cerr << "vuxfont: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    const vuxfont::GlyphPages font = vuxfont::BuildGlyphPages(*description);
    if (!Pack(font, argv[2])) {
        std::cerr << "vuxfont: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "vuxfont: " << description->name << ", " << font.pages.size() << " pages into "
              << argv[2] << "\n";
    return 0;
}
