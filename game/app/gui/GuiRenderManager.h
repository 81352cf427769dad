// The GUI's renderer on the engine's device (memory and OpenGL alike): it
// makes the GUI's textures and vertex buffers, raises the GUI's frame event
// with the time the platform clock says has passed, and draws the GUI's
// render items as textured, alpha-blended triangles with identity transforms.
// States, textures and streams go through the hub's caches, so the caches
// and the device agree after the GUI has drawn.
#pragma once

#include <MyGUI_IRenderTarget.h>
#include <MyGUI_RenderManager.h>
#include <MyGUI_RenderTargetInfo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GuiTexture;

class GuiRenderManager : public MyGUI::RenderManager, public MyGUI::IRenderTarget {
public:
    GuiRenderManager();
    ~GuiRenderManager() override;

    // Takes the view size from the engine's device viewport.
    void Initialise();
    void Shutdown();

    // One frame: the frame event with the seconds since the previous drawing
    // (0 for the first), then every render item.
    void DrawOneFrame();
    // Draw calls and vertices of the last drawn frame, as name and value.
    std::vector<std::pair<std::string, std::string>> Statistics() const;

    // --- MyGUI::RenderManager ---
    MyGUI::IVertexBuffer* createVertexBuffer() override;
    void destroyVertexBuffer(MyGUI::IVertexBuffer* buffer) override;
    MyGUI::ITexture* createTexture(const std::string& name) override;
    void destroyTexture(MyGUI::ITexture* texture) override;
    MyGUI::ITexture* getTexture(const std::string& name) override;
    const MyGUI::IntSize& getViewSize() const override { return viewSize_; }
    MyGUI::VertexColourType getVertexFormat() const override {
        return MyGUI::VertexColourType::ColourARGB;
    }
    bool isFormatSupported(MyGUI::PixelFormat format, MyGUI::TextureUsage usage) override;
    void setViewSize(int width, int height) override;
    void registerShader(const std::string& name, const std::string& vertexFile,
                        const std::string& fragmentFile) override;

    // --- MyGUI::IRenderTarget ---
    void begin() override;
    void end() override {}
    void doRender(MyGUI::IVertexBuffer* buffer, MyGUI::ITexture* texture, size_t count) override;
    const MyGUI::RenderTargetInfo& getInfo() const override { return info_; }

private:
    MyGUI::IntSize viewSize_;
    MyGUI::RenderTargetInfo info_;
    std::map<std::string, std::unique_ptr<GuiTexture>> textures_;
    bool update_ = false;
    bool drawnBefore_ = false;
    uint32_t lastDraw_ = 0;
    int32_t drawCalls_ = 0;
    int64_t vertices_ = 0;
};
