/*
 * Computes the values that shader constants take from engine state, chosen by a numeric source id.
 * SourceFloats tells how many floats an id takes up, and SourceMatrix, SourceLight and
 * SourceVector write the value to the caller's buffer. Matrices come from the set passed in, while
 * lights, camera, material, viewport, mouse and timer are read from the hub QV at the moment of
 * the call. When the object behind an id is absent, some branches write zeros and others leave the
 * buffer as it was, so its earlier content can matter.
 */
#include "engine/render/QVShaderSources.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Quorvane {
namespace {

enum MatrixBase : uint8_t {
    kWorld,
    kView,
    kProjection,
    kWorldViewProjection,
    kWorldView,
    kViewProjection,
};

// Forms of a matrix: bit 0 inverse, bit 1 the transposed form.
constexpr uint8_t kPlain = 0;
constexpr uint8_t kInverse = 1;
constexpr uint8_t kTransposed = 2;
constexpr uint8_t kInverseTransposed = 3;

struct MatrixSource {
    int32_t id;
    MatrixBase base;
    uint8_t form;
};

// The ids have gaps and the forms follow no fixed pattern, so each id is listed and found by
// search instead of by arithmetic.
constexpr MatrixSource kMatrixSources[] = {
    {26, kWorldViewProjection, kPlain},
    {27, kWorld, kPlain},
    {28, kView, kPlain},
    {29, kProjection, kPlain},
    {30, kWorld, kInverse},
    {31, kWorldView, kPlain},
    {38, kWorldView, kInverse},
    {43, kWorld, kTransposed},
    {44, kWorld, kInverseTransposed},
    {45, kView, kTransposed},
    {46, kView, kInverse},
    {47, kView, kInverseTransposed},
    {48, kProjection, kTransposed},
    {49, kProjection, kInverse},
    {50, kProjection, kInverseTransposed},
    {51, kWorldViewProjection, kInverse},
    {52, kWorldViewProjection, kTransposed},
    {53, kWorldViewProjection, kInverseTransposed},
    {54, kWorldView, kTransposed},
    {55, kWorldView, kInverseTransposed},
    {56, kViewProjection, kPlain},
    {57, kViewProjection, kInverse},
    {58, kViewProjection, kTransposed},
    {59, kViewProjection, kInverseTransposed},
};

// Light ids come in three runs of eight, one id per light: directions 1-8, colours 9-16, positions
// 17-24.
constexpr int32_t kLightDirection = 1;
constexpr int32_t kLightColor = 9;
constexpr int32_t kLightPosition = 17;
constexpr int32_t kFirstTime = 70;
constexpr int32_t kLastTime = 84;
constexpr int32_t kFirstMouse = 87;
constexpr int32_t kLastMouse = 97;
constexpr int32_t kFirstRandom = 98;
constexpr int32_t kLastRandom = 101;

constexpr float kTwoPi = 2.0f * 3.1415927f;
constexpr double kColourScale = 1.0f / 255.0f;
constexpr float kRandMax = 32767.0f;

// Null means the id is not a matrix; SourceFloats and SourceMatrix both rely on that to tell
// matrices apart.
const MatrixSource* FindMatrix(int32_t source) {
    const auto* found = std::find_if(std::begin(kMatrixSources), std::end(kMatrixSources),
                                     [source](const MatrixSource& m) { return m.id == source; });
    return found == std::end(kMatrixSources) ? nullptr : found;
}

// Writes just the listed floats. A shorter list leaves the rest of the caller's register
// unchanged.
void Write(float* out, std::initializer_list<float> values) {
    std::copy(values.begin(), values.end(), out);
}

float ViewportWidth() {
    return QV.activeViewport ? QV.activeViewport->width : 0.0f;
}

float ViewportHeight() {
    return QV.activeViewport ? QV.activeViewport->height : 0.0f;
}

// value / size, and 0 for a size of 0.
float Ratio(float value, float size) {
    return size != 0.0f ? value / size : 0.0f;
}

// Maps the 0-255 scale to 0-1, so 51 becomes 0.2; larger values are not clamped.
float ColourFraction(float value) {
    return static_cast<float>(static_cast<double>(value) * kColourScale);
}

// Sources 70-84: T = rate × total wrapped at the period, U = T / period and
// A = U × 2π, each alone, as its cosine, sine or tangent, or all four packed.
void WriteTime(int32_t source, float period, float* out) {
    // The period must not be 0, since fmod by 0 gives NaN. Wrapping keeps the value small, so sine
    // and cosine stay precise over a long run.
    const float t = std::fmod(QV.timer.GetRate() * QV.timer.GetTotal(), period);
    const float u = t / period;
    const float values[3] = {t, u, u * kTwoPi};
    // The ids form three groups of five: the quotient picks T, U or A, the remainder the form. For
    // 82 the offset is 12, giving A and sine; with rate 2, total 3.5 and period 4, T is 3, U is
    // 0.75 and the result is sin(1.5π) = -1.
    const float value = values[(source - kFirstTime) / 5];
    switch ((source - kFirstTime) % 5) {
    case 0:
        out[0] = value;
        break;
    case 1:
        out[0] = std::cos(value);
        break;
    case 2:
        out[0] = std::sin(value);
        break;
    case 3:
        out[0] = std::tan(value);
        break;
    default:
        Write(out, {value, std::cos(value), std::sin(value), std::tan(value)});
        break;
    }
}

// Sources 87-97: the first mouse's buttons and pointer, all 0 without one.
void WriteMouse(int32_t source, float* out) {
    float x = 0.0f;
    float y = 0.0f;
    float buttons[3] = {};
    QVInputDevice* device = QV.input.FindFirstDevice(INPUT_DEVICE_MOUSE);
    // A missing device and a device without a mouse record end alike, with the zeros set above.
    if (const MouseRecord* record = device ? device->Mouse() : nullptr) {
        x = static_cast<float>(record->x);
        y = static_cast<float>(record->y);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = record->buttons[i] ? 1.0f : 0.0f;
        }
    }
    // These are fractions of the viewport, not clip-space coordinates: x = 200 in a width of 800
    // gives 0.25. They are not clamped, and without a viewport they are 0.
    const float ndcX = Ratio(x, ViewportWidth());
    const float ndcY = Ratio(y, ViewportHeight());
    switch (source) {
    case 87:
    case 88:
    case 89:
        out[0] = buttons[source - 87];
        break;
    case 90:
        Write(out, {buttons[0], buttons[1], buttons[2], 0.0f});
        break;
    case 91:
        out[0] = x;
        break;
    case 92:
        out[0] = y;
        break;
    case 93:
        out[0] = ndcX;
        break;
    case 94:
        out[0] = ndcY;
        break;
    case 95:
        Write(out, {x, y, ndcX, ndcY});
        break;
    case 96:
        Write(out, {x, y});
        break;
    default:
        Write(out, {ndcX, ndcY});
        break;
    }
}

void WriteCamera(int32_t source, const QVCamera& camera, float* out) {
    switch (source) {
    case 32:
        Write(out, {camera.position.x, camera.position.y, camera.position.z, 0.0f});
        break;
    case 60:
        out[0] = camera.farClip;
        break;
    case 61:
        out[0] = camera.nearClip;
        break;
    case 66:
        Write(out, {camera.direction.x, camera.direction.y, camera.direction.z, 0.0f});
        break;
    // SourceVector sends just one further id here, 69.
    default:
        out[0] = camera.fieldOfView;
        break;
    }
}

void WriteMaterial(int32_t source, const QVMaterial& material, float* out) {
    // Stored blue, green, red, then alpha or the fourth specular value.
    const float* colour = source == 36 ? material.diffuse : material.specular;
    // Ids 36 and 39 write the diffuse and specular colours in red, green, blue order: stored 255,
    // 0, 0, 255 comes out as 0, 0, 1, 1.
    if (source == 40) {
        Write(out, {material.power, 0.0f, 0.0f, 0.0f});
    } else {
        Write(out, {ColourFraction(colour[2]), ColourFraction(colour[1]), ColourFraction(colour[0]),
                    ColourFraction(colour[3])});
    }
}

} // namespace

// The matrix test must come first, because matrix ids lie inside the ranges below and would be
// reported as 4 floats. A result of 4 is the room of one register, not a promise that four floats
// are written: id 62 writes one.
long SourceFloats(int32_t source) {
    if (FindMatrix(source)) {
        return 16;
    }
    if (source == kSourcePaletteRows) {
        return 12;
    }
    const bool vector = (source >= kLightDirection && source <= 33) ||
                        (source >= 36 && source <= 40) || (source >= 42 && source <= kLastRandom);
    return vector ? 4 : 0;
}

bool SourceMatrix(int32_t source, const QVSourceMatrices& matrices, bool transpose, float* out) {
    const MatrixSource* entry = FindMatrix(source);
    if (!entry) {
        return false;
    }
    // The scratch matrix is written although matrices is const, so calls that share one set
    // overwrite each other's scratch and must not overlap.
    D3DXMATRIX& scratch = matrices.scratch;
    switch (entry->base) {
    case kWorld:
        scratch = matrices.world;
        break;
    case kView:
        scratch = matrices.view;
        break;
    case kProjection:
        scratch = matrices.projection;
        break;
    // Products run from world to projection, the order for row vectors; the reverse order would
    // give a different matrix.
    case kWorldViewProjection:
        scratch = matrices.world * matrices.view * matrices.projection;
        break;
    case kWorldView:
        scratch = matrices.world * matrices.view;
        break;
    case kViewProjection:
        scratch = matrices.view * matrices.projection;
        break;
    }
    // The inverse is taken of the finished product, not of its factors. The result goes back to
    // scratch because the transpose step below reads from there.
    if (entry->form & kInverse) {
        D3DXMATRIX inverse = scratch;
        QVEngine::MatrixInvert(&scratch, &inverse);
        scratch = inverse;
    }
    D3DXMATRIX result = scratch;
    // The id and the caller can each ask for a transpose, and two requests cancel out. With
    // transpose true, id 27 yields the transposed world matrix and id 43 the plain one.
    if (((entry->form & kTransposed) != 0) != transpose) {
        QVEngine::MatrixTranspose(&scratch, &result);
    }
    std::memcpy(out, &result.m[0][0], sizeof result.m);
    return true;
}

// Expects an id from 1 to 24. Id 12 gives (12 - 1) % 8 = 3, the light at index 3, and falls in the
// colour run. Three floats are written, so the fourth keeps the caller's value; past the last
// scene light nothing is written.
void SourceLight(int32_t source, float* out) {
    const long index = (source - kLightDirection) % 8;
    if (index >= QV.sceneLights.GetCount()) {
        return;
    }
    const QVLight* light = QV.sceneLights.GetLight(index);
    if (source < kLightColor) {
        Write(out, {light->direction.x, light->direction.y, light->direction.z});
    } else if (source < kLightPosition) {
        // Strength is multiplied in here, so the shader needs no separate factor, and components
        // can exceed 1.
        Write(out, {light->color[0] * light->strength, light->color[1] * light->strength,
                    light->color[2] * light->strength});
    } else {
        Write(out, {light->position.x, light->position.y, light->position.z});
    }
}

// Handles the ids that are neither matrices nor lights. An unknown id writes nothing, as do camera
// ids without an active camera and material ids without a current material.
void SourceVector(int32_t source, float period, float* out) {
    if (source >= kFirstTime && source <= kLastTime) {
        WriteTime(source, period, out);
    } else if (source >= kFirstMouse && source <= kLastMouse) {
        WriteMouse(source, out);
    } else if (source >= kFirstRandom && source <= kLastRandom) {
        // The four ids behave alike; each request draws a new number, so two constants with the
        // same id can differ within one draw.
        out[0] = static_cast<float>(QV.math.GetRand()) / kRandMax;
    } else if (source == 32 || source == 60 || source == 61 || source == 66 || source == 69) {
        if (QV.activeCamera) {
            WriteCamera(source, *QV.activeCamera, out);
        }
    } else if (source == 36 || source == 39 || source == 40) {
        if (QV.currentMaterial) {
            WriteMaterial(source, *QV.currentMaterial, out);
        }
    } else if (source == 67 || source == 68) {
        // For a row-vector view matrix the first two columns hold the camera's right axis (67) and
        // up axis (68) in world space. They come from the hub's view matrix, not from the set
        // given to SourceMatrix.
        const D3DXMATRIX& view = QV.worldMatrix[kViewMatrix];
        const int column = source - 67;
        Write(out, {view.m[0][column], view.m[1][column], view.m[2][column], 0.0f});
    } else {
        switch (source) {
        case 33:
            Write(out, {QV.segmentLocation[0], QV.segmentLocation[1], QV.segmentLocation[2], 0.0f});
            break;
        case 37:
            Write(out, {QV.fog.fogStart, QV.fog.fogEnd, QV.fog.rangeScale, 0.0f});
            break;
        case 42:
            // Total time is passed unwrapped here, unlike the periodic ids 70-84.
            Write(out, {QV.timer.GetTotal(), 0.0f, 0.0f, 0.0f});
            break;
        case 62:
            out[0] = ViewportWidth();
            break;
        case 63:
            out[0] = ViewportHeight();
            break;
        case 64:
            // The size of one pixel as a fraction of the viewport: 0.00125 for a width of 800, and
            // 0 without a viewport, where a plain division would give infinity.
            out[0] = Ratio(1.0f, ViewportWidth());
            break;
        case 65:
            out[0] = Ratio(1.0f, ViewportHeight());
            break;
        case 85:
            out[0] = period;
            break;
        case 86:
            out[0] = QV.timer.GetLastTicks();
            break;
        default:
            break;
        }
    }
}

} // namespace Quorvane
