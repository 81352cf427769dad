// Pictures written into a fresh folder and read back through the engine's
// readers, with a memory device in the hub for the surfaces and textures and
// the fatal errors captured.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A DDS header: size, level count, pixel-format flags, four-character code,
// bits, green and alpha masks and the second caps word.
inline Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t flags,
                       uint32_t fourCC, uint32_t bits, uint32_t greenMask, uint32_t alphaMask,
                       uint32_t caps2 = 0) {
    Bytes out = {'D', 'D', 'S', ' '};
    Put32(out, 124);
    Put32(out, 0);
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, mips);
    out.resize(76, 0);
    Put32(out, 32);
    Put32(out, flags);
    Put32(out, fourCC);
    Put32(out, bits);
    Put32(out, 0x00FF0000);
    Put32(out, greenMask);
    Put32(out, 0x000000FF);
    Put32(out, alphaMask);
    Put32(out, 0);
    Put32(out, caps2);
    out.resize(128, 0);
    return out;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        for (int32_t& on : QV.capabilities.dxt) {
            on = 1;
        }
    }

    void TearDown() override {
        hub.reset();
        for (int32_t& on : QV.capabilities.dxt) {
            on = 0;
        }
    }

    // Writes the bytes to a file of that name in the folder; returns its path.
    std::string File(const std::string& name, const Bytes& bytes) {
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
        return Path(name);
    }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    // Reads a true-colour picture through one of the readers; empty when null.
    template <class Reader>
    Bytes Rgba(Reader reader, const std::string& path, int32_t* width = nullptr,
               int32_t* height = nullptr) {
        int32_t w = 0;
        int32_t h = 0;
        uint8_t* pixels = reader(path.c_str(), &w, &h);
        Bytes out;
        if (pixels) {
            out.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
            std::free(pixels);
        }
        if (width) {
            *width = w;
        }
        if (height) {
            *height = h;
        }
        return out;
    }

    // The indices of a P8 surface, rows from the top; the surface is freed.
    static Bytes Indices(Quorvane::QVSurface* surface) {
        Bytes out;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (!surface || surface->surface->GetDesc(&desc) != D3D_OK ||
            surface->surface->LockRect(&locked, nullptr, 0) != D3D_OK) {
            return out;
        }
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), row, row + desc.Width);
        }
        surface->surface->UnlockRect();
        surface->Release();
        delete surface;
        return out;
    }

    TempDir dir;
    FatalErrors fatal;
    std::optional<HubDevice> hub;
};
