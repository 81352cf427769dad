/*
 * Simulates particles on the CPU and draws the live ones with one call. SetMaxSprites has to come
 * first, since it makes the slot array and the vertex buffer. Add then fills free slots, Update
 * ages and moves the points and packs the live ones at the front of the buffer, and Render draws
 * as many as the last Update counted. A retired point leaves its slot in place for Add to use
 * again.
 */
#include "engine/render/QVPointSpriteList.h"

#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

// Position takes 12 bytes and colour 4, which makes the stride of 16. The format has no size per
// point, so one render state sizes the whole list.
constexpr DWORD kPointFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr int32_t kPointStride = 16;

struct PointVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(PointVertex) == kPointStride);

// SetRenderState takes a DWORD, and the float states expect the bit pattern, not a converted
// number: 1.0f must arrive as 0x3F800000.
DWORD Bits(float value) {
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The style is borrowed from the engine or from SetRenderStyle's caller; the destructor does not
// free it.
QVPointSpriteList::QVPointSpriteList() : renderStyle(&QV.defaultRenderStyle) {
    type = QV_RESOURCE_POINTSPRITELIST;
    D3DXMatrixIdentity(&matrix);
}

QVPointSpriteList::~QVPointSpriteList() {
    if (vertexBuffer) {
        vertexBuffer->Release();
    }
    delete[] points;
}

void QVPointSpriteList::SetMaxSprites(long count) {
    // A list is sized once: a second call is refused, so the points and buffer already made are
    // not leaked.
    if (points || count <= 0) {
        QV.LogMessage(QV_LOG_ERROR, "SetMaxSprites: the list has points already or none asked");
        return;
    }
    // The trailing parentheses zero the array, so each slot starts as not live.
    points = new (std::nothrow) QV_POINTSPRITE[static_cast<size_t>(count)]();
    if (!points) {
        QV.LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        return;
    }
    maxPoints = static_cast<int32_t>(count);
    if (QV.device &&
        FAILED(QV.device->CreateVertexBuffer(static_cast<UINT>(count) * kPointStride,
                                             D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS, kPointFormat,
                                             D3DPOOL_MANAGED, &vertexBuffer, nullptr))) {
        // The points stay usable without a buffer: Update still moves them, but nothing is counted
        // as live and Render returns at once.
        vertexBuffer = nullptr;
    }
}

void QVPointSpriteList::SetLocation(D3DXVECTOR3 position) {
    QVEngine::MatrixTranslate(&matrix, &position);
}

void QVPointSpriteList::SetTexture(QVTexture* t) {
    texture = t;
    d3dTexture = t ? t->Bound() : nullptr;
}

void QVPointSpriteList::SetColorCycle(long on, long keys) {
    colourCycle = static_cast<int32_t>(on);
    keyCount = static_cast<int32_t>(std::clamp(keys, 0L, static_cast<long>(kColourKeys)));
}

// Keys should be given in rising order of time, because CycleColour stops its search at the first
// key later than the age.
void QVPointSpriteList::SetColor(long key, uint8_t red, uint8_t green, uint8_t blue, float time) {
    if (key < 0 || key >= kColourKeys) {
        return;
    }
    keyRed[key] = red;
    keyGreen[key] = green;
    keyBlue[key] = blue;
    keyTime[key] = time;
}

void QVPointSpriteList::Add(D3DXVECTOR3 position, D3DXVECTOR3 velocity, unsigned long colour) {
    for (int32_t i = 0; i < maxPoints; ++i) {
        QV_POINTSPRITE& p = points[i];
        if (p.live) {
            continue;
        }
        p = QV_POINTSPRITE{1,          position.x, position.y,
                           position.z, velocity.x, velocity.y,
                           velocity.z, 0.0f,       static_cast<uint32_t>(colour)};
        // One past the highest slot filled so far, which spares Update the untouched tail. It does
        // not shrink when points retire.
        highWater = std::max(highWater, i + 1);
        return;
    }
}

// Ages before the first key or past the last take that key's colour; keys
// of equal time give the later key.
uint32_t QVPointSpriteList::CycleColour(float age) const {
    // Without keys, the index keyCount - 1 below would be -1.
    if (keyCount == 0) {
        return 0;
    }
    // Finds the first key later than the age. With key times 0, 2 and 4 and an age of 3, c stops
    // at 2, so the colour runs from key 1 to key 2 with s = 0.5.
    int32_t c = 0;
    while (c < keyCount && keyTime[c] <= age) {
        ++c;
    }
    const int32_t from = std::max(c - 1, 0);
    const int32_t to = std::min(c, keyCount - 1);
    const float span = keyTime[to] - keyTime[from];
    // The span is zero when both ends are the same key, before the first or past the last, or when
    // two keys share a time. Taking s = 1 then avoids a division by zero.
    const float s = span > 0.0f ? std::clamp((age - keyTime[from]) / span, 0.0f, 1.0f) : 1.0f;
    const auto mix = [s](uint8_t a, uint8_t b) {
        return static_cast<uint32_t>(static_cast<float>(a) * (1.0f - s) +
                                     static_cast<float>(b) * s);
    };
    return 0xFF000000u | mix(keyRed[from], keyRed[to]) << 16 |
           mix(keyGreen[from], keyGreen[to]) << 8 | mix(keyBlue[from], keyBlue[to]);
}

void QVPointSpriteList::Update(float seconds) {
    if (!points) {
        return;
    }
    for (int32_t i = 0; i < highWater; ++i) {
        QV_POINTSPRITE& p = points[i];
        if (!p.live) {
            continue;
        }
        p.age += seconds;
        if (p.age > timeLimit) {
            p.live = 0;
            continue;
        }
        // Velocity changes before position, so the step already moves at the new speed: from rest,
        // gravity -10 over 0.1 seconds gives a speed of -1 and a move of -0.1.
        p.vx += gravity.x * seconds;
        p.vy += gravity.y * seconds;
        p.vz += gravity.z * seconds;
        p.x += p.vx * seconds;
        p.y += p.vy * seconds;
        p.z += p.vz * seconds;
        if (colourCycle) {
            p.colour = CycleColour(p.age);
        }
    }
    // Reset ahead of the early returns, so a missing buffer or failed lock leaves Render nothing
    // to draw.
    liveCount = 0;
    if (!vertexBuffer) {
        return;
    }
    void* bytes = nullptr;
    const HRESULT result = vertexBuffer->Lock(0, 0, &bytes, 0);
    if (FAILED(result)) {
        QV.FatalError(QV.GetErrorString(result), "lock");
        return;
    }
    auto* out = static_cast<PointVertex*>(bytes);
    for (int32_t i = 0; i < highWater; ++i) {
        const QV_POINTSPRITE& p = points[i];
        if (p.live) {
            out[liveCount++] = PointVertex{p.x, p.y, p.z, p.colour};
        }
    }
    vertexBuffer->Unlock();
}

void QVPointSpriteList::Render() {
    if (liveCount == 0 || !vertexBuffer) {
        return;
    }
    renderStyle->SetActive();
    QV.SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
    QV.SetRenderState(D3DRS_POINTSCALEENABLE, 1);
    QV.SetRenderState(D3DRS_POINTSIZE, Bits(size));
    QV.SetRenderState(D3DRS_POINTSIZE_MIN, Bits(1.0f));
    QV.SetRenderState(D3DRS_POINTSCALE_A, Bits(0.0f));
    QV.SetRenderState(D3DRS_POINTSCALE_B, Bits(0.0f));
    // With A and B at 0 and C at 1, the size on screen is the viewport height times size divided
    // by the distance: height 600, size 0.5 and distance 10 give 30 pixels.
    QV.SetRenderState(D3DRS_POINTSCALE_C, Bits(1.0f));
    QV.SetTexture(0, d3dTexture);
    QV.SetWorldTransform(&matrix);
    // Set on the device itself, as the cache may name a stream a draw from
    // caller memory has since unbound.
    QV.device->SetStreamSource(0, vertexBuffer, 0, kPointStride);
    // Keeps the cache in step with the direct call above, so later code comparing against it sees
    // the stream that is really bound.
    QV.streamCache[0] = QVStreamCacheEntry{vertexBuffer, kPointStride};
    QV.device->SetVertexShader(nullptr);
    QV.device->SetFVF(kPointFormat);
    QV.device->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(liveCount));
    ++QV.drawCallCount;
    // Puts shared state back, since point sprites and scaling left on would affect later point
    // draws.
    QV.defaultRenderStyle.SetActive();
    QV.SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
    QV.SetRenderState(D3DRS_POINTSCALEENABLE, 0);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // The states of the last render method are gone: it sets them again.
    QV.renderMethodCache[1] = -1;
}

} // namespace Quorvane
