// Textures the engine draws into (render targets in the display format or a
// given one, shadow maps for the fixed-function and the pixel-shader paths,
// cube targets) and volume textures read from files.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "platform/d3dx9/TextureCreate.h"

namespace Quorvane {
namespace {

// Multiplying by this takes 0 to 255 into 0 to 1.
constexpr float kCoordinateScale = 1.0f / 255.0f;

void LogFailure(int line, HRESULT result) {
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_ERROR, " File: %s\nLine: %d\nError: %s\n", "Core\\QV_UserTexture",
                      line, QV.GetErrorString(result));
    }
}

// The check of a format as a render-target texture on the hub's adapter.
bool RenderFormatAccepted(D3DFORMAT format) {
    // RenderTexture has no device check of its own and relies on this one before its first device
    // call.
    if (!QV.d3d || !QV.device) {
        return false;
    }
    // Direct3D judges the format together with the current display format, so the answer holds for
    // this mode and may differ after a mode change.
    const HRESULT hr = QV.d3d->CheckDeviceFormat(static_cast<UINT>(QV.monitorIndex),
                                                 QV.devices[QV.selectedDevice].type,
                                                 static_cast<D3DFORMAT>(QV.currentMode.format),
                                                 D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format);
    if (FAILED(hr)) {
        LogFailure(__LINE__, hr);
    }
    return SUCCEEDED(hr);
}

// Makes the named resource and records its size, without touching the device. The size must be set
// here because the depth makers of the shadow maps read it back from the texture.
QVTexture* NewTarget(const std::string& name, int32_t kind, int32_t width, int32_t height) {
    auto* texture = static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
    if (texture) {
        texture->kind = kind;
        texture->width = width;
        texture->height = height;
        texture->scaleU = texture->scaleV = kCoordinateScale;
    }
    return texture;
}

// Multisampling follows the presentation parameters of the current adapter. The FALSE turns
// discard off, so the depth contents are kept when another depth surface is set.
HRESULT MakeDepthSurface(int32_t width, int32_t height, D3DFORMAT format,
                         IDirect3DSurface9** surface) {
    const D3DPRESENT_PARAMETERS& present = QV.adapters[QV.deviceIndex].presentParameters;
    return QV.device->CreateDepthStencilSurface(
        static_cast<UINT>(width), static_cast<UINT>(height), format, present.MultiSampleType,
        present.MultiSampleQuality, FALSE, surface, nullptr);
}

// Direct3D accepts render-target and depth-stencil usage only in the default pool. Such textures
// do not survive a device reset and have to be released before one.
HRESULT MakeTarget(int32_t width, int32_t height, D3DFORMAT format, DWORD usage,
                   IDirect3DTexture9** texture) {
    return QV.device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, usage,
                                    format, D3DPOOL_DEFAULT, texture, nullptr);
}

// The format is checked before the resource is made, so a refused format leaves nothing to remove.
// Failure of the colour target only gives null, while failure of the depth surface is also a fatal
// error.
QVTexture* RenderTexture(int32_t width, int32_t height, const std::string& name, D3DFORMAT format,
                         D3DFORMAT depth, const char* caption) {
    if (!RenderFormatAccepted(format)) {
        return nullptr;
    }
    QVTexture* texture = NewTarget(name, QV_TEXTURE_RENDER, width, height);
    if (!texture) {
        return nullptr;
    }
    HRESULT hr = MakeTarget(width, height, format, D3DUSAGE_RENDERTARGET, &texture->texture);
    if (FAILED(hr)) {
        LogFailure(__LINE__, hr);
        // The resource already exists under its name by now, so every failure from here on has to
        // delete it before returning.
        QV.DeleteResource(texture);
        return nullptr;
    }
    hr = MakeDepthSurface(width, height, depth, &texture->depthSurface);
    if (FAILED(hr)) {
        LogFailure(__LINE__, hr);
        QV.DeleteResource(texture);
        QV.FatalError("CreateSurface for texture failed", caption);
        return nullptr;
    }
    return texture;
}

// A shadow map: a colour render target (its format's low byte is the
// texture's format tag) and the depth that `makeDepth` gives it, whose
// failure is only logged.
QVTexture* ShadowMap(int32_t width, int32_t height, const std::string& name, D3DFORMAT colour,
                     HRESULT (*makeDepth)(QVTexture*)) {
    // The device is tested before NewTarget runs, so without one no resource is created.
    QVTexture* texture =
        QV.device ? NewTarget(name, QV_TEXTURE_SHADOW_MAP, width, height) : nullptr;
    if (!texture) {
        return nullptr;
    }
    // A8R8G8B8 is 21 and R32F is 114, so both formats used here fit the byte unchanged.
    texture->format = colour & 0xFF;
    HRESULT hr = MakeTarget(width, height, colour, D3DUSAGE_RENDERTARGET, &texture->texture);
    if (FAILED(hr)) {
        LogFailure(__LINE__, hr);
        QV.DeleteResource(texture);
        return nullptr;
    }
    // The map is returned even when this fails, so a non-null result does not promise that depth
    // was made.
    if (hr = makeDepth(texture); FAILED(hr)) {
        LogFailure(__LINE__, hr);
    }
    return texture;
}

// Names that stay inside the engine's folders: nothing that climbs out, no
// absolute path and no drive.
bool InsideEngineFolders(const std::string& name) {
    // Rooted paths are caught in either slash style. The sizes are tested before the characters
    // are read, so empty and one-letter names are handled.
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    const bool drive = name.size() > 1 && name[1] == ':';
    // Any two dots in a row are refused, even within a name: "maps/fog.dds" passes, while
    // "../fog.dds", "c:fog.dds" and "fog..dds" do not.
    return !name.empty() && !absolute && !drive && name.find("..") == std::string::npos;
}

} // namespace

QVTexture* QVEngine::CreateRenderTexture(int32_t width, int32_t height, const std::string& name) {
    return RenderTexture(width, height, name, static_cast<D3DFORMAT>(currentMode.format),
                         D3DFMT_D16, "CreateRenderTexture");
}

QVTexture* QVEngine::CreateRenderTextureFormat(int32_t width, int32_t height,
                                               const std::string& name, D3DFORMAT format) {
    // The depth format gains stencil bits only if the configuration asks for them. Unlike
    // CreateRenderTexture, this also records the colour format on the texture.
    QVTexture* texture =
        RenderTexture(width, height, name, format, config.stencilWanted ? D3DFMT_D24S8 : D3DFMT_D16,
                      "CreateRenderTextureFormat");
    if (texture) {
        texture->renderFormat = format;
    }
    return texture;
}

QVTexture* QVEngine::CreateShadowMapTexture(int32_t width, int32_t height,
                                            const std::string& name) {
    // Depth is made as a texture here, so it can be sampled later. The lambda has to stay free of
    // captures to convert to the plain function pointer ShadowMap takes, which is why it reads the
    // size from the texture.
    return ShadowMap(width, height, name, D3DFMT_A8R8G8B8, [](QVTexture* texture) {
        return MakeTarget(texture->width, texture->height, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL,
                          &texture->depthTexture);
    });
}

QVTexture* QVEngine::CreateShadowMapPSTexture(int32_t width, int32_t height,
                                              const std::string& name) {
    // Depth is a plain surface here, which cannot be bound as a texture; the part a shader can
    // sample is the R32F colour target.
    return ShadowMap(width, height, name, D3DFMT_R32F, [](QVTexture* texture) {
        return MakeDepthSurface(texture->width, texture->height, D3DFMT_D24S8,
                                &texture->depthSurface);
    });
}

// Cube faces are square, so `size` sets both sides of each face. `height` goes only into the
// recorded size and the depth surface.
QVTexture* QVEngine::CreateCubeMapTexture(int32_t size, int32_t height, const std::string& name) {
    QVTexture* texture = device ? NewTarget(name, QV_TEXTURE_CUBE_RENDER, size, height) : nullptr;
    if (!texture) {
        return nullptr;
    }
    const auto format = static_cast<D3DFORMAT>(currentMode.format);
    // The resource was made before this check, in the reverse order of RenderTexture, so a refused
    // format has to delete it.
    if (!RenderFormatAccepted(format)) {
        DeleteResource(texture);
        return nullptr;
    }
    HRESULT hr = device->CreateCubeTexture(static_cast<UINT>(size), 1, D3DUSAGE_RENDERTARGET,
                                           format, D3DPOOL_DEFAULT, &texture->cubeTexture, nullptr);
    const char* failure = nullptr;
    if (FAILED(hr)) {
        // The depth surface is tried only after the cube succeeds, so `hr` holds the result of the
        // call that failed and one report below serves both.
        failure = "CreateSurface for render texture failed";
    } else if (hr = MakeDepthSurface(size, height, D3DFMT_D16, &texture->depthSurface);
               FAILED(hr)) {
        failure = "CreateSurface for texture failed";
    }
    if (failure) {
        LogFailure(__LINE__, hr);
        DeleteResource(texture);
        FatalError(failure, "CreateCubeMapTexture");
        return nullptr;
    }
    return texture;
}

// Reads the file through the engine's file class and lets D3DX build the volume from memory. The
// resource is made last, so a bad file leaves none behind.
QVTexture* QVEngine::LoadVolumeTexture(const std::string& name) {
    if (!InsideEngineFolders(name)) {
        LogMessage(QV_LOG_ERROR, "LoadVolumeTexture: %s is outside the engine's folders",
                   name.c_str());
        return nullptr;
    }
    QVFile file;
    if (!device || !file.fopen(name)) {
        return nullptr;
    }
    IDirect3DVolumeTexture9* volume = nullptr;
    const HRESULT hr = D3DXCreateVolumeTextureFromFileInMemory(
        device, file.GetBuffer(), static_cast<UINT>(file.GetSize()), &volume);
    // D3DX reads from the file's buffer, so the close has to follow the call; placed before the
    // result check, it covers success and failure alike.
    file.fclose();
    if (FAILED(hr)) {
        LogFailure(__LINE__, hr);
        return nullptr;
    }
    auto* texture = static_cast<QVTexture*>(CreateResource(name, QV_RESOURCE_TEXTURE));
    if (!texture) {
        // No texture holds the volume yet, so this function must give up its reference itself.
        // After the assignment below it belongs to the texture.
        volume->Release();
        return nullptr;
    }
    texture->volumeTexture = volume;
    texture->scaleU = texture->scaleV = kCoordinateScale;
    return texture;
}

} // namespace Quorvane
