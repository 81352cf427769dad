// Fonts made by the tests: font.dat descriptions and page pictures packed
// into library archives in a fresh folder, loaded through the hub with a
// memory device for the page textures. Fonts, materials and textures are
// deleted and the printer reset after each test.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "engine/core/image/QVImageTGA.h"
#include "engine/render/QVFont.h"
#include "engine/render/QVMaterial.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/engine/core/LogLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        QV.log.Clear();
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.fontEngine = Quorvane::QVFontEngine{};
        QV.SetTextureFormat(0);
    }

    void TearDown() override {
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_FONT);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
        QV.fontEngine = Quorvane::QVFontEngine{};
        QV.SetTextureFormat(0);
        hub.reset();
        QV.log.logSwitch = 1;
    }

    static Quorvane::QV_GLYPH Glyph(int32_t page, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom) {
        const float unit = 1.0f / 256.0f;
        return {page, left * unit, top * unit, right * unit, bottom * unit};
    }

    // "sample", codes 'A'..'D': 'A' 8x16 pixels and 'B' 16x16 on page 0, 'C'
    // 4x8 and 'D' 32x8 on page 1 (widths and heights one less).
    static Quorvane::QVFontFile Sample() {
        Quorvane::QVFontFile file;
        std::strcpy(file.fontName, "sample");
        file.pageCount = 2;
        file.lowest = 'A';
        file.highest = 'D';
        file.glyphs['A'] = Glyph(0, 0, 0, 8, 16);
        file.glyphs['B'] = Glyph(0, 8, 0, 24, 16);
        file.glyphs['C'] = Glyph(1, 0, 0, 4, 8);
        file.glyphs['D'] = Glyph(1, 4, 0, 36, 8);
        return file;
    }

    // A transparent picture with one opaque white pixel at the top left.
    static Bytes Picture(int32_t width, int32_t height) {
        Bytes rgba(static_cast<size_t>(width * height * 4), 0);
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
        return Quorvane::image::EncodeTGA(rgba.data(), width, height, false);
    }

    static Entries SampleEntries() {
        return {{"font.dat", Sample().Bytes()},
                {"fontp0.tga", Picture(32, 16)},
                {"fontp1.tga", Picture(64, 8)}};
    }

    // Packs the entries into a library archive of that name; returns its path.
    std::string Archive(const std::string& name, const Entries& entries) const {
        Quorvane::QVLibraryWriter writer;
        for (const auto& [entry, data] : entries) {
            EXPECT_TRUE(writer.Add(entry, data)) << entry;
        }
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    // The resources in the hub's lists of materials and of textures.
    static int32_t Materials() { return QV.resourceLists[1].GetNumResources(); }
    static int32_t Textures() { return QV.resourceLists[0].GetNumResources(); }

    TempDir dir;
    FatalErrors fatal;
    std::optional<HubDevice> hub;
};
