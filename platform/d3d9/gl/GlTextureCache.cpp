/*
 * Mirrors Direct3D memory textures into OpenGL textures and sets them up on texture units. Bind
 * finds or creates the entry for a texture's serial number, binds it, sends changed sampler states
 * and then refreshes stale images; Rebind skips straight to the freshness test. Refreshing
 * compares the revision of each image with the one last uploaded. The recorded active unit and
 * bindings suppress repeated calls, so they must be forgotten whenever something else changes
 * them. Most helpers act on the active unit's binding, which is why binding and activating come
 * first.
 */
#include "platform/d3d9/gl/GlTextureCache.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlFormats.h"
#include "platform/d3d9/gl/ProgramKey.h"
#include "platform/d3d9/memory/MemoryTexture.h"
#include "platform/win32/Log.h"

#include <algorithm>
#include <vector>

namespace plat::gld3d {

namespace {

// Frames a copy survives without being drawn with.
constexpr uint64_t kIdleFrames = 300;

// Modes without a case, wrap among them, repeat the texture.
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

// OpenGL folds both Direct3D filters into one value. Anything but point counts as linear within a
// level, anisotropic included, and the mip filter then decides whether levels are ignored, picked
// or blended.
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

// Anisotropic filtering up to what the sampler asks, within what OpenGL
// offers; 1 (off) unless the sampler filters anisotropically.
float Anisotropy(const SamplerStates& s) {
    // Asked once, on first use, so a context must be current by then. Where the query raises an
    // error, the limit is 1 and filtering stays isotropic.
    static const float most = [] {
        GLfloat value = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &value);
        return glGetError() == GL_NO_ERROR ? std::max(value, 1.0f) : 1.0f;
    }();
    const bool wanted =
        s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    // Clamping also turns a requested 0 into 1, the smallest value OpenGL accepts.
    return wanted ? std::clamp(static_cast<float>(s[D3DSAMP_MAXANISOTROPY]), 1.0f, most) : 1.0f;
}

// Sets the states on the texture bound to the active unit, not on a sampler object, so they stay
// with the texture when it moves to another unit.
void ApplySampler(GLenum target, const SamplerStates& s) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, Address(s[D3DSAMP_ADDRESSU]));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, Address(s[D3DSAMP_ADDRESSV]));
    glTexParameteri(target, GL_TEXTURE_WRAP_R, Address(s[D3DSAMP_ADDRESSW]));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER,
                    s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
    const D3DCOLOR c = s[D3DSAMP_BORDERCOLOR];
    // D3DCOLOR holds alpha in the top byte, then red, green and blue; OpenGL wants red first and
    // alpha last.
    const float border[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                             (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
    glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY, Anisotropy(s));
}

// One image of a texture: a level of a plain or volume texture, or a level of
// one cube face.
struct Image {
    GLenum target;
    GLint level;
    const plat::memd3d::PixelStore* store;
};

// Uploads to the texture bound on the active unit, redefining the whole level.
void Upload(const Image& image, const GlFormat& f) {
    const auto& shape = image.store->Shape();
    const auto w = static_cast<GLsizei>(shape.width);
    const auto h = static_cast<GLsizei>(shape.height);
    const auto d = static_cast<GLsizei>(shape.depth);
    const auto& bytes = image.store->Bytes();
    const auto size = static_cast<GLsizei>(bytes.size());
    const bool volume = image.target == GL_TEXTURE_3D;
    // Block-compressed data goes up as stored, with its total byte size. It must leave before the
    // row arithmetic below, which takes one block to be one texel.
    if (f.compressed) {
        if (volume) {
            glCompressedTexImage3D(image.target, image.level, f.internalFormat, w, h, d, 0, size,
                                   bytes.data());
        } else {
            glCompressedTexImage2D(image.target, image.level, f.internalFormat, w, h, 0, size,
                                   bytes.data());
        }
        return;
    }
    const UINT pitch = image.store->Pitch();
    const UINT texelBytes = plat::d3d9::LayoutOf(shape.format).blockBytes;
    const uint8_t* pixels = bytes.data();
    std::vector<uint8_t> converted;
    // In texels, so it holds for converted pixels as well: a pitch of 256 with 2-byte texels gives
    // 128, whatever size the conversion makes each texel.
    const GLint rowLength = static_cast<GLint>(pitch / texelBytes);
    const GLint imageHeight = static_cast<GLint>(image.store->SlicePitch() / pitch);
    if (f.convert) {
        // Rows and slices are packed in the store, so they convert in one run.
        const size_t texels = bytes.size() / texelBytes;
        converted.resize(texels * f.convertedBytes);
        f.convert(bytes.data(), converted.data(), texels);
        pixels = converted.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
    const auto internal = static_cast<GLint>(f.internalFormat);
    if (volume) {
        glTexImage3D(image.target, image.level, internal, w, h, d, 0, f.format, f.type, pixels);
    } else {
        glTexImage2D(image.target, image.level, internal, w, h, 0, f.format, f.type, pixels);
    }
    // Back to the defaults, as other uploads in this context may rely on them.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
}

GLenum TargetOf(IDirect3DBaseTexture9* texture) {
    switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE:
        return GL_TEXTURE_CUBE_MAP;
    case D3DRTYPE_VOLUMETEXTURE:
        return GL_TEXTURE_3D;
    default:
        return GL_TEXTURE_2D;
    }
}

// Calls `visit` with every image in upload order; false for a texture that is
// not the memory backend's.
template <class Visit> bool ForEachImage(IDirect3DBaseTexture9* texture, Visit&& visit) {
    const DWORD levels = texture->GetLevelCount();
    const D3DRESOURCETYPE type = texture->GetType();
    if (auto* plain = type == D3DRTYPE_TEXTURE ? dynamic_cast<plat::memd3d::MemoryTexture*>(texture)
                                               : nullptr) {
        for (DWORD l = 0; l < levels; ++l) {
            visit(Image{GL_TEXTURE_2D, static_cast<GLint>(l), &plain->Level(l)->Store()});
        }
        return true;
    }
    if (auto* cube = type == D3DRTYPE_CUBETEXTURE
                         ? dynamic_cast<plat::memd3d::MemoryCubeTexture*>(texture)
                         : nullptr) {
        // The visiting order fixes the index of an image in the entry's lists. With 4 levels, face
        // 2 level 1 is image 9. Direct3D and OpenGL number the faces alike, so adding the face to
        // the positive X target is enough.
        for (UINT face = 0; face < 6; ++face) {
            for (DWORD l = 0; l < levels; ++l) {
                const auto which = static_cast<D3DCUBEMAP_FACES>(face);
                visit(Image{GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, static_cast<GLint>(l),
                            &cube->Face(which, l)->Store()});
            }
        }
        return true;
    }
    // The cast fails for a texture of another implementation, whose pixels cannot be reached
    // through a store.
    if (auto* volume = dynamic_cast<plat::memd3d::MemoryVolumeTexture*>(texture)) {
        for (DWORD l = 0; l < levels; ++l) {
            visit(Image{GL_TEXTURE_3D, static_cast<GLint>(l), &volume->Level(l)->Store()});
        }
        return true;
    }
    return false;
}

} // namespace

GlTextureCache::~GlTextureCache() {
    for (const auto& [id, entry] : entries_) {
        glDeleteTextures(1, &entry.id);
    }
}

uint8_t GlTextureCache::SamplerOf(IDirect3DBaseTexture9* texture) {
    switch (TargetOf(texture)) {
    case GL_TEXTURE_CUBE_MAP:
        return 4;
    case GL_TEXTURE_3D:
        return 3;
    default:
        break;
    }
    D3DSURFACE_DESC desc{};
    // Cube and volume textures have returned by now, so the cast fits what is left.
    auto* plain = static_cast<IDirect3DTexture9*>(texture);
    const bool depth =
        SUCCEEDED(plain->GetLevelDesc(0, &desc)) && (desc.Usage & D3DUSAGE_DEPTHSTENCIL);
    return depth ? kDepthCompareSampler : 2;
}

// Changes the 2D texture bound to the unit, so that texture must be bound beforehand. The setting
// lives in the texture and is not part of the sampler states an entry remembers.
void GlTextureCache::Compare(UINT unit, bool on) {
    Activate(unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
                    on ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

bool GlTextureCache::Fresh(const Entry& entry) {
    // An entry not uploaded yet has no stores; without this test the loop would run zero times and
    // report it as fresh.
    if (entry.stores.empty()) {
        return false;
    }
    for (size_t i = 0; i < entry.stores.size(); ++i) {
        if (entry.stores[i]->Revision() != entry.revisions[i]) {
            return false;
        }
    }
    return true;
}

// Expects the entry's texture to be bound on the active unit. Returns false for a foreign texture
// or a format without an OpenGL counterpart; a new entry then keeps its empty lists and is tried
// again at the next use.
bool GlTextureCache::Refresh(IDirect3DBaseTexture9* texture, Entry& entry) {
    if (Fresh(entry)) {
        return true;
    }
    D3DFORMAT format = D3DFMT_UNKNOWN;
    size_t images = 0;
    bool fresh = true;
    if (!ForEachImage(texture, [&](const Image& image) {
            format = image.store->Shape().format;
            // The size test comes first so that a new entry, with no revisions yet, counts as
            // stale without an index past the end.
            fresh = fresh && images < entry.revisions.size() &&
                    entry.revisions[images] == image.store->Revision();
            ++images;
        })) {
        plat::Log("Direct3D (gl): only the device's own textures can be sampled");
        return false;
    }
    if (fresh && images == entry.revisions.size()) {
        return true;
    }
    GlFormat gl;
    if (!GlFormatOf(format, gl)) {
        plat::Log("Direct3D (gl): texture format " + std::to_string(format) + " cannot be sampled");
        return false;
    }
    if (entry.revisions.size() != images) {
        // The filler stands for a revision not uploaded, so the loop below sends every image of a
        // new entry.
        entry.revisions.assign(images, ~uint64_t{0});
        // Without this limit OpenGL would expect the full mip chain: a texture with 3 levels stops
        // at level 2.
        glTexParameteri(entry.target, GL_TEXTURE_MAX_LEVEL,
                        static_cast<GLint>(texture->GetLevelCount() - 1));
        glTexParameteriv(entry.target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle.data());
    }
    size_t index = 0;
    // Refilled alongside the revisions, as Fresh compares the two lists index by index.
    entry.stores.assign(images, nullptr);
    ForEachImage(texture, [&](const Image& image) {
        // Changing one level of a mipmapped texture therefore uploads that level and leaves the
        // others alone.
        if (entry.revisions[index] != image.store->Revision()) {
            Upload(image, gl);
            entry.revisions[index] = image.store->Revision();
        }
        entry.stores[index] = image.store;
        ++index;
    });
    return true;
}

GlTextureCache::GlTextureCache() {
    Forget();
}

void GlTextureCache::Activate(UINT unit) {
    if (active_ != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        active_ = unit;
    }
}

// Each unit has a separate binding per target, recorded in slots 0 for 2D, 1 for 3D and 2 for
// cube. When the texture is already bound this returns without activating the unit, so callers
// about to change the texture must call Activate themselves.
void GlTextureCache::BindUnit(UINT unit, uint32_t target, unsigned id) {
    const size_t kind = target == GL_TEXTURE_2D ? 0 : target == GL_TEXTURE_3D ? 1 : 2;
    if (bound_[unit][kind] == id) {
        return;
    }
    Activate(unit);
    glBindTexture(target, id);
    bound_[unit][kind] = id;
}

bool GlTextureCache::Bind(UINT unit, IDirect3DBaseTexture9* texture, uint32_t id,
                          const SamplerStates& sampler, unsigned rendered) {
    if (rendered) {
        // A drawn target has its one level: a mip filter must not leave it
        // incomplete.
        BindUnit(unit, GL_TEXTURE_2D, rendered);
        Activate(unit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Sent at every bind, since no entry remembers the states of a drawn target.
        ApplySampler(GL_TEXTURE_2D, sampler);
        return true;
    }
    Entry& entry = EntryOf(unit, id);
    if (!entry.id) {
        glGenTextures(1, &entry.id);
        // The target is settled when the entry is made, so an id must keep meaning the same
        // texture.
        entry.target = TargetOf(texture);
    }
    entry.lastFrame = frame_;
    BindUnit(unit, entry.target, entry.id);
    Activate(unit);
    // The flag is needed because a new entry's zeroed sampler could equal the requested one
    // although nothing has been sent.
    if (!entry.samplerKnown || entry.sampler != sampler) {
        ApplySampler(entry.target, sampler);
        entry.sampler = sampler;
        entry.samplerKnown = true;
    }
    return Refresh(texture, entry);
}

// Relies on an earlier Bind having given the entry its OpenGL texture and target. A fresh entry
// returns without touching OpenGL, so the unit must still hold that binding.
bool GlTextureCache::Rebind(UINT unit, IDirect3DBaseTexture9* texture, uint32_t id) {
    Entry& entry = EntryOf(unit, id);
    entry.lastFrame = frame_;
    if (Fresh(entry)) {
        return true;
    }
    BindUnit(unit, entry.target, entry.id);
    Activate(unit);
    return Refresh(texture, entry);
}

GlTextureCache::Entry& GlTextureCache::EntryOf(UINT unit, uint32_t id) {
    auto& [recentId, recent] = recent_[unit];
    // The null test covers an unused slot, whose stored id of 0 could match by chance. Keeping the
    // pointer is sound while entries are added, since growing an unordered_map does not move its
    // elements.
    if (!recent || recentId != id) {
        recentId = id;
        recent = &entries_[id];
    }
    return *recent;
}

void GlTextureCache::Unbind(UINT unit) {
    for (const GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
        BindUnit(unit, target, 0);
    }
}

void GlTextureCache::Forget() {
    // Neither value matches a real unit or texture name, so the next comparisons fail and the
    // calls go out.
    active_ = kUnits;
    for (auto& unit : bound_) {
        unit.fill(~0u);
    }
}

void GlTextureCache::EndFrame() {
    ++frame_;
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const auto& item) {
        // An entry last used in frame 10 survives while the counter is at most 310 and goes when
        // it reaches 311.
        const bool idle = item.second.lastFrame + kIdleFrames < frame_;
        if (idle) {
            glDeleteTextures(1, &item.second.id);
        }
        return idle;
    });
    if (entries_.size() != before) {
        Forget(); // deleting a bound texture unbinds it
        // Erasing an entry leaves pointers to it dangling, so every unit looks its entry up again.
        recent_.fill({0, nullptr});
    }
}

} // namespace plat::gld3d
