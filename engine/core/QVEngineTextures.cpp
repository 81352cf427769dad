// Texture loading: one texture resource per name, the picture reader chosen
// by the file's extension, and the four ways a texture resource is made from
// what a reader gives. Also the overrides that segment drawing honours.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Quorvane {

namespace {

// Zero is not used here because GetImageType returns it for an unknown extension. A kind in this
// list need not have a reader: LoadTexture has no branch for BLK, PAK, LBM, 3DF or EXR, so those
// names end in its failure path.
enum ImageKind : int32_t {
    kPCX = 1,
    kBLK = 3,
    kPAK = 4,
    kLBM = 5,
    kBMP = 6,
    k3DF = 7,
    kJPG = 8,
    kTGA = 9,
    kDDS = 10,
    kPNG = 11,
    kEXR = 12,
    kHDR = 13,
};

struct Extension {
    const char* text;
    int32_t kind;
};

// The texts are upper case because GetImageType folds the name's extension before it compares, and
// the match is exact: ".jpg" finds kJPG, while ".jpeg" finds nothing and gives 0.
constexpr Extension kExtensions[] = {
    {".PCX", kPCX}, {".BLK", kBLK}, {".PAK", kPAK}, {".LBM", kLBM}, {".IFF", kLBM},
    {".BMP", kBMP}, {".3DF", k3DF}, {".JPG", kJPG}, {".TGA", kTGA}, {".DDS", kDDS},
    {".PNG", kPNG}, {".EXR", kEXR}, {".HDR", kHDR},
};

// Callers pass the size of the picture as it will be stored, so after any rescaling. The scale
// does not depend on that size.
void RecordShape(QVTexture* texture, int32_t width, int32_t height) {
    texture->width = width;
    texture->height = height;
    texture->scaleU = 1.0f / 255.0f;
    texture->scaleV = 1.0f / 255.0f;
}

} // namespace

// The last dot counts only when it comes after the last separator of either style, so that a dot
// in a folder name is not taken for an extension: "maps.v2/stone" has its dot at 4 and its slash
// at 7 and gives 0.
int32_t QVEngine::GetImageType(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return 0;
    }
    std::string extension = name.substr(dot);
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 may be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const Extension& known : kExtensions) {
        if (extension == known.text) {
            return known.kind;
        }
    }
    return 0;
}

// A name that is already registered returns the existing resource without touching the file.
// Otherwise the extension picks a reader, and the matching Add method takes over what that reader
// returns and registers it.
QVTexture* QVEngine::LoadTexture(const std::string& name) {
    if (QVEngineResource* found = FindResource(name, QV_RESOURCE_TEXTURE)) {
        return static_cast<QVTexture*>(found);
    }
    // The folder goes into the path only. The resource is looked up and registered under the bare
    // name, and the two must agree or a second load would not find the first.
    const std::string path = texturePath ? texturePath + name : name;
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Loading %s", path.c_str());
    }
    const int32_t kind = GetImageType(name);
    // The file's bit depth is read only for a BMP, as the left side decides first. Depths up to 8
    // take the palette route below, and deeper ones, such as 24, take the 32-bit route.
    const bool trueColourBitmap = kind == kBMP && QVImage::GetBMPBitDepth(path.c_str()) > 8;
    int32_t width = 0;
    int32_t height = 0;
    if (kind == kPCX || (kind == kBMP && !trueColourBitmap)) {
        uint8_t picturePalette[256][3] = {};
        QVSurface* surface = kind == kPCX ? QVImage::LoadPCX(path.c_str(), picturePalette)
                                          : QVImage::LoadBMP(path.c_str(), picturePalette);
        if (surface) {
            // The engine's palette is replaced only once a picture has been read, so a failed load
            // leaves it as it was.
            if (settings.keepPalette) {
                std::memcpy(palette, picturePalette, sizeof palette);
            }
            return AddTexture(name, surface);
        }
    } else if (trueColourBitmap || kind == kJPG || kind == kTGA || kind == kPNG) {
        uint8_t* pixels = trueColourBitmap ? QVImage::LoadBMP32bit(path.c_str(), &width, &height)
                          : kind == kJPG   ? QVImage::LoadJPG(path.c_str(), &width, &height)
                          : kind == kTGA   ? QVImage::LoadTGA(path.c_str(), &width, &height)
                                           : QVImage::LoadPNG(path.c_str(), &width, &height);
        if (pixels) {
            return AddTexture32(name, pixels, width, height);
        }
    } else if (kind == kDDS) {
        IDirect3DBaseTexture9* loaded = QVImage::LoadDDSTexture(path.c_str(), &width, &height);
        if (loaded && loaded->GetType() == D3DRTYPE_TEXTURE) {
            return AddTextureDDS(name, static_cast<IDirect3DTexture9*>(loaded), width, height);
        }
        // What is not a plain 2D texture is kept in cubeTexture, with the texture pointer left
        // null. AddTextureDDS is given null and so has nothing to release on failure, which is why
        // the release is done here.
        if (loaded) {
            QVTexture* texture = AddTextureDDS(name, nullptr, width, height);
            if (!texture) {
                loaded->Release();
                return nullptr;
            }
            texture->cubeTexture = static_cast<IDirect3DCubeTexture9*>(loaded);
            return texture;
        }
    } else if (kind == kHDR) {
        if (Imath::half* pixels = QVImage::LoadHDR(path.c_str(), &width, &height)) {
            return AddTextureFloat(name, pixels, width, height);
        }
    }
    // Reached when the reader gave nothing or the kind has no reader. Returning null registers
    // nothing, so the next request for this name tries the file again.
    if (!settings.failOnMissingTexture) {
        return nullptr;
    }
    FatalError("Cannot open texture", path.c_str());
    if (kind == kDDS || kind == kHDR) {
        return nullptr;
    }
    const bool trueColour = trueColourBitmap || kind == kJPG || kind == kTGA || kind == kPNG;
    // A missing picture still gets a resource under its name, made by the same route that a
    // picture of its kind would have taken.
    return trueColour ? AddTexture32(name, nullptr, 0, 0) : AddTexture(name, nullptr);
}

// Takes ownership of the surface, which is released and deleted even when MakeTexture returns
// null. With no surface, an empty temporary one makes the texture.
QVTexture* QVEngine::AddTexture(const std::string& name, QVSurface* surface) {
    if (!surface) {
        return QVSurface().MakeTexture(name);
    }
    QVTexture* texture = surface->MakeTexture(name);
    surface->Release();
    delete surface;
    return texture;
}

// Makes the texture resource and hands it the picture in a size the device
// takes; the picture is freed in every case.
template <class Texel, class Rescale, class Convert>
static QVTexture* AddPicture(const std::string& name, Texel* pixels, int32_t width, int32_t height,
                             Rescale rescale, Convert convert) {
    auto* texture = static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
    if (!texture) {
        QV.free(pixels);
        return nullptr;
    }
    texture->format = QV.textureFormat & 0xFF;
    if (pixels) {
        // The rescaler changes width and height through the pointers and returns the buffer to go
        // on with. The shape must therefore be recorded after it, and the later free applies to
        // the returned pointer, not the one passed in.
        pixels = (texture->*rescale)(pixels, &width, &height);
        RecordShape(texture, width, height);
        (texture->*convert)(pixels, width, height);
        QV.free(pixels);
    }
    return texture;
}

QVTexture* QVEngine::AddTexture32(const std::string& name, uint8_t* pixels, int32_t width,
                                  int32_t height) {
    return AddPicture(name, pixels, width, height, &QVTexture::RescaleTexture32,
                      &QVTexture::ConvertTexture32);
}

QVTexture* QVEngine::AddTextureFloat(const std::string& name, Imath::half* pixels, int32_t width,
                                     int32_t height) {
    return AddPicture(name, pixels, width, height, &QVTexture::RescaleTextureFloat,
                      &QVTexture::ConvertTextureFloat);
}

// Takes over the caller's reference to the loaded texture, and releases it if no resource can be
// made. There is no rescaling or conversion, since the device texture already exists.
QVTexture* QVEngine::AddTextureDDS(const std::string& name, IDirect3DTexture9* loaded,
                                   int32_t width, int32_t height) {
    auto* texture = static_cast<QVTexture*>(CreateResource(name, QV_RESOURCE_TEXTURE));
    if (!texture) {
        if (loaded) {
            loaded->Release();
        }
        return nullptr;
    }
    texture->format = textureFormat & 0xFF;
    RecordShape(texture, width, height);
    texture->texture = loaded;
    return texture;
}

void QVEngine::SetHardwareInstancing(int32_t count, IDirect3DVertexBuffer9* buffer,
                                     int32_t stride) {
    instanceCount = count;
    instanceBuffer = buffer;
    instanceStride = stride;
}

// There is one saved set, so a second save overwrites the first and save and restore pairs cannot
// be nested. The usual order is save, change, draw, restore.
void QVEngine::SaveRenderMethods() {
    std::copy(std::begin(renderMethods), std::end(renderMethods), savedRenderMethods);
}

void QVEngine::ChangeRenderMethods(QVRenderMethod method) {
    std::fill(std::begin(renderMethods), std::end(renderMethods), method);
}

void QVEngine::RestoreRenderMethods() {
    std::copy(std::begin(savedRenderMethods), std::end(savedRenderMethods), renderMethods);
}

// Positions and counts are in registers of four floats, so a count of 2 reads eight floats from
// values. Without a device the call does nothing.
void QVEngine::SetPixelShaderConstant(int32_t first, const float* values, int32_t count) {
    if (device) {
        device->SetPixelShaderConstantF(static_cast<UINT>(first), values, static_cast<UINT>(count));
    }
}

} // namespace Quorvane
