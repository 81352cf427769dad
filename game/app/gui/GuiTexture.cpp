/*
 * Decodes picture files and keeps a system-memory copy of each texture's pixels, from which the
 * device texture is refilled as a whole. createManual sets size and format and makes both copies;
 * loadFromFile or a lock and unlock pair then changes the memory copy, and Upload converts it for
 * the device. Vertex buffers have no such copy: callers write straight into the locked device
 * buffer.
 */
#include "game/app/gui/GuiTexture.h"

#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageJPEG.h"
#include "engine/core/image/QVImagePNG.h"
#include "engine/core/image/QVImageTGA.h"
#include "game/foundation/log/GameLog.h"
#include "platform/win32/Path.h"

#include <MyGUI_DataManager.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

using Quorvane::image::RgbaImage;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return bytes;
    }
    uint8_t block[16384];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + read);
    }
    std::fclose(file);
    return bytes;
}

std::string LowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // tolower is undefined for negative values, so each char passes through unsigned char first;
    // "Logo.TGA" gives "tga".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<RgbaImage> DecodePicture(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const std::string extension = LowerExtension(path);
    if (bytes.empty()) {
        return std::nullopt;
    }
    if (extension == "tga") {
        return Quorvane::image::DecodeTGA(bytes.data(), bytes.size());
    }
    if (extension == "bmp") {
        return Quorvane::image::DecodeBMP32(bytes.data(), bytes.size());
    }
    if (extension == "jpg" || extension == "jpeg") {
        return Quorvane::image::DecodeJPEG(bytes.data(), bytes.size());
    }
    // PNG is the fallback, so a name with an unknown extension or none ends here too.
    return Quorvane::image::DecodePNG(bytes.data(), bytes.size());
}

// One pixel of the GUI's format as BGRA.
void ToBgra(const uint8_t* in, size_t elemBytes, uint8_t* out) {
    // Grey goes to all three colour channels and a missing alpha becomes 255: an L8 value of 64
    // gives 64, 64, 64, 255. The 3 and 4 byte formats already hold blue first.
    switch (elemBytes) {
    case 1:
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        break;
    case 2:
        out[0] = out[1] = out[2] = in[0];
        out[3] = in[1];
        break;
    case 3:
        std::memcpy(out, in, 3);
        out[3] = 255;
        break;
    default:
        std::memcpy(out, in, 4);
        break;
    }
}

} // namespace

void GuiTexture::createManual(int width, int height, MyGUI::TextureUsage usage,
                              MyGUI::PixelFormat format) {
    destroy();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    usage_ = usage;
    format_ = format;
    // getNumElemBytes reads format_, so the format must be set before this: 64x32 in L8A8 gives 64
    // * 32 * 2 = 4096 zeroed bytes.
    pixels_.assign(static_cast<size_t>(width_) * height_ * getNumElemBytes(), 0);
    MakeDeviceTexture();
}

void GuiTexture::loadFromFile(const std::string& filename) {
    const std::string path = MyGUI::DataManager::getInstance().getDataPath(filename);
    const std::optional<RgbaImage> picture = path.empty() ? std::nullopt : DecodePicture(path);
    // A failed read returns before createManual, so the texture keeps its earlier size and pixels.
    if (!picture) {
        Log("GUI: texture '%s' could not be read", filename.c_str());
        return;
    }
    createManual(picture->width, picture->height, MyGUI::TextureUsage::Static,
                 MyGUI::PixelFormat::R8G8B8A8);
    // The decoded picture has red first and the GUI's 32-bit format blue first, so bytes 0 and 2
    // change places.
    for (size_t i = 0; i + 3 < picture->pixels.size(); i += 4) {
        pixels_[i + 0] = picture->pixels[i + 2];
        pixels_[i + 1] = picture->pixels[i + 1];
        pixels_[i + 2] = picture->pixels[i + 0];
        pixels_[i + 3] = picture->pixels[i + 3];
    }
    Upload();
}

void GuiTexture::saveToFile(const std::string& filename) {
    Log("GUI: saving texture '%s' to '%s' is not supported", name_.c_str(), filename.c_str());
}

void GuiTexture::destroy() {
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
    pixels_.clear();
    width_ = height_ = 0;
    locked_ = false;
}

// The requested access is ignored. The pointer leads to the memory copy and holds until
// createManual or destroy; it is null for an empty texture.
void* GuiTexture::lock(MyGUI::TextureUsage) {
    locked_ = true;
    return pixels_.empty() ? nullptr : pixels_.data();
}

void GuiTexture::unlock() {
    if (locked_) {
        locked_ = false;
        Upload();
    }
}

// Must agree with the cases of ToBgra. Formats not named here, Unknow included, count as 4 bytes.
size_t GuiTexture::getNumElemBytes() const {
    switch (format_.getValue()) {
    case MyGUI::PixelFormat::L8:
        return 1;
    case MyGUI::PixelFormat::L8A8:
        return 2;
    case MyGUI::PixelFormat::R8G8B8:
        return 3;
    default:
        return 4;
    }
}

bool GuiTexture::MakeDeviceTexture() {
    if (!QV.device || width_ <= 0 || height_ <= 0) {
        return false;
    }
    // Makes one mip level in A8R8G8B8 whatever the GUI format is. The old texture must be released
    // before, as destroy does in createManual, because texture_ is overwritten.
    if (FAILED(QV.device->CreateTexture(static_cast<UINT>(width_), static_cast<UINT>(height_), 1, 0,
                                        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr))) {
        texture_ = nullptr;
        Log("GUI: texture '%s' of %dx%d could not be made", name_.c_str(), width_, height_);
        return false;
    }
    return true;
}

void GuiTexture::Upload() {
    D3DLOCKED_RECT locked{};
    if (!texture_ || FAILED(texture_->LockRect(0, &locked, nullptr, 0))) {
        return;
    }
    const size_t elemBytes = getNumElemBytes();
    for (int y = 0; y < height_; ++y) {
        // Device rows lie Pitch bytes apart, which can be more than width * 4, while the memory
        // copy is packed: row 2 of a 10 pixel wide R8G8B8 picture starts at byte 60.
        auto* row = static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        const uint8_t* source = pixels_.data() + static_cast<size_t>(y) * width_ * elemBytes;
        for (int x = 0; x < width_; ++x) {
            ToBgra(source + x * elemBytes, elemBytes, row + x * 4);
        }
    }
    texture_->UnlockRect(0);
}

GuiVertexBuffer::~GuiVertexBuffer() {
    if (buffer_) {
        buffer_->Release();
    }
}

void GuiVertexBuffer::setVertexCount(size_t count) {
    count_ = count;
    if (count <= capacity_ && buffer_) {
        return;
    }
    if (buffer_) {
        buffer_->Release();
        buffer_ = nullptr;
    }
    // Doubling saves a new buffer for each small growth: from a capacity of 100, a count of 120
    // gives 200 and a count of 500 gives 500. The old vertices are not carried over.
    capacity_ = std::max(count, capacity_ * 2);
    const auto bytes = static_cast<UINT>(capacity_ * sizeof(MyGUI::Vertex));
    if (!QV.device || bytes == 0 ||
        FAILED(QV.device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kGuiVertexFormat,
                                             D3DPOOL_MANAGED, &buffer_, nullptr))) {
        buffer_ = nullptr;
        capacity_ = 0;
    }
}

MyGUI::Vertex* GuiVertexBuffer::lock() {
    if (!buffer_) {
        // Asks for at least one vertex, because setVertexCount makes no buffer of 0 bytes.
        setVertexCount(std::max<size_t>(count_, 1));
    }
    void* data = nullptr;
    if (!buffer_ || FAILED(buffer_->Lock(0, 0, &data, 0))) {
        return nullptr;
    }
    return static_cast<MyGUI::Vertex*>(data);
}

void GuiVertexBuffer::unlock() {
    if (buffer_) {
        buffer_->Unlock();
    }
}
