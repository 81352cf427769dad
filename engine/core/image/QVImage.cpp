// The true-colour readers and the writers of RGBA pixels.
#include "engine/core/image/QVImage.h"

#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageFiles.h"
#include "engine/core/image/QVImageHDR.h"
#include "engine/core/image/QVImageJPEG.h"
#include "engine/core/image/QVImagePNG.h"
#include "engine/core/image/QVImageTGA.h"

#include <string>

namespace Quorvane {

namespace {

using Decoder = std::optional<image::RgbaImage> (*)(const uint8_t*, size_t);

// Shared path of the four true-colour loaders: open, decode in memory, copy the pixels into an
// engine block. The width and height are written only when a block is returned, so a caller must
// test the pointer before using them.
uint8_t* LoadRgba(const char* name, int32_t* width, int32_t* height, Decoder decode,
                  const char* fatalText) {
    QVFile file;
    if (!image::OpenPicture(name, file)) {
        return nullptr;
    }
    // The decoder reads the file's own buffer, so it has to run before the close; the decoded
    // picture keeps its pixels in its own vector and outlives the file.
    const auto picture = decode(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    file.fclose();
    if (!picture) {
        // A null text makes a failed decode silent. LoadJPG is the caller that passes one.
        if (fatalText) {
            QV.FatalError(fatalText, " ");
        }
        return nullptr;
    }
    // The vector is destroyed when this function returns, so the caller gets a copy to free.
    auto* pixels =
        static_cast<uint8_t*>(image::ToEngineBlock(picture->pixels.data(), picture->pixels.size()));
    if (pixels) {
        *width = picture->width;
        *height = picture->height;
    }
    return pixels;
}

} // namespace

uint8_t* QVImage::LoadBMP32bit(const char* name, int32_t* width, int32_t* height) {
    return LoadRgba(name, width, height, image::DecodeBMP32, nullptr);
}

uint8_t* QVImage::LoadJPG(const char* name, int32_t* width, int32_t* height) {
    return LoadRgba(name, width, height, image::DecodeJPEG, "Error reading jpeg file");
}

uint8_t* QVImage::LoadPNG(const char* name, int32_t* width, int32_t* height) {
    return LoadRgba(name, width, height, image::DecodePNG, nullptr);
}

uint8_t* QVImage::LoadTGA(const char* name, int32_t* width, int32_t* height) {
    return LoadRgba(name, width, height, image::DecodeTGA, nullptr);
}

// Follows the same steps as LoadRgba, but its decoder also fills in an error text and its pixels
// are halves, four to a pixel.
Imath::half* QVImage::LoadHDR(const char* name, int32_t* width, int32_t* height) {
    QVFile file;
    if (!image::OpenPicture(name, file)) {
        return nullptr;
    }
    std::string error;
    const auto picture =
        image::DecodeHDR(file.GetBuffer(), static_cast<size_t>(file.GetSize()), error);
    file.fclose();
    if (!picture) {
        QV.FatalError(error.c_str(), "LoadHDR");
        return nullptr;
    }
    // The block size is in bytes, not halves: a 2x2 picture has 16 halves and needs 32 bytes.
    auto* pixels = static_cast<Imath::half*>(
        image::ToEngineBlock(picture->pixels.data(), picture->pixels.size() * sizeof(Imath::half)));
    if (pixels) {
        *width = picture->width;
        *height = picture->height;
    }
    return pixels;
}

int32_t QVImage::SaveJPG(const char* name, int32_t quality, const uint8_t* pixels, int32_t width,
                         int32_t height) {
    // Null pixels become an empty result, so they share the log line and the 0 return with a
    // failed encode or write.
    const auto file = pixels ? image::EncodeJPEG(pixels, width, height, quality) : std::nullopt;
    if (!file || !image::WritePicture(name, *file)) {
        QV.LogMessage(QV_LOG_ERROR, "can't open %s", name ? name : "");
        return 0;
    }
    return 1;
}

int32_t QVImage::SaveTGA(const char* name, bool runLength, const uint8_t* pixels, int32_t width,
                         int32_t height) {
    // ImageBytes serves purely as a range check here: sides of 1 to 16384 and at most 256 MiB at 4
    // bytes a pixel, before the encoder sees them.
    if (!pixels || !image::ImageBytes(width, height, 4)) {
        return 0;
    }
    return image::WritePicture(name, image::EncodeTGA(pixels, width, height, runLength)) ? 1 : 0;
}

} // namespace Quorvane
