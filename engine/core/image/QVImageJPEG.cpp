// libjpeg reports errors through its error manager, whose exit jumps back to
// the call that started the work; nothing between the jump and its target
// owns a resource.
#include "engine/core/image/QVImageJPEG.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace Quorvane::image {

namespace {

// `base` must stay the first member: libjpeg keeps a pointer to it, which ExitWithError casts back
// to the whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ExitWithError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings pass, except the early end of data, which would leave the rest of
// the picture grey.
void EmitMessage(j_common_ptr info, int level) {
    // Warnings have a negative level; trace messages start at 0 and are dropped.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        ExitWithError(info);
    }
}

void Quiet(j_common_ptr) {}

// jpeg_std_error fills in every handler, so it has to run before the three replacements.
void Install(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitWithError;
    errors.base.emit_message = EmitMessage;
    errors.base.output_message = Quiet;
}

// `image` and `row` belong to the caller because a jump out of libjpeg skips the destructors of
// this frame.
bool Decode(jpeg_decompress_struct& info, const uint8_t* data, size_t size, RgbaImage& image,
            std::vector<uint8_t>& row) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Set after the header, whose reading chooses a default output space, and before decompression
    // starts, when the choice takes effect. Grey pictures also come out as three channels this
    // way.
    info.out_color_space = JCS_RGB;
    // Refuses the size before libjpeg sets up its decompression. No scaling is requested, so the
    // output size below equals the image size used here.
    const auto total = ImageBytes(info.image_width, info.image_height, 4);
    if (!total) {
        return false;
    }
    jpeg_start_decompress(&info);
    image.width = static_cast<int32_t>(info.output_width);
    image.height = static_cast<int32_t>(info.output_height);
    image.pixels.resize(*total);
    row.resize(static_cast<size_t>(image.width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        const size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = image.pixels.data() + y * image.width * 4;
        for (int32_t x = 0; x < image.width; ++x) {
            out[x * 4] = row[x * 3];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Feeds libjpeg one row at a time through `rgb`, which must hold width * 3 bytes; the fourth byte
// of each pixel is left out.
void Encode(jpeg_compress_struct& info, const uint8_t* rgba, int32_t width, int32_t height,
            int32_t quality, std::vector<uint8_t>& rgb) {
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space to be set already, and resets the quantisation tables, so the
    // quality has to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = rgba + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            rgb[x * 3] = source[x * 4];
            rgb[x * 3 + 1] = source[x * 4 + 1];
            rgb[x * 3 + 2] = source[x * 4 + 2];
        }
        JSAMPROW rows[1] = {rgb.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
}

} // namespace

std::optional<RgbaImage> DecodeJPEG(const uint8_t* data, size_t size) {
    if (size == 0) {
        return std::nullopt;
    }
    // Declared ahead of setjmp so that both outlive a jump and are destroyed normally on return.
    RgbaImage image;
    std::vector<uint8_t> row;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    Install(errors);
    info.err = &errors.base;
    jpeg_create_decompress(&info);
    // Volatile because a plain local changed after setjmp has no definite value once longjmp
    // returns there.
    volatile bool decoded = false;
    if (setjmp(errors.jump) == 0) {
        // When libjpeg jumps out, the assignment never happens: `decoded` stays false and control
        // goes on to the cleanup below, which serves both outcomes.
        decoded = Decode(info, data, size, image, row);
    }
    jpeg_destroy_decompress(&info);
    return decoded ? std::optional<RgbaImage>(std::move(image)) : std::nullopt;
}

std::optional<std::vector<uint8_t>> EncodeJPEG(const uint8_t* rgba, int32_t width, int32_t height,
                                               int32_t quality) {
    if (!ImageBytes(width, height, 4)) {
        return std::nullopt;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Install(errors);
    info.err = &errors.base;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    volatile bool encoded = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_mem_dest(&info, &buffer, &length);
        Encode(info, rgba, width, height, quality, rgb);
        // Reached only once jpeg_finish_compress has returned, so `buffer` and `length` describe a
        // complete file.
        encoded = true;
    }
    jpeg_destroy_compress(&info);
    std::optional<std::vector<uint8_t>> file;
    if (encoded) {
        file.emplace(buffer, buffer + length);
    }
    // The memory destination hands its block to the caller, who frees it after the copy. It is
    // still null if nothing was allocated, which free accepts.
    std::free(buffer);
    return file;
}

} // namespace Quorvane::image
