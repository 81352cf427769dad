/*
 * Draws MyGUI through the engine's Direct3D 9 device. DrawOneFrame raises the frame event, sets
 * the device states in begin and then lets MyGUI walk its layers, which call doRender back for
 * their batches. Initialise takes the view size from the viewport, and setViewSize turns it into
 * the factors MyGUI uses to place vertices. Textures belong to the map textures_, keyed by name,
 * while vertex buffers belong to MyGUI until it returns them.
 */
#include "game/app/gui/GuiRenderManager.h"

#include "engine/core/QVEngine.h"
#include "game/app/gui/GuiTexture.h"
#include "game/foundation/log/GameLog.h"
#include "platform/win32/Clock.h"

namespace {

const D3DMATRIX& Identity() {
    static const D3DMATRIX identity = [] {
        D3DMATRIX m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        return m;
    }();
    return identity;
}

} // namespace

GuiRenderManager::GuiRenderManager() = default;

GuiRenderManager::~GuiRenderManager() {
    Shutdown();
}

void GuiRenderManager::Initialise() {
    D3DVIEWPORT9 viewport{};
    if (QV.device && SUCCEEDED(QV.device->GetViewport(&viewport))) {
        setViewSize(static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
    }
    drawnBefore_ = false;
}

void GuiRenderManager::Shutdown() {
    // Frees the textures still held, so pointers from createTexture and getTexture end here.
    textures_.clear();
}

void GuiRenderManager::DrawOneFrame() {
    const uint32_t now = timeGetTime();
    // The unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x10 it gives 32, or 0.032 seconds.
    const float seconds = drawnBefore_ ? static_cast<float>(now - lastDraw_) / 1000.0f : 0.0f;
    lastDraw_ = now;
    drawnBefore_ = true;
    // The event comes before the counters are cleared, so its handlers can still read the previous
    // frame's statistics.
    onFrameEvent(seconds);
    drawCalls_ = 0;
    vertices_ = 0;
    begin();
    onRenderToTarget(this, update_);
    end();
    update_ = false;
}

std::vector<std::pair<std::string, std::string>> GuiRenderManager::Statistics() const {
    return {{"Draw calls", std::to_string(drawCalls_)}, {"Vertices", std::to_string(vertices_)}};
}

MyGUI::IVertexBuffer* GuiRenderManager::createVertexBuffer() {
    return new GuiVertexBuffer();
}

void GuiRenderManager::destroyVertexBuffer(MyGUI::IVertexBuffer* buffer) {
    delete buffer;
}

MyGUI::ITexture* GuiRenderManager::createTexture(const std::string& name) {
    std::unique_ptr<GuiTexture>& held = textures_[name];
    // Creating a texture under a name in use destroys the older one, and pointers to it become
    // invalid.
    held = std::make_unique<GuiTexture>(name);
    return held.get();
}

void GuiRenderManager::destroyTexture(MyGUI::ITexture* texture) {
    if (texture) {
        textures_.erase(texture->getName());
    }
}

MyGUI::ITexture* GuiRenderManager::getTexture(const std::string& name) {
    const auto found = textures_.find(name);
    return found == textures_.end() ? nullptr : found->second.get();
}

bool GuiRenderManager::isFormatSupported(MyGUI::PixelFormat format, MyGUI::TextureUsage) {
    return format == MyGUI::PixelFormat::R8G8B8A8;
}

void GuiRenderManager::setViewSize(int width, int height) {
    // A zero size would divide by zero below, so the last valid size stays. For 800 by 600,
    // aspectCoef is 0.75 and pixScaleX 0.00125.
    if (width <= 0 || height <= 0) {
        return;
    }
    viewSize_.set(width, height);
    // Direct3D's pixel centres: half a pixel up and left.
    info_.maximumDepth = 0.0f;
    info_.hOffset = -0.5f / static_cast<float>(width);
    info_.vOffset = -0.5f / static_cast<float>(height);
    info_.aspectCoef = static_cast<float>(height) / static_cast<float>(width);
    info_.pixScaleX = 1.0f / static_cast<float>(width);
    info_.pixScaleY = 1.0f / static_cast<float>(height);
    onResizeView(viewSize_);
    // Makes the next DrawOneFrame ask the layers to rebuild their vertices, which were computed
    // for the old size.
    update_ = true;
}

void GuiRenderManager::registerShader(const std::string& name, const std::string&,
                                      const std::string&) {
    Log("GUI: shader '%s' ignored; the GUI draws with the fixed pipeline", name.c_str());
}

// The method end does nothing, so these states stay set after the GUI and later drawing must set
// its own. Depth is off because drawing order decides what lies on top, and the transforms are
// identity because MyGUI supplies vertices already in clip space.
void GuiRenderManager::begin() {
    if (!QV.device) {
        return;
    }
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    QV.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    QV.SetRenderState(D3DRS_LIGHTING, FALSE);
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    QV.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetPixelShader(nullptr);
    QV.device->SetFVF(kGuiVertexFormat);
    QV.device->SetTransform(D3DTS_WORLD, &Identity());
    QV.device->SetTransform(D3DTS_VIEW, &Identity());
    QV.device->SetTransform(D3DTS_PROJECTION, &Identity());
}

void GuiRenderManager::doRender(MyGUI::IVertexBuffer* buffer, MyGUI::ITexture* texture,
                                size_t count) {
    // The casts rely on both objects coming from this manager's create methods.
    auto* vertices = static_cast<GuiVertexBuffer*>(buffer);
    auto* image = static_cast<GuiTexture*>(texture);
    if (!QV.device || !vertices || !vertices->Handle() || count < 3) {
        return;
    }
    QV.SetTexture(0, image ? image->Handle() : nullptr);
    QV.SetStreamSource(0, vertices->Handle(), sizeof(MyGUI::Vertex));
    // Six vertices make two triangles; the integer division drops a leftover of one or two.
    QV.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count / 3));
    ++drawCalls_;
    vertices_ += static_cast<int64_t>(count);
}
