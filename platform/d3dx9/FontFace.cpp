/*
 * Finds a typeface file with fontconfig and opens it with FreeType at a pixel size. The
 * constructor asks for the best match, then starts the library, opens the face and sets its size;
 * a failure is logged and leaves the face null, which callers must check before they use it or its
 * measures. The fontconfig configuration is shared by all faces, while each face has a FreeType
 * library of its own.
 */
#include "platform/d3dx9/FontFace.h"

#include "platform/win32/Log.h"

#include <fontconfig/fontconfig.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VUX_FONTCONFIG_LEAKS_PAUSE() __lsan_disable()
#define VUX_FONTCONFIG_LEAKS_RESUME() __lsan_enable()
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VUX_FONTCONFIG_LEAKS_PAUSE() __lsan_disable()
#define VUX_FONTCONFIG_LEAKS_RESUME() __lsan_enable()
#endif
#endif
#ifndef VUX_FONTCONFIG_LEAKS_PAUSE
// Without the address sanitizer both macros expand to nothing.
#define VUX_FONTCONFIG_LEAKS_PAUSE()
#define VUX_FONTCONFIG_LEAKS_RESUME()
#endif

namespace plat::d3dx {
namespace {

// The process's one fontconfig configuration, loaded on first use and kept.
// Its configuration parser loses a few blocks that the leak checker would
// report at exit, so the check is paused while it runs.
FcConfig* LoadConfig() {
    VUX_FONTCONFIG_LEAKS_PAUSE();
    FcConfig* config = FcInitLoadConfigAndFonts();
    VUX_FONTCONFIG_LEAKS_RESUME();
    return config;
}

FcConfig* Config() {
    // Initialised once, even when threads race here. A failed load is kept as null too, and is not
    // tried again.
    static FcConfig* const config = LoadConfig();
    return config;
}

// The file and face index fontconfig chooses; empty when none.
std::string MatchFile(const char* family, uint32_t weight, bool italic, int* index) {
    FcConfig* config = Config();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern) {
        return {};
    }
    // A null or empty family asks for "sans", and a weight of 0 for 400.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family && *family ? family : "sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions have to run before the match: they apply the configured rules and fill in
    // what the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) {
            *index = 0;
        }
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

FontFace::FontFace(const char* family, uint32_t weight, bool italic, uint32_t pixelHeight,
                   uint32_t pixelWidth) {
    int index = 0;
    const std::string file = MatchFile(family, weight, italic, &index);
    if (file.empty() || FT_Init_FreeType(&library_) != 0) {
        plat::Log(std::string("D3DXCreateFont: no typeface for '") + (family ? family : "") + "'");
        return;
    }
    if (FT_New_Face(library_, file.c_str(), index, &face_) != 0 ||
        FT_Set_Pixel_Sizes(face_, pixelWidth, pixelHeight) != 0) {
        plat::Log("D3DXCreateFont: FreeType cannot open " + file);
        // The face may be open with only its size refused. It is closed and cleared so that Ready
        // reports false; the library is left to the destructor.
        if (face_) {
            FT_Done_Face(face_);
            face_ = nullptr;
        }
    }
}

FontFace::~FontFace() {
    // The face belongs to the library and so has to go first.
    if (face_) {
        FT_Done_Face(face_);
    }
    if (library_) {
        FT_Done_FreeType(library_);
    }
}

int32_t FontFace::Ascent() const {
    return static_cast<int32_t>(face_->size->metrics.ascender >> 6);
}

int32_t FontFace::Descent() const {
    // FreeType's descender is negative below the baseline and in 1/64 pixels. The shift rounds
    // down, so -200 becomes -4 and the result is 4.
    return static_cast<int32_t>(-(face_->size->metrics.descender >> 6));
}

} // namespace plat::d3dx
