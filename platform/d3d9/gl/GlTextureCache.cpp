#include "platform/d3d9/gl/GlTextureCache.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlFormats.h"
#include "platform/d3d9/memory/MemoryTexture.h"
#include "platform/win32/Log.h"

#include <utility>

namespace plat::gld3d {

namespace {

// Frames a copy survives without being drawn with.
constexpr uint64_t kIdleFrames = 300;

GLint Address(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLint MinFilter(DWORD min, DWORD mip) {
    const bool linear = min != D3DTEXF_POINT;
    if (mip == D3DTEXF_NONE) {
        return linear ? GL_LINEAR : GL_NEAREST;
    }
    if (mip == D3DTEXF_POINT) {
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

void ApplySampler(const SamplerStates& s) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Address(s[D3DSAMP_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Address(s[D3DSAMP_ADDRESSV]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
    const D3DCOLOR c = s[D3DSAMP_BORDERCOLOR];
    const float border[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                             (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

void Upload(const plat::memd3d::PixelStore& store, GLint level, const GlFormat& f) {
    const auto& shape = store.Shape();
    const auto w = static_cast<GLsizei>(shape.width);
    const auto h = static_cast<GLsizei>(shape.height);
    const uint8_t* bytes = store.Bytes().data();
    if (f.compressed) {
        glCompressedTexImage2D(GL_TEXTURE_2D, level, f.internalFormat, w, h, 0,
                               static_cast<GLsizei>(store.Bytes().size()), bytes);
        return;
    }
    const UINT pixelBytes = plat::d3d9::LayoutOf(shape.format).blockBytes;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(store.Pitch() / pixelBytes));
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(f.internalFormat), w, h, 0, f.format,
                 f.type, bytes);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

GlTextureCache::~GlTextureCache() {
    for (const auto& [id, entry] : entries_) {
        glDeleteTextures(1, &entry.id);
    }
}

bool GlTextureCache::Refresh(IDirect3DBaseTexture9* texture, Entry& entry) {
    auto* memory = dynamic_cast<plat::memd3d::MemoryTexture*>(texture);
    if (!memory) {
        plat::Log("Direct3D (gl): only plain 2D textures can be sampled");
        return false;
    }
    const DWORD levels = memory->GetLevelCount();
    GlFormat format;
    if (!GlFormatOf(memory->Level(0)->Store().Shape().format, format)) {
        plat::Log("Direct3D (gl): texture format " +
                  std::to_string(memory->Level(0)->Store().Shape().format) + " cannot be sampled");
        return false;
    }
    if (entry.revisions.size() != levels) {
        entry.revisions.assign(levels, ~uint64_t{0});
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
    }
    for (DWORD level = 0; level < levels; ++level) {
        const auto& store = std::as_const(memory->Level(level)->Store());
        if (entry.revisions[level] != store.Revision()) {
            Upload(store, static_cast<GLint>(level), format);
            entry.revisions[level] = store.Revision();
        }
    }
    return true;
}

bool GlTextureCache::Bind(UINT unit, IDirect3DBaseTexture9* texture, const SamplerStates& sampler,
                          unsigned rendered) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (rendered) {
        glBindTexture(GL_TEXTURE_2D, rendered);
        ApplySampler(sampler);
        return true;
    }
    Entry& entry = entries_[plat::memd3d::ObjectId(texture)];
    if (!entry.id) {
        glGenTextures(1, &entry.id);
    }
    entry.lastFrame = frame_;
    glBindTexture(GL_TEXTURE_2D, entry.id);
    ApplySampler(sampler);
    return Refresh(texture, entry);
}

void GlTextureCache::EndFrame() {
    ++frame_;
    std::erase_if(entries_, [&](const auto& item) {
        const bool idle = item.second.lastFrame + kIdleFrames < frame_;
        if (idle) {
            glDeleteTextures(1, &item.second.id);
        }
        return idle;
    });
}

} // namespace plat::gld3d
