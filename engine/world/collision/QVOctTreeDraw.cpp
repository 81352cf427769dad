// The debug drawing of an entity's collision oct-tree: each node's box as
// twelve lines in one draw, at the entity's placement.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVOctTree.h"

namespace Quorvane {

void QVEntity::DrawOctTree() {
    const QV_COLLISION_DATA* data = object ? object->collisionData : nullptr;
    if (!data || !data->tree || !QV.device) {
        return;
    }
    const D3DXMATRIX world = WorldMatrix();
    QV.SetWorldTransform(&world);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetPixelShader(nullptr);
    QV.device->SetFVF(D3DFVF_XYZ);
    QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Unlit, the lines take the default white of vertices without colour.
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    DrawOctTreeNode(data->tree);
}

void QVEntity::DrawOctTreeNode(const QVOctTree* node) {
    D3DXVECTOR3 corners[8];
    for (int32_t k = 0; k < 8; ++k) {
        corners[k] = D3DXVECTOR3((k & 1) ? node->max[0] : node->min[0],
                                 (k & 4) ? node->max[1] : node->min[1],
                                 (k & 2) ? node->max[2] : node->min[2]);
    }
    // The twelve edges join the corners that differ on one axis.
    D3DXVECTOR3 lines[24];
    int32_t n = 0;
    for (int32_t k = 0; k < 8; ++k) {
        for (const int32_t axis : {1, 2, 4}) {
            if (!(k & axis)) {
                lines[n++] = corners[k];
                lines[n++] = corners[k | axis];
            }
        }
    }
    QV.device->DrawPrimitiveUP(D3DPT_LINELIST, 12, lines, sizeof(D3DXVECTOR3));
    ++QV.drawCallCount;
    for (int32_t k = 0; k < 8; ++k) {
        if (const QVOctTree* child = node->Child(k)) {
            DrawOctTreeNode(child);
        }
    }
}

} // namespace Quorvane
