// Packed sprite sheets: many frames of many sprites side by side in large
// page textures under Graphics\Packed\, each page with a property list
// (".plist") naming every frame with its rectangle, trim origin and untrimmed
// size. Rows of gfxpack.csv and unitpack.csv bind to the packed sprites by
// name; a packed sprite's pages load when the first of its rows is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct GfxFrame;
struct GfxSprite;

struct PackedRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct PackedPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// One sprite name of the lists; frame i is the frame whose key ends in i + 1.
struct PackedSprite {
    PackedSprite() = default;
    // Lets go of the loaded pages.
    ~PackedSprite();
    PackedSprite(const PackedSprite&) = delete;
    PackedSprite& operator=(const PackedSprite&) = delete;

    int32_t FrameCount() const { return static_cast<int32_t>(rects.size()); }
    // The loaded page holding frame i, or null.
    GfxFrame* PageOf(int32_t i) const;
    // Grows the four per-frame lists to n frames.
    void Grow(int32_t n);

    std::vector<PackedRect> rects;
    std::vector<PackedPoint> trims;
    std::vector<PackedPoint> sizes;
    // Per frame: index into pageFrames (-1 while unknown).
    std::vector<int16_t> pages;
    std::vector<GfxFrame*> pageFrames;
    // Page texture names not loaded yet, in page order.
    std::vector<std::string> pendingPages;
};

// Upper-cased sprite name -> packed sprite.
extern std::unordered_map<std::string, std::unique_ptr<PackedSprite>> PackedSpriteTable;

// Reads every Graphics\Packed\*.plist of every content source.
void LoadPackedSheets();
// Reads one list whose page texture is `pageName` from its bytes.
void ReadPackedList(const std::string& pageName, const void* data, size_t size);
// Binds a gfxpack.csv or unitpack.csv row to its packed sprite.
void BindPackedSprite(GfxSprite* sprite);
// Loads the pending pages of the sprite's packed sprite; the frame the
// sprite is drawn through, or null (the packed sprite left as it was).
GfxFrame* LoadPackedPages(GfxSprite* sprite);
