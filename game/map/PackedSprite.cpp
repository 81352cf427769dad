/*
 * Property lists become per-frame tables, and the page textures behind them load only on demand.
 * LoadPackedSheets feeds each list to ReadPackedList, which fills PackedSpriteTable with
 * rectangles, sizes and the names of pages still to load. BindPackedSprite then ties a sprite row
 * to its entry by name, and LoadPackedPages turns the pending names into frames. A frame's page
 * number is its place in pendingPages and later indexes pageFrames, so both lists must keep the
 * same order. Lists therefore have to be read before binding, and before the pages of their
 * sprites load.
 */
#include "game/map/PackedSprite.h"

#include "engine/core/QVEngine.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/GfxSprite.h"
#include "game/map/SpriteTables.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>

// Owns the packed sprites. Bound sprites keep a plain pointer to an entry, so an entry must
// outlive the sprites bound to it.
std::unordered_map<std::string, std::unique_ptr<PackedSprite>> PackedSpriteTable;

namespace {

constexpr const char* kPackedFolder = "Graphics\\Packed\\";
// A frame key ends in a four-digit number and a four-character extension.
constexpr size_t kKeyTail = 8;
constexpr int32_t kMaxFrameNumber = 9999;

// Reads numbers off a property-list string by its fixed form, never past its
// end; a string short of its form reads as nothing.
class FormReader {
public:
    // Keeps a reference to the text, so the string must outlive the reader.
    explicit FormReader(const std::string& text) : text_(text) {}

    // May land exactly on the end and still succeed; the next Number then fails, so nothing is
    // read there.
    bool Skip(size_t n) {
        pos_ += n;
        return pos_ <= text_.size();
    }
    bool SkipPast(char c) {
        const size_t at = text_.find(c, pos_);
        if (at == std::string::npos) {
            return false;
        }
        pos_ = at + 1;
        return true;
    }
    // Leaves the position at the number's start; callers move on with SkipPast to the delimiter.
    // Text without digits reads as 0 and still counts as read.
    bool Number(int32_t& out) {
        if (pos_ >= text_.size()) {
            return false;
        }
        out = static_cast<int32_t>(std::strtol(text_.c_str() + pos_, nullptr, 10));
        return true;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

// "{{x,y},{w,h}}" as (x, y, w, h).
std::optional<PackedRect> ReadRectForm(const std::string& text) {
    // For "{{2,4},{30,40}}" Skip(2) passes "{{", 2 and 4 are read around the comma, SkipPast('}')
    // and Skip(2) pass "},{", then 30 and 40 follow. In this result right and bottom hold the
    // width and height, not edges.
    FormReader r(text);
    PackedRect out;
    if (r.Skip(2) && r.Number(out.left) && r.SkipPast(',') && r.Number(out.top) &&
        r.SkipPast('}') && r.Skip(2) && r.Number(out.right) && r.SkipPast(',') &&
        r.Number(out.bottom)) {
        return out;
    }
    return std::nullopt;
}

// "{w,h}".
std::optional<PackedPoint> ReadSizeForm(const std::string& text) {
    FormReader r(text);
    PackedPoint out;
    if (r.Skip(1) && r.Number(out.x) && r.SkipPast(',') && r.Number(out.y)) {
        return out;
    }
    return std::nullopt;
}

// The properties of frame i from its dict: the 1st, 3rd and 4th strings.
void ReadFrameDict(PackedSprite& packed, int32_t i, const pugi::xml_node& dict) {
    // Only string children are gathered, so values of other types between them do not shift the
    // positions used below. A string that is absent or out of form leaves its field as it was.
    std::vector<std::string> strings;
    for (const pugi::xml_node& child : dict.children("string")) {
        strings.emplace_back(child.child_value());
    }
    const auto at = static_cast<size_t>(i);
    if (strings.size() > 0) {
        if (const std::optional<PackedRect> r = ReadRectForm(strings[0])) {
            // Turns the size into edges: (2, 4, 30, 40) is stored as left 2, top 4, right 32,
            // bottom 44.
            packed.rects[at] = {r->left, r->top, r->left + r->right, r->top + r->bottom};
        }
    }
    if (strings.size() > 2) {
        if (const std::optional<PackedRect> r = ReadRectForm(strings[2])) {
            // The third string has the full rectangle form, but only its origin is kept.
            packed.trims[at] = {r->left, r->top};
        }
    }
    if (strings.size() > 3) {
        if (const std::optional<PackedPoint> s = ReadSizeForm(strings[3])) {
            packed.sizes[at] = *s;
        }
    }
}

struct CurrentFrame {
    PackedSprite* packed = nullptr;
    int32_t index = -1;
};

// Notes frame `name` on the page; the frame it makes current (none for a
// name out of form).
CurrentFrame NoteFrameKey(const std::string& pageName, const std::string& name) {
    if (name.size() < kKeyTail) {
        return {};
    }
    // The tail starts at the digits and atoi stops at the extension's dot. "Tank0012.png" gives k
    // = 12, sprite name "TANK" and frame index 11. A tail without a number gives 0 and is refused
    // below.
    const int32_t k = std::atoi(name.c_str() + name.size() - kKeyTail);
    if (k < 1 || k > kMaxFrameNumber) {
        return {};
    }
    std::string spriteName = name.substr(0, name.size() - kKeyTail);
    StrToUpper(spriteName);
    // The first key of a name creates its entry; later keys, also from other lists, add to the
    // same one.
    std::unique_ptr<PackedSprite>& slot = PackedSpriteTable[spriteName];
    if (!slot) {
        slot = std::make_unique<PackedSprite>();
    }
    PackedSprite& packed = *slot;
    // Keys may come in any order, so the lists grow only when k lies beyond them; growing to a
    // smaller k would cut off frames already read.
    if (packed.FrameCount() < k) {
        packed.Grow(k);
    }
    std::vector<std::string>& pending = packed.pendingPages;
    const auto found = std::find(pending.begin(), pending.end(), pageName);
    if (found == pending.end()) {
        pending.push_back(pageName);
    }
    // Searched again because push_back may have invalidated the earlier iterator. The position is
    // the page number that PageOf later looks up in pageFrames.
    const auto page = std::find(pending.begin(), pending.end(), pageName) - pending.begin();
    packed.pages[static_cast<size_t>(k - 1)] = static_cast<int16_t>(page);
    return {&packed, k - 1};
}

// Takes a loaded page for the sprite: from the cache, or loaded and cached.
GfxFrame* TakePage(GfxSprite* sprite, const std::string& path, std::vector<GfxFrame*>& taken) {
    // Highest frame index this sprite uses; a page shared by several sprites keeps the largest of
    // them.
    const int32_t last = sprite->directions * sprite->variants - 1;
    GfxFrame* frame = nullptr;
    if (const auto cached = TextureCache.find(path); cached != TextureCache.end()) {
        frame = cached->second;
        frame->lastIndex = std::max(frame->lastIndex, last);
        // The frame came from the cache and is shared, so the sprite must not count as its owner.
        sprite->flags &= ~kSpriteOwnsFrames;
        HoldFrame(taken, frame);
    } else {
        QV.SetTextureFormat(1);
        Quorvane::QVTexture* texture = QV.LoadTexture(path);
        if (!texture) {
            Log("Error loading texture %s", path.c_str());
            // Nothing has been cached or added to the taken list yet, so the caller has only the
            // earlier pages to release.
            return nullptr;
        }
        frame = new GfxFrame;
        // The quad takes the size of the sprite that first loads the page, so BindPackedSprite
        // must have set the frame size before.
        frame->quadWidth = sprite->frameWidth;
        frame->quadHeight = sprite->frameHeight;
        frame->path = path;
        frame->packedPage = 1;
        frame->lastIndex = last;
        TextureCache[path] = frame;
        taken.push_back(frame);
        MakeFrameResources(texture, frame, "ddstexture");
    }
    sprite->textureWidth = static_cast<int16_t>(frame->texture->width);
    sprite->textureHeight = static_cast<int16_t>(frame->texture->height);
    return frame;
}

} // namespace

PackedSprite::~PackedSprite() {
    // Frames are released rather than deleted, since other holders can share them through
    // TextureCache.
    for (GfxFrame* frame : pageFrames) {
        ReleaseFrame(frame, false);
    }
}

// Both indices are checked: i against the frames read from the lists, and the page number against
// the loaded pages. Until LoadPackedPages has succeeded pageFrames is empty and the answer is
// null.
GfxFrame* PackedSprite::PageOf(int32_t i) const {
    if (i < 0 || i >= static_cast<int32_t>(pages.size())) {
        return nullptr;
    }
    const int16_t page = pages[static_cast<size_t>(i)];
    if (page < 0 || page >= static_cast<int32_t>(pageFrames.size())) {
        return nullptr;
    }
    return pageFrames[static_cast<size_t>(page)];
}

// The four lists are resized together because FrameCount measures only rects and stands for them
// all.
void PackedSprite::Grow(int32_t n) {
    const auto size = static_cast<size_t>(n);
    rects.resize(size);
    trims.resize(size);
    sizes.resize(size);
    pages.resize(size, 0);
}

// Bytes that do not parse leave the table unchanged.
void ReadPackedList(const std::string& pageName, const void* data, size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) {
        return;
    }
    // The first dict inside the root's dict holds the frames, as alternating key and dict
    // elements.
    const pugi::xml_node frames = document.document_element().child("dict").child("dict");
    CurrentFrame current;
    for (const pugi::xml_node& child : frames.children()) {
        const std::string name = child.name();
        if (name == "key") {
            // A key refused by NoteFrameKey clears the current frame, so the dict that follows it
            // is passed over instead of overwriting the previous frame.
            current = NoteFrameKey(pageName, child.child_value());
        } else if (name == "dict" && current.packed) {
            ReadFrameDict(*current.packed, current.index, child);
        }
    }
}

void LoadPackedSheets() {
    FileSearch search;
    MakeFileSearch(nullptr, "*.plist", search, kPackedFolder, 0);
    CWMemFile file;
    std::string path;
    while (search.NextFile(file, false, &path)) {
        const size_t slash = path.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.size() <= 5) {
            continue;
        }
        // Cuts "plist" but keeps the dot: "tanks.plist" becomes "TANKS.DDS". The length test above
        // refuses names that would leave nothing before the cut.
        std::string pageName = name.substr(0, name.size() - 5) + "dds";
        StrToUpper(pageName);
        const uint8_t* bytes = file.Data() + (file.HasHiddenMark() ? 3 : 0);
        ReadPackedList(pageName, bytes, file.Size());
    }
}

void BindPackedSprite(GfxSprite* sprite) {
    const int32_t count = sprite->directions * sprite->variants;
    // Changes the row's own file name, because the table's keys are upper case.
    StrToUpper(sprite->file);
    const auto found = PackedSpriteTable.find(sprite->file);
    if (found == PackedSpriteTable.end()) {
        Log("ERROR: unknown packed sprite %s", sprite->file.c_str());
        return;
    }
    PackedSprite* packed = found->second.get();
    const int32_t first = sprite->baseFrame;
    if (first < 0) {
        Log("ERROR: not enough frames for packed sprite %s - %s", sprite->file.c_str(),
            sprite->key.c_str());
        return;
    }
    // Set before the frame count is checked, so a row asking for too many frames stays bound and
    // is only logged.
    sprite->packedSprite = packed;
    // A first frame past the end falls back to frame 0, which exists because an entry is made
    // together with at least one frame.
    const auto at = static_cast<size_t>(first < packed->FrameCount() ? first : 0);
    sprite->frameWidth = static_cast<int16_t>(packed->sizes[at].x);
    sprite->frameHeight = static_cast<int16_t>(packed->sizes[at].y);
    sprite->originX = static_cast<int16_t>(packed->rects[at].left);
    sprite->originY = static_cast<int16_t>(packed->rects[at].top);
    // A row starting at frame 8 with 8 directions and 2 variants needs 24 frames.
    if (packed->FrameCount() < first + count) {
        Log("ERROR: not enough frames for packed sprite %s - %s", sprite->file.c_str(),
            sprite->key.c_str());
        return;
    }
    for (int32_t i = first; i < first + count; ++i) {
        if (packed->pages[static_cast<size_t>(i)] < 0) {
            Log("ERROR: frame not found for packed sprite %s - %s - %u", sprite->file.c_str(),
                sprite->key.c_str(), static_cast<unsigned>(i));
        }
    }
}

// The sprite must already be bound; its packedSprite is used without a test. With no names pending
// the pages were loaded earlier, and the first one is returned.
GfxFrame* LoadPackedPages(GfxSprite* sprite) {
    PackedSprite& packed = *sprite->packedSprite;
    if (packed.pendingPages.empty()) {
        return packed.pageFrames.empty() ? nullptr : packed.pageFrames.front();
    }
    // Gathers the pages of this call apart from pageFrames, so that a failure can release them and
    // leave the packed sprite untouched.
    std::vector<GfxFrame*> taken;
    for (const std::string& name : packed.pendingPages) {
        std::string path = FindContentFile(kPackedFolder, name);
        GfxFrame* page = nullptr;
        if (path.empty()) {
            Log("Packed Texture file not found NAME:%s at PATH:%s", sprite->key.c_str(), "");
        } else {
            page = TakePage(sprite, StrToUpper(path), taken);
        }
        if (!page) {
            for (GfxFrame* frame : taken) {
                ReleaseFrame(frame, false);
            }
            // The pending names are still there, so a later call tries again.
            return nullptr;
        }
    }
    // Pages are appended in pending order, then the names are cleared so that no page is taken
    // twice.
    packed.pageFrames.insert(packed.pageFrames.end(), taken.begin(), taken.end());
    packed.pendingPages.clear();
    return packed.pageFrames.back();
}
