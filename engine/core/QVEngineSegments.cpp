// Drawing of a segment buffer: each segment's vertex buffers with its
// material, through the material's effect, or through its shaders or the
// fixed-function pipeline along the material's chain, once or per instance.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPixelShader.h"

#include <algorithm>

namespace Quorvane {

namespace {

// Bounds the walk in DrawChainSegment: a material that names itself as its successor is drawn 16
// times and then the segment ends.
constexpr int32_t kMaxChain = 16;
// When the last material drawn had this method, DrawSegments turns depth testing and depth writes
// back on.
constexpr int32_t kDepthMethod = 2;
// After a material of this method DrawChainSegment restores depth writes and, where fog is in use,
// fog.
constexpr int32_t kFogMethod = 69;

// An assembly or HLSL shader without a device shader counts as absent, so its material is drawn by
// the fixed-function pipeline. Other kinds count even when the device shader is null.
bool ShaderInUse(const QVVertexShader* shader) {
    return shader && (shader->shader ||
                      (shader->kind != QV_SHADER_ASSEMBLY && shader->kind != QV_SHADER_HLSL));
}

// The vertex shader of the effect or shader drawing: the override, else the
// material's.
QVVertexShader* VertexShaderOf(const QVMaterial* material) {
    return QV.vertexShaderOverride ? QV.vertexShaderOverride : material->vertexShader;
}

} // namespace

// A buffer's corners are the device's own: the method sets the states of
// its look and leaves the corner colours alone.
void QVEngine::RunRenderMethodSetup(int32_t method) {
    // The mask keeps the index inside the table for a negative or too large number as well. It
    // equals a remainder only while kRenderMethods is a power of two.
    const QVRenderMethod function = renderMethods[method & (kRenderMethods - 1)];
    if (!function) {
        return;
    }
    const int32_t drawing = drawNow;
    const int32_t lighting = lightNow;
    // The function takes no arguments, so the mode is passed through these two fields. The old
    // values are put back afterwards, which leaves a surrounding drawing undisturbed.
    drawNow = 1;
    lightNow = 0;
    function();
    drawNow = drawing;
    lightNow = lighting;
}

// Null keeps the current world transform, which is how a drawing without instances passes through.
// Otherwise the engine's copy and the device change together, and the last instance's matrix stays
// in force after the drawing.
void QVEngine::PlaceInstance(const D3DXMATRIX* matrix) {
    if (matrix) {
        worldTransform = *matrix;
        device->SetTransform(D3DTS_WORLD, &worldTransform);
    }
}

// With an instance buffer, stream 0 is repeated instanceCount times while stream 1 advances by one
// element per instance: a count of 50 draws the geometry 50 times in one call. Direct3D 9 supports
// this for indexed drawing. The instance buffer takes stream 1 ahead of the buffer's own second
// stream.
void QVEngine::BindSecondStream(const QVVertexBuffer* buffer) {
    if (instanceBuffer) {
        device->SetStreamSourceFreq(0,
                                    D3DSTREAMSOURCE_INDEXEDDATA | static_cast<UINT>(instanceCount));
        SetStreamSource(1, instanceBuffer, instanceStride);
        device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    } else if (buffer->secondStream) {
        // The second stream is bound with the first one's stride, so both need vertices of the
        // same size.
        SetStreamSource(1, buffer->secondStream, buffer->vertexStride);
    }
}

// A buffer without a palette, or a mesh without bind matrices, leaves the shader registers as they
// are. SetMatrixPalette also checks the bones.
void QVEngine::LoadMatrixPalette(const QVVertexBuffer* buffer) {
    if (buffer->matrixPalette && deformedMesh && deformedMesh->bindMatrices) {
        SetMatrixPalette(buffer->matrixPalette);
    }
}

// Draws the buffer list once for each pass of the effect, for a single instance. DrawEffectSegment
// calls it again for the next instance, so the parameters are sent anew with that instance's world
// transform.
void QVEngine::DrawWithEffect(QVMaterialEffect* effect, QVVertexBuffer* buffers,
                              IDirect3DVertexDeclaration9* declaration,
                              const D3DXMATRIX* instance) {
    ID3DXEffect* fx = effect->effect;
    // Placed ahead of SetParams so that the parameters are set with this instance's transform
    // already in force.
    PlaceInstance(instance);
    UINT passes = 0;
    if (!fx) {
        return;
    }
    effect->SetParams();
    // A failed Begin opens nothing, so End must not follow it.
    if (FAILED(fx->Begin(&passes, 0))) {
        return;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
        fx->BeginPass(pass);
        effect->SetParamsPass(static_cast<long>(pass));
        // The pass parameters change after BeginPass, and D3DX passes such changes to the device
        // only through CommitChanges. Without it the draws below would use the older values.
        fx->CommitChanges();
        // The flag is cleared as it is read, so it drops the buffers of one pass and the next pass
        // draws again. EndPass is still needed to match BeginPass.
        if (skipDraw) {
            skipDraw = 0;
            fx->EndPass();
            continue;
        }
        for (QVVertexBuffer* vb = buffers; vb; vb = vb->next) {
            // Bit 0 is removed from the format sent here: 0x113 goes out as 0x112.
            device->SetFVF(static_cast<DWORD>(vb->fvf) & ~1u);
            if (!vb->softwareProcessing) {
                SetStreamSource(0, vb->vertexBuffer, vb->vertexStride);
            }
            // In Direct3D 9 SetFVF and SetVertexDeclaration replace each other, so the declaration
            // has to come second to take effect.
            if (declaration) {
                device->SetVertexDeclaration(declaration);
            }
            LoadMatrixPalette(vb);
            BindSecondStream(vb);
            vb->Render();
        }
        fx->EndPass();
    }
    fx->End();
}

// Sets the material's states, picks a technique and runs the effect once per instance. The answer
// is 1 on both ways out, so DrawSegments carries on with the next segment.
int32_t QVEngine::DrawEffectSegment(const QV_MATERIALBUFFER& segment, QVMaterialEffect* effect,
                                    const QVDrawInstances& instances) {
    QVMaterial* material = segment.material;
    renderPass = 0;
    SetD3DMaterial(material);
    RunRenderMethodSetup(material->renderMethod);
    // Without an override the search starts from null and so finds the first technique that the
    // device can run.
    if (!techniqueOverride && effect->effect) {
        D3DXHANDLE technique = nullptr;
        const HRESULT hr = effect->effect->FindNextValidTechnique(nullptr, &technique);
        if (FAILED(hr)) {
            FatalError(GetErrorString(hr), "Error setting technique");
            return 1;
        }
        effect->effect->SetTechnique(technique);
    }
    // Just the declaration is taken from the vertex shader here; the shader itself is not set.
    const QVVertexShader* shader = VertexShaderOf(material);
    IDirect3DVertexDeclaration9* declaration = shader ? shader->declaration : nullptr;
    for (int32_t i = 0; i < instances.Passes(); ++i) {
        DrawWithEffect(effect, segment.buffers, declaration,
                       instances.matrices ? &instances.matrices[i] : nullptr);
    }
    return 1;
}

// Prepares the shader for one buffer: constants, then shader and declaration, then the bones.
// DrawBuffer calls this after SetVertexProcessing has agreed to the use of shaders.
void QVEngine::SetSegmentVertexShader(QVVertexShader* shader, const QVVertexBuffer* buffer) {
    for (long i = 0; i < shader->GetNumConstants(); ++i) {
        shader->InitializeConstant(i);
    }
    if (shader->kind == QV_SHADER_HLSL && shader->constantTable) {
        shader->constantTable->SetDefaults(device);
    }
    device->SetVertexShader(shader->shader);
    if (shader->declaration) {
        device->SetVertexDeclaration(shader->declaration);
    }
    // Loaded last, so the bone registers win over constants set above in the same registers.
    LoadMatrixPalette(buffer);
}

// Draws one buffer, shaded or with fixed functions, once per instance. The states are set a single
// time and then just the world transform changes between the Render calls.
void QVEngine::DrawBuffer(QVVertexBuffer* vb, QVVertexShader* shader,
                          const QVDrawInstances& instances) {
    bool shaded = shader != nullptr;
    if (shaded) {
        // The answer is 0 when the card has no vertex shaders and the buffer does not ask for
        // software processing. The buffer is then drawn by the fixed-function branch below.
        shaded = SetVertexProcessing(1, vb->softwareProcessing) != 0;
    }
    if (shaded) {
        SetSegmentVertexShader(shader, vb);
    } else {
        SetVertexProcessing(0, vb->softwareProcessing || !capabilities.hardwareTransform);
        // A buffer drawn before may have left its shader on the device, so it is removed before
        // the format is set.
        device->SetVertexShader(nullptr);
        device->SetFVF(static_cast<DWORD>(vb->fvf));
    }
    SetStreamSource(0, vb->vertexBuffer, vb->vertexStride);
    BindSecondStream(vb);
    for (int32_t i = 0; i < instances.Passes(); ++i) {
        PlaceInstance(instances.matrices ? &instances.matrices[i] : nullptr);
        vb->Render();
    }
}

// Chooses between the pixel shader and the material's render method. Without a usable shader, or
// with pixel shaders switched off in the settings, the render method sets the look alone.
void QVEngine::SetSegmentPixelShader(QVMaterial* material, bool vertexShaderInUse) {
    QVPixelShader* shader = pixelShaderOverride ? pixelShaderOverride : material->pixelShader;
    if (!settings.pixelShaders || !shader || !shader->shader) {
        device->SetPixelShader(nullptr);
        RunRenderMethodSetup(material->renderMethod);
        return;
    }
    // With a shader, the material's own method still runs under an override or for the depth
    // method. In other cases the shared setup function runs, if there is one, and is told whether
    // a vertex shader is in use.
    if (pixelShaderOverride || material->renderMethod == kDepthMethod) {
        RunRenderMethodSetup(material->renderMethod);
    } else if (pixelShaderRenderMethod) {
        pixelShaderRenderMethod(vertexShaderInUse ? 1 : 0);
    }
    for (long i = 0; i < shader->GetNumConstants(); ++i) {
        if (shader->kind == QV_SHADER_HLSL) {
            shader->InitializeHLSLConstant(i);
        } else {
            shader->InitializeConstant(i);
        }
    }
    if (shader->kind == QV_SHADER_HLSL && shader->constantTable) {
        shader->constantTable->SetDefaults(device);
    }
    device->SetPixelShader(shader->shader);
}

// Looks the successor up by name at the first request and keeps the answer. The flag is set even
// when the name is not found, so a missing material is not searched for at each drawing. After a
// change of nextName the flag must be cleared for the new name to count.
QVMaterial* QVEngine::NextInChain(QVMaterial* material) {
    if (!material->nextResolved) {
        material->nextResolved = true;
        material->next =
            material->nextName.empty()
                ? nullptr
                : static_cast<QVMaterial*>(FindResource(material->nextName, QV_RESOURCE_MATERIAL));
    }
    return material->next;
}

// Returns -1 when a segment without buffers ends the drawing, else whether
// a vertex shader was met.
int32_t QVEngine::DrawChainSegment(const QV_MATERIALBUFFER& segment,
                                   const QVDrawInstances& instances) {
    int32_t result = 0;
    int32_t chain = 0;
    for (QVMaterial* m = segment.material; m && chain < kMaxChain; m = NextInChain(m), ++chain) {
        // A material with method 0 keeps the device material left by the one before it.
        if (m->renderMethod != 0) {
            renderPass = 0;
            SetD3DMaterial(m);
        }
        QVVertexShader* shader = VertexShaderOf(m);
        shader = settings.vertexShaders && ShaderInUse(shader) ? shader : nullptr;
        if (shader) {
            result = 1;
            // The low four bits less one, held at 0 or above: an id of 0x23 gives 3 and so pass 2,
            // while 0x20 gives 0 and stays at pass 0.
            renderPass = std::max((shader->declarationId & 15) - 1, 0);
        }
        if (!segment.buffers) {
            return -1;
        }
        SetSegmentPixelShader(m, shader != nullptr);
        // Read after the setup above and cleared at once, so it drops the buffers of this one
        // material. The steps after the drawing still run and the chain goes on.
        if (skipDraw) {
            skipDraw = 0;
        } else {
            for (QVVertexBuffer* vb = segment.buffers; vb; vb = vb->next) {
                DrawBuffer(vb, shader, instances);
            }
        }
        if (m->renderMethod == kFogMethod) {
            SetRenderState(D3DRS_ZWRITEENABLE, 1);
            // Fog comes back on only if it is enabled and the card can do it by table or by
            // vertex.
            if (fog.enabled && (capabilities.fogTable || capabilities.fogVertex)) {
                SetRenderState(D3DRS_FOGENABLE, 1);
            }
        }
        lastRenderMethod = m->renderMethod;
    }
    return result;
}

// Draws the segments in order, each through an effect if there is one and otherwise along its
// material chain. The answer is 1 once an effect segment was drawn or a chain met a vertex shader.
// A null buffer or a missing device draws nothing.
int32_t QVEngine::DrawSegments(const QV_SEGMENTBUFFER* buffer, const QVDrawInstances& instances) {
    int32_t result = 0;
    for (int32_t i = 0; buffer && device && i < buffer->count; ++i) {
        const QV_MATERIALBUFFER& segment = buffer->materialBuffers[i];
        if (!segment.material) {
            continue;
        }
        currentMaterial = segment.material;
        renderPass = 0;
        // An override replaces the effect of each material, and gives one to materials that have
        // none.
        QVMaterialEffect* effect = effectOverride ? effectOverride : segment.material->effect;
        if (effect) {
            result = DrawEffectSegment(segment, effect, instances);
            lastRenderMethod = segment.material->renderMethod;
            continue;
        }
        const int32_t chained = DrawChainSegment(segment, instances);
        // The rest of the buffer is dropped and an answer gathered from earlier segments is lost.
        if (chained < 0) {
            return 0;
        }
        result = result || chained;
    }
    // The method is kept in a member, so with no segment drawn it is the one left by an earlier
    // call that is tested here.
    if (lastRenderMethod == kDepthMethod) {
        SetRenderState(D3DRS_ZENABLE, 1);
        SetRenderState(D3DRS_ZWRITEENABLE, 1);
    }
    return result;
}

int32_t QVEngine::DrawSegmentBuffer(const QV_SEGMENTBUFFER* buffer) {
    return DrawSegments(buffer, QVDrawInstances{});
}

int32_t QVEngine::DrawSegmentBufferWithInstances(const QV_SEGMENTBUFFER* buffer,
                                                 const D3DXMATRIX* matrices, int32_t count) {
    // The matrices stay the caller's and are read during this call; there must be one for each
    // instance drawn.
    return DrawSegments(buffer, QVDrawInstances{matrices, count});
}

} // namespace Quorvane
