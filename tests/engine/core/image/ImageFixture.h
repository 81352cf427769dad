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
