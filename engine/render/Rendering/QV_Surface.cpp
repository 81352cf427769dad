// The engine's system-memory picture: creation in the scratch pool, size
// rules, the nearest-neighbour stretch into the 2D target and the copies
// between the surface, the 2D target and textures.
#include "engine/render/Rendering/QV_Surface.h"

#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quorvane {
namespace {

// Used when the device reports a limit of 0, because RoundedSide would turn a limit of 0 into a
// side of 0.
constexpr int32_t kUnlimitedSide = 2048;

void LogSurfaceFailure(int line, HRESULT result) {
    QV.LogMessage(QV_LOG_ERROR, "File: %s\nLine: %d\nError: %s\n", "QV_Surface", line,
                  QV.GetErrorString(result));
}

// One source row stepped down by the 65535 rule of the stretch.
struct RowStepper {
    uint32_t whole;
    uint32_t fraction;
    int32_t row = 0;
    uint32_t running = 0;
    // The fraction is reduced by 65535, not 65536, so each carry leaves one extra unit. With a
    // fraction of 32768, two steps reach 65536, which becomes row 1 with 1 left over, not 0. The
    // row therefore depends on how many carries came before it.
    void Next() {
        row += static_cast<int32_t>(whole);
        running += fraction;
        if (running > 65535) {
            running -= 65535;
            ++row;
        }
    }
};

} // namespace

// Scratch-pool surfaces are not bound by the device's texture sizes and formats, so a P8 picture
// of odd size can be held here until it is converted.
QVSurface::QVSurface(long width, long height, D3DFORMAT format) {
    if (width <= 0 || height <= 0 || !QV.device) {
        return;
    }
    const HRESULT hr =
        QV.device->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                               format, D3DPOOL_SCRATCH, &surface, nullptr);
    if (FAILED(hr)) {
        // Null is the "no picture" state that the other methods test for.
        surface = nullptr;
        LogSurfaceFailure(__LINE__, hr);
    }
}

void QVSurface::Release() {
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
}

HRESULT QVSurface::GetDescription(D3DSURFACE_DESC* description) const {
    return surface ? surface->GetDesc(description) : D3DERR_INVALIDCALL;
}

int32_t QVSurface::GetWidth() const {
    D3DSURFACE_DESC desc{};
    return SUCCEEDED(GetDescription(&desc)) ? static_cast<int32_t>(desc.Width) : 0;
}

int32_t QVSurface::GetHeight() const {
    D3DSURFACE_DESC desc{};
    return SUCCEEDED(GetDescription(&desc)) ? static_cast<int32_t>(desc.Height) : 0;
}

uint8_t* QVSurface::Lock(int32_t* pitch) {
    if (!surface) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    // The whole surface is locked. On failure the caller's pitch is left unwritten, so test the
    // returned pointer before using it.
    const HRESULT hr = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) {
        if (QV.settings.verboseLog) {
            LogSurfaceFailure(__LINE__, hr);
        }
        return nullptr;
    }
    *pitch = locked.Pitch;
    return static_cast<uint8_t*>(locked.pBits);
}

void QVSurface::Unlock() {
    if (surface) {
        surface->UnlockRect();
    }
}

int32_t QVSurface::GetRGBInfo(QV_RGBINFO* info) const {
    D3DSURFACE_DESC desc{};
    if (FAILED(GetDescription(&desc))) {
        return 0;
    }
    *info = RGBInfoFor(desc.Format);
    // This follows the display mode, not the surface's own format: in a 32-bit mode the right
    // shifts are cleared whatever the format lookup gave.
    if (QV.currentMode.bitsPerPixel == 32) {
        std::fill(std::begin(info->rightShift), std::end(info->rightShift), uint8_t{0});
    }
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_INFO, "Pixel Format is: %i, %i red, %i green, %i blue",
                      static_cast<int32_t>(desc.Format), info->leftShift[2], info->leftShift[1],
                      info->leftShift[0]);
    }
    return 1;
}

// Resize draws into the 2D target, so the new surface is made the target for the length of the
// stretch. When the size is already legal, or the new surface cannot be created, the old picture
// stays as it was.
void QVSurface::Rescale() {
    if (!surface) {
        return;
    }
    const QVCapabilities& caps = QV.capabilities;
    int32_t width = GetWidth();
    int32_t height = GetHeight();
    if (!QVTexture::LegalSize(&width, &height,
                              caps.maxTextureWidth ? caps.maxTextureWidth : kUnlimitedSide,
                              caps.maxTextureHeight ? caps.maxTextureHeight : kUnlimitedSide)) {
        return;
    }
    QVSurface resized(width, height, D3DFMT_P8);
    if (!resized.surface) {
        return;
    }
    // A copy of the whole 2D state, put back at the end so that the caller's target and clip
    // window survive the detour.
    const QVGraphics saved = QV.graphics;
    QV.graphics.SetTargetSurface(&resized);
    if (QV.graphics.LockTargetSurface()) {
        QV.graphics.SetClip(0, 0, width - 1, height - 1);
        resized.Resize(0, 0, width - 1, height - 1, this);
        QV.graphics.UnlockTargetSurface();
    }
    Release();
    // Ownership of the Direct3D surface moves here. QVSurface has no destructor that releases it,
    // so the pointer outlives the local object.
    surface = resized.surface;
    QV.graphics = saved;
}

// The corners are inclusive and may come in either order: 0 and 255 give a width of 256. Output
// goes to QV.graphics, which must already be locked; nothing of the surface this is called on is
// used.
void QVSurface::Resize(int x1, int y1, int x2, int y2, QVSurface* source) {
    const int32_t sourceWidth = source ? source->GetWidth() : 0;
    const int32_t sourceHeight = source ? source->GetHeight() : 0;
    QVGraphics& g = QV.graphics;
    if (sourceWidth == 0 || sourceHeight == 0) {
        if (QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_ERROR, "Attempt to resize NULL Surface");
        }
        return;
    }
    const int32_t left = std::min(x1, x2);
    const int32_t top = std::min(y1, y2);
    const int32_t width = std::abs(x2 - x1) + 1;
    const int32_t height = std::abs(y2 - y1) + 1;
    // The clip window, never past the target itself.
    const auto clipLeft = std::max(static_cast<int32_t>(g.clipLeft), 0);
    const auto clipTop = std::max(static_cast<int32_t>(g.clipTop), 0);
    const auto clipRight = std::min(static_cast<int32_t>(g.clipRight), g.targetWidth - 1);
    const auto clipBottom = std::min(static_cast<int32_t>(g.clipBottom), g.targetHeight - 1);
    // What the clip window cuts off at the left and top is skipped in the source too, and the
    // right and bottom only shorten the counts. With left -10, width 100 and a clip of 0 to 79,
    // skipX is 10 and count is 100 - 10 - 10 = 80.
    const int32_t skipX = std::max(clipLeft - left, 0);
    const int32_t skipY = std::max(clipTop - top, 0);
    const int32_t count = width - skipX - std::max(left + width - 1 - clipRight, 0);
    const int32_t rows = height - skipY - std::max(top + height - 1 - clipBottom, 0);
    int32_t pitch = 0;
    // The source is locked only when something is left to draw, so the early return has no lock to
    // undo.
    const uint8_t* from = count > 0 && rows > 0 && g.bits ? source->Lock(&pitch) : nullptr;
    if (!from) {
        return;
    }
    // Steps are 16.16 fixed point, computed in 64 bits because the product passes 31 bits from a
    // side of 32768. Stretching 64 texels to 128 gives 32768, half a source texel per target
    // texel; skipping 10 of them starts at source column 5.
    const auto xStep = static_cast<uint32_t>(int64_t{sourceWidth} * 65536 / width);
    const auto yStep = static_cast<uint32_t>(int64_t{sourceHeight} * 65536 / height);
    const uint64_t xStart = uint64_t{xStep} * static_cast<uint32_t>(skipX);
    RowStepper stepper{yStep >> 16, yStep & 0xFFFF};
    // Skipped rows are stepped one by one rather than multiplied out, so that a clipped stretch
    // picks the same source rows as an unclipped one despite the 65535 carry.
    for (int32_t i = 0; i < skipY; ++i) {
        stepper.Next();
    }
    for (int32_t y = 0; y < rows; ++y, stepper.Next()) {
        const uint8_t* row =
            from + static_cast<size_t>(std::min(stepper.row, sourceHeight - 1)) * pitch;
        ResizeHorizontalLine(row + (xStart >> 16),
                             g.bits + static_cast<size_t>(top + skipY + y) * g.pitch + left + skipX,
                             static_cast<int32_t>(xStep >> 16),
                             static_cast<uint32_t>(xStart & 0xFFFF), xStep & 0xFFFF, count);
    }
    source->Unlock();
}

void QVSurface::ResizeHorizontalLine(const uint8_t* source, uint8_t* destination, int32_t step,
                                     uint32_t fraction, uint32_t fractionStep, int32_t count) {
    // Unlike the rows, columns carry at exactly 65536. A step of 0 with a fraction step of 32768
    // reads columns 0, 0, 1, 1. There is no bounds check: the caller's step, rounded down, keeps
    // the index inside the source row.
    size_t index = 0;
    for (int32_t x = 0; x < count; ++x) {
        destination[x] = source[index];
        index += static_cast<size_t>(step);
        fraction += fractionStep;
        if (fraction > 65535) {
            fraction -= 65536;
            ++index;
        }
    }
}

QVTexture* QVSurface::MakeTexture(const std::string& name) {
    auto* texture = static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
    if (!texture) {
        return nullptr;
    }
    // DetermineFormat chooses from this member, so it is set before the conversion.
    texture->format = QV.textureFormat & 0xFF;
    texture->scaleU = texture->scaleV = 1.0f / 255.0f;
    // An empty surface still yields a registered texture, with size 0 and no Direct3D object.
    if (!surface) {
        return texture;
    }
    // Rescaling comes first, so that the recorded width and height are those of the picture handed
    // to the conversion.
    Rescale();
    texture->width = GetWidth();
    texture->height = GetHeight();
    texture->ConvertTexture(this, QV.palette);
    Release();
    return texture;
}

void QVSurface::ReadRegion(long x1, long y1, long x2, long y2) {
    (void)x2;
    QVGraphics& g = QV.graphics;
    int32_t ownPitch = 0;
    // Nothing is copied when this surface is itself the target, since one surface cannot be locked
    // twice.
    uint8_t* own = g.target && g.target != this ? Lock(&ownPitch) : nullptr;
    const uint8_t* from = own ? g.LockTargetSurface() : nullptr;
    if (!from) {
        Unlock();
        return;
    }
    const size_t stride = static_cast<size_t>(g.pitch) & ~size_t{1};
    // Bytes before the region in the target's rows, or skipped in this
    // surface's when the region starts left of the target.
    const int64_t start = int64_t{x1} * 2;
    const size_t skipped = start < 0 ? static_cast<size_t>(-start) : 0;
    const size_t offset = start < 0 ? 0 : static_cast<size_t>(start);
    // The byte count is the smaller of what is left in either row; the width comes from the
    // pitches, and x2 plays no part. With x1 = 600, a target stride of 1280 and an own pitch of
    // 128, the offset is 1200 and 80 bytes are copied. The inner minimums stop the unsigned
    // subtractions from wrapping.
    const size_t bytes =
        std::min(static_cast<size_t>(ownPitch) - std::min(skipped, size_t(ownPitch)),
                 stride - std::min(offset, stride));
    const int64_t last = std::min<int64_t>({y2, y1 + GetHeight() - 1, g.targetHeight - 1});
    for (int64_t y = std::max<int64_t>(y1, 0); y <= last && bytes > 0; ++y) {
        std::memcpy(own + static_cast<size_t>(y - y1) * ownPitch + skipped,
                    from + static_cast<size_t>(y) * stride + offset, bytes);
    }
    g.UnlockTargetSurface();
    Unlock();
}

QVSurface* QVEngine::CreateSurface(long width, long height, D3DFORMAT format) {
    // Null means only that the object could not be allocated. A returned surface may still have no
    // picture, so check its surface member.
    return new (std::nothrow) QVSurface(width, height, format);
}

void QVEngine::DeleteSurface(QVSurface* surface) {
    // This does not release the Direct3D surface; call Release first, as InitBumpMap does.
    delete surface;
}

} // namespace Quorvane
