// GUI textures and vertex buffers on the engine's device. Both live in the
// managed pool, so a device reset needs nothing of them. A texture keeps its
// pixels in the GUI's own format while locked and hands them to the device
// as 32-bit BGRA when unlocked.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <MyGUI_ITexture.h>
#include <MyGUI_IVertexBuffer.h>
#include <MyGUI_RenderFormat.h>

#include <cstdint>
#include <string>
#include <vector>

class GuiTexture : public MyGUI::ITexture {
public:
    explicit GuiTexture(const std::string& name) : name_(name) {}
    ~GuiTexture() override { destroy(); }
    GuiTexture(const GuiTexture&) = delete;
    GuiTexture& operator=(const GuiTexture&) = delete;

    const std::string& getName() const override { return name_; }
    void createManual(int width, int height, MyGUI::TextureUsage usage,
                      MyGUI::PixelFormat format) override;
    // Reads the picture (PNG, TGA, BMP or JPEG) found by the data manager.
    void loadFromFile(const std::string& filename) override;
    void saveToFile(const std::string& filename) override;
    void setShader(const std::string&) override {}
    void destroy() override;
    void* lock(MyGUI::TextureUsage access) override;
    void unlock() override;
    bool isLocked() const override { return locked_; }
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    MyGUI::PixelFormat getFormat() const override { return format_; }
    MyGUI::TextureUsage getUsage() const override { return usage_; }
    size_t getNumElemBytes() const override;

    IDirect3DTexture9* Handle() const { return texture_; }

private:
    // Makes the device texture for the current size; false (logged) when it fails.
    bool MakeDeviceTexture();
    void Upload();

    std::string name_;
    int width_ = 0;
    int height_ = 0;
    MyGUI::PixelFormat format_ = MyGUI::PixelFormat::Unknow;
    MyGUI::TextureUsage usage_ = MyGUI::TextureUsage::Default;
    std::vector<uint8_t> pixels_;
    bool locked_ = false;
    IDirect3DTexture9* texture_ = nullptr;
};

// Vertices in the GUI's layout (position, ARGB colour, texture coordinates).
class GuiVertexBuffer : public MyGUI::IVertexBuffer {
public:
    GuiVertexBuffer() = default;
    ~GuiVertexBuffer() override;
    GuiVertexBuffer(const GuiVertexBuffer&) = delete;
    GuiVertexBuffer& operator=(const GuiVertexBuffer&) = delete;

    void setVertexCount(size_t count) override;
    size_t getVertexCount() const override { return count_; }
    MyGUI::Vertex* lock() override;
    void unlock() override;

    IDirect3DVertexBuffer9* Handle() const { return buffer_; }

private:
    size_t count_ = 0;
    size_t capacity_ = 0;
    IDirect3DVertexBuffer9* buffer_ = nullptr;
};

// The flexible vertex format of GuiVertexBuffer.
inline constexpr DWORD kGuiVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
