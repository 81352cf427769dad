// The decoder D3DX reads image files in memory with, registered when the
// engine library loads: DDS (every face or slice of the top level), BMP
// (palettised or true colour), TGA, PNG, JPEG and Radiance pictures, each as
// A8R8G8B8 values.
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageDDS.h"
#include "engine/core/image/QVImageHDR.h"
#include "engine/core/image/QVImageJPEG.h"
#include "engine/core/image/QVImagePNG.h"
#include "engine/core/image/QVImageTGA.h"
#include "platform/d3dx9/TextureCreate.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

using plat::d3dx9::DecodedImage;

// Describes a flat picture of depth 1 with one level, for every format except DDS, whose
// description comes from its own header.
void Describe(DecodedImage& out, int32_t width, int32_t height, D3DXIMAGE_FILEFORMAT file) {
    out.info = {static_cast<UINT>(width), static_cast<UINT>(height), 1,   1,
                D3DFMT_A8R8G8B8,          D3DRTYPE_TEXTURE,          file};
}

bool FromRgba(const std::optional<image::RgbaImage>& picture, D3DXIMAGE_FILEFORMAT file,
              DecodedImage& out) {
    if (!picture) {
        return false;
    }
    Describe(out, picture->width, picture->height, file);
    out.argb.resize(picture->pixels.size() / 4);
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const uint8_t* p = &picture->pixels[i * 4];
        // Moves alpha from the last byte to the top one: red 0x10, green 0x20, blue 0x30, alpha
        // 0xFF becomes 0xFF102030.
        out.argb[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return true;
}

// Palette entries (6-bit components) widened to bytes, opaque.
bool FromIndexed(const std::optional<image::IndexedImage>& picture, DecodedImage& out) {
    if (!picture) {
        return false;
    }
    Describe(out, picture->width, picture->height, D3DXIFF_BMP);
    out.argb.resize(picture->indices.size());
    for (size_t i = 0; i < out.argb.size(); ++i) {
        // An index byte cannot exceed 255 and the palette has 256 entries, so no range check is
        // needed.
        const uint8_t* rgb = picture->palette[picture->indices[i]];
        // Scaling by 255 / 63 reaches full white, where multiplying by 4 would stop at 252. The
        // multiplication comes first to keep precision: 32 gives 129.
        out.argb[i] = 0xFF000000u | uint32_t(rgb[0] * 255 / 63) << 16 |
                      uint32_t(rgb[1] * 255 / 63) << 8 | uint32_t(rgb[2] * 255 / 63);
    }
    return true;
}

// Radiance values clamped to 0..1 and scaled to bytes, opaque.
bool FromHalves(const std::optional<image::HalfImage>& picture, DecodedImage& out) {
    if (!picture) {
        return false;
    }
    Describe(out, picture->width, picture->height, D3DXIFF_HDR);
    out.argb.resize(picture->pixels.size() / 4);
    const auto byte = [](Imath::half value) {
        // Clamping first keeps the result within a byte, so it cannot spill into the neighbouring
        // channel. The fraction is cut off: 0.5 gives 127.
        return static_cast<uint32_t>(std::clamp(static_cast<float>(value), 0.0f, 1.0f) * 255.0f);
    };
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const Imath::half* p = &picture->pixels[i * 4];
        out.argb[i] = 0xFF000000u | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2]);
    }
    return true;
}

// The description keeps the file's own format and level count, while the values are A8R8G8B8 of
// the top level alone, one face or slice after another. A reader of the result must not size the
// values from the format or level count.
bool FromDDS(const uint8_t* bytes, size_t size, DecodedImage& out) {
    image::DdsLayout layout;
    auto argb = image::DecodeDDSTopLevel(bytes, size, layout);
    if (!argb) {
        return false;
    }
    const D3DRESOURCETYPE type = layout.cube     ? D3DRTYPE_CUBETEXTURE
                                 : layout.volume ? D3DRTYPE_VOLUMETEXTURE
                                                 : D3DRTYPE_TEXTURE;
    out.info = {static_cast<UINT>(layout.width),
                static_cast<UINT>(layout.height),
                static_cast<UINT>(layout.depth),
                layout.mipCount,
                static_cast<D3DFORMAT>(layout.format),
                type,
                D3DXIFF_DDS};
    out.argb = std::move(*argb);
    return true;
}

// The length test keeps the comparison inside the data, so a file shorter than the mark simply
// does not match.
bool StartsWith(const uint8_t* bytes, size_t size, const char* magic) {
    const size_t length = std::strlen(magic);
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// The file's kind from its first bytes; TGA files have no mark of their own.
bool Decode(const void* data, UINT size, DecodedImage& out) {
    // The first matching mark decides: if that decoder fails, no other is tried. TGA has to stay
    // last because it takes whatever matched nothing.
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (StartsWith(bytes, size, "DDS ")) {
        return FromDDS(bytes, size, out);
    }
    if (StartsWith(bytes, size, "BM")) {
        // 24-bit pictures go to the RGBA decoder and so keep their colours, which the indexed one
        // would turn grey. An unreadable header gives depth 0 and reaches the indexed decoder,
        // which refuses it.
        return image::BMPBitDepth(bytes, size) > 8
                   ? FromRgba(image::DecodeBMP32(bytes, size), D3DXIFF_BMP, out)
                   : FromIndexed(image::DecodeBMPIndexed(bytes, size), out);
    }
    // The hex escape ends at P, which is no hex digit, so the mark is four bytes long.
    if (StartsWith(bytes, size, "\x89PNG")) {
        return FromRgba(image::DecodePNG(bytes, size), D3DXIFF_PNG, out);
    }
    if (StartsWith(bytes, size, "\xFF\xD8")) {
        return FromRgba(image::DecodeJPEG(bytes, size), D3DXIFF_JPG, out);
    }
    if (StartsWith(bytes, size, "#?")) {
        // The decoder needs somewhere to put its message; here the text is dropped and the caller
        // learns only of the failure.
        std::string error;
        return FromHalves(image::DecodeHDR(bytes, size, error), out);
    }
    return FromRgba(image::DecodeTGA(bytes, size), D3DXIFF_TGA, out);
}

// The variable exists for its initialiser, which registers Decode during static initialisation, so
// no other code has to call a setup function.
[[maybe_unused]] const bool gDecoderRegistered = [] {
    plat::d3dx9::SetImageDecoder(Decode);
    return true;
}();

} // namespace
} // namespace Quorvane
