// libpng reports errors by a jump back to the call that started the read;
// the buffers it writes into belong to that call.
#include "engine/core/image/QVImagePNG.h"

#include <png.h>

namespace Quorvane::image {

namespace {

// The same count is compared, skipped in the reader and reported to libpng, which then checks the
// remaining signature bytes itself. The three uses have to agree.
constexpr size_t kSignatureBytes = 4;

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* in = static_cast<ByteReader*>(png_get_io_ptr(png));
    // png_error does not return, so libpng never goes on with a partly filled buffer.
    if (!in->Read(out, count)) {
        png_error(png, "read past the end of the data");
    }
}

void Warn(png_structp, png_const_charp) {}

// libpng requires its error handler not to return; the jump lands at the setjmp in DecodePNG.
[[noreturn]] void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Brings each colour type to red, green, blue and alpha, 8 bits each. These calls only register
// conversions, so they must come after the header is read and before the first row.
void SetTransforms(png_structp png, png_infop info) {
    const png_byte type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_strip_16(png);
    // Adds an opaque fourth byte only where there is no alpha channel, so alpha from the file or
    // from a tRNS chunk is kept.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the row size that libpng reports reflect the conversions, which the check in Decode
    // depends on.
    png_read_update_info(png, info);
}

bool Decode(png_structp png, png_infop info, RgbaImage& image, std::vector<png_bytep>& rows) {
    png_read_info(png, info);
    const auto total =
        ImageBytes(png_get_image_width(png, info), png_get_image_height(png, info), 4);
    if (!total) {
        return false;
    }
    SetTransforms(png, info);
    // Each row pointer below has room for exactly width * 4 bytes; a longer row would run into the
    // next one.
    if (png_get_rowbytes(png, info) != png_get_image_width(png, info) * 4) {
        return false;
    }
    image.width = static_cast<int32_t>(png_get_image_width(png, info));
    image.height = static_cast<int32_t>(png_get_image_height(png, info));
    image.pixels.resize(*total);
    rows.resize(static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    }
    png_read_image(png, rows.data());
    // Reads on to the end of the file, so a picture cut off after its pixel data also counts as an
    // error.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<RgbaImage> DecodePNG(const uint8_t* data, size_t size) {
    if (size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either creation; destroying a null read structure does nothing.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ByteReader in(data, size);
    in.Skip(kSignatureBytes);
    RgbaImage image;
    std::vector<png_bytep> rows;
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &in, ReadFromMemory);
        png_set_sig_bytes(png, kSignatureBytes);
        // Makes libpng refuse larger sides while it reads the header.
        png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
        decoded = Decode(png, info, image, rows);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded ? std::optional<RgbaImage>(std::move(image)) : std::nullopt;
}

} // namespace Quorvane::image
