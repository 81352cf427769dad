// The level tool's grid pointers: a small model drawn over each selected
// terrain cell, for a rectangle of cells or a round brush.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// The range from a to b the short way across a wrap of `size` cells.
void ShortSpan(long a, long b, long size, long& first, long& last) {
    first = std::min(a, b);
    last = std::max(a, b);
    // For a size of 256, cells 254 and 2 lie 252 apart, more than 128, so the span becomes 254 to
    // 258. The last cell may thus pass the grid's edge. A distance of exactly half the size stays
    // unwrapped.
    if (last - first > size / 2) {
        const long smaller = first;
        first = last;
        last = smaller + size;
    }
}

} // namespace

void QVGameEngine::LoadLightPointers() {
    // Dropping the old pair first lets this be called again without leaving a second model behind.
    FreeLightPointers();
    QV.fileSystem.GoStartPath();
    // The caller's pipeline mode is kept and set again on every path, failed loads included.
    const int32_t pipeline = QV.settings.pipelineMode;
    QV.SetD3DPipeline(0);
    pointerModel = QV.LoadQVO("pointer.qvo", 0);
    if (!pointerModel) {
        QV.FatalError("Cannot find pointer.qvo", "LoadLightPointers");
    } else if (!(pointerEntity = QV.CreateEntity(pointerModel, "pointer"))) {
        QV.FatalError("Cannot create pointer icon entities", "LoadLightPointers");
    } else {
        lightPointer = QV.FindResource("lightpointer", static_cast<QV_RESOURCE_TYPE>(4));
        pointerEntity->SetScale(D3DXVECTOR3(pointerScale, pointerScale, pointerScale));
    }
    QV.SetD3DPipeline(pipeline);
}

void QVGameEngine::FreeLightPointers() {
    // The entity goes before the model it was created from. Clearing both pointers makes the draw
    // methods return early.
    QV.DeleteResource(pointerEntity);
    QV.DeleteResource(pointerModel);
    pointerEntity = nullptr;
    pointerModel = nullptr;
}

void QVGameEngine::DrawPointerCell(long column, long row) {
    const auto s = static_cast<float>(terrain->cellSize);
    const float x = static_cast<float>(column) * s;
    const float z = static_cast<float>(row) * s;
    // A cell of 400 units shows the model at its own size, one of 200 at half. The callers have
    // checked that terrain and pointerEntity exist.
    pointerScale = s / 400.0f;
    pointerEntity->SetScale(D3DXVECTOR3(pointerScale, pointerScale, pointerScale));
    pointerEntity->SetPosition(D3DXVECTOR3(x, terrain->GetHeight(x, z) + 50.0f, z));
    EntityCoordinateFix(pointerEntity);
    pointerEntity->Transform();
    pointerEntity->Render();
}

void QVGameEngine::DrawPointers() {
    if (!pointerEntity || !terrain) {
        return;
    }
    // Pointers are drawn in mode 0 without fog. Afterwards mode 1 is set whatever was active
    // before, and SetFogging brings the level's fog back.
    QV.SetD3DPipeline(0);
    QV.fog.SetState(0);
    long x0 = 0;
    long x1 = 0;
    long z0 = 0;
    long z1 = 0;
    ShortSpan(pointerAnchorX, pointerCursorX, terrain->gridWidth, x0, x1);
    ShortSpan(pointerAnchorZ, pointerCursorZ, terrain->gridHeight, z0, z1);
    for (long i = z0; i <= z1; ++i) {
        for (long j = x0; j <= x1; ++j) {
            DrawPointerCell(j, i);
        }
    }
    QV.SetD3DPipeline(1);
    SetFogging();
}

void QVGameEngine::DrawPointersBrush(long size) {
    if (!pointerEntity || !terrain) {
        return;
    }
    QV.SetD3DPipeline(0);
    QV.fog.SetState(0);
    const long half = size / 2;
    const long x0 = pointerCursorX - half;
    const long z0 = pointerCursorZ - half;
    for (long i = z0; i < z0 + size; ++i) {
        for (long j = x0; j < x0 + size; ++j) {
            const auto dx = static_cast<double>(j - pointerCursorX);
            const auto dz = static_cast<double>(i - pointerCursorZ);
            // Keeps the cells strictly inside the radius. For size 4, half is 2 and the offsets
            // run from -2 to 1; those from -1 to 1 pass, nine cells in all. With size 1 the radius
            // is 0 and nothing is drawn.
            if (std::sqrt(dx * dx + dz * dz) < static_cast<double>(half)) {
                DrawPointerCell(j, i);
            }
        }
    }
    QV.SetD3DPipeline(1);
    SetFogging();
}

} // namespace Quorvane
