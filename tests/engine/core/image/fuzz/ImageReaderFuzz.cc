// Feeds arbitrary bytes to one picture decoder, chosen when the target is
// built: every decoder must end without a crash, a hang or a leak, and a
// picture it accepts must have the size it claims.
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageDDS.h"
#include "engine/core/image/QVImageHDR.h"
#include "engine/core/image/QVImageJPEG.h"
#include "engine/core/image/QVImagePCX.h"
#include "engine/core/image/QVImagePNG.h"
#include "engine/core/image/QVImageTGA.h"

#include <cstdlib>
#include <string>

namespace {

using namespace Quorvane::image;

template <class Picture>
[[maybe_unused]] void Check(const std::optional<Picture>& picture, size_t perPixel) {
    if (picture && picture->pixels.size() != size_t(picture->width) * picture->height * perPixel) {
        std::abort();
    }
}

[[maybe_unused]] void CheckIndexed(const std::optional<IndexedImage>& picture) {
    if (picture && picture->indices.size() != size_t(picture->width) * picture->height) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(VUX_FUZZ_TGA)
    Check(DecodeTGA(data, size), 4);
#elif defined(VUX_FUZZ_BMP)
    Check(DecodeBMP32(data, size), 4);
    CheckIndexed(DecodeBMPIndexed(data, size));
#elif defined(VUX_FUZZ_PCX)
    CheckIndexed(DecodePCX(data, size, true));
#elif defined(VUX_FUZZ_HDR)
    std::string error;
    Check(DecodeHDR(data, size, error), 4);
#elif defined(VUX_FUZZ_PNG)
    Check(DecodePNG(data, size), 4);
#elif defined(VUX_FUZZ_JPEG)
    Check(DecodeJPEG(data, size), 4);
#elif defined(VUX_FUZZ_DDS)
    DdsLayout layout;
    const auto top = DecodeDDSTopLevel(data, size, layout);
    const DdsLevel* first = top ? &layout.levels.front() : nullptr;
    const size_t layers = layout.cube ? 6 : (first ? first->depth : 1);
    if (top && top->size() != size_t(first->width) * first->height * layers) {
        std::abort();
    }
#endif
    return 0;
}
