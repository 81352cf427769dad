/*
 * Wraps marked-up text into display lines no wider than a box where its words allow it.
 * BreakFormattedText hands a copy of the text to a LineBreaker, which first places the inline
 * sprites and then eats the rest from the front. Plain characters gather in a pending word, a
 * blank or a font tag commits that word to the current line, and a line tag or lack of room closes
 * the line. Variable values go back in front of the unread text, so their own font, line and
 * variable tags are handled in turn. The caller's style is changed as font tags pass, and
 * measuring uses it.
 */
#include "game/screens/text/FormattedLines.h"

#include "game/app/shared/MpMirroredVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/GfxSprite.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/text/ScreenText.h"

#include <algorithm>
#include <cstdlib>

namespace {

const std::string kFontTag = "<FONT=";
const std::string kSpriteTag = "<SPRITE=";
const std::string kLineTag = "<LINE=";
constexpr const char* kSpriteFolder = "Graphics\\Misc\\";

// Takes the text up to `separator` (or all of it) off the front.
std::string TakeUntil(std::string& text, char separator) {
    const size_t at = text.find(separator);
    std::string taken = text.substr(0, at);
    // Without the separator nothing is left, so later fields come back empty.
    text = at == std::string::npos ? std::string() : text.substr(at + 1);
    return taken;
}

// The frame width of an inline sprite; 0 when the sprite or frame is missing.
int32_t SpriteWidth(std::string& text) {
    GfxSprite* sprite = nullptr;
    int32_t frame = 0;
    return TakeInlineSprite(text, sprite, frame) ? sprite->frameWidth : 0;
}

class LineBreaker {
public:
    LineBreaker(TextStyle& style, int32_t width, VariableStore& store,
                std::vector<std::string>& lines)
        : style_(style), width_(width), store_(store), lines_(lines) {}

    void Break(std::string text, ReferenceBudget& budget) {
        // Sprites go first, so offset_ already holds their widths when the first word is measured.
        PlaceSprites(text);
        while (!text.empty())
            TakeFront(text, budget);
        // Text that ends in a line tag leaves both empty here, so no extra blank line follows.
        if (!chunk_.empty() || !line_.empty()) {
            FitChunk();
            Finish();
        }
    }

private:
    int32_t Measure(const std::string& text) const {
        if (!style_.font)
            return 0;
        POINT at{0, 0};
        int32_t width = 0;
        PrintText(style_, text, at, 0.0f, &width, nullptr, false);
        return width;
    }
    // Leaves chunk_ alone: FitChunk closes a line while the word that did not fit waits for the
    // next one.
    void Finish() {
        lines_.push_back(line_);
        line_.clear();
        run_.clear();
        offset_ = 0;
    }
    // A chunk that does not fit moves to a new line unless the line holds
    // nothing it could leave behind: a word wider than the box stays whole.
    void FitChunk() {
        const bool occupied = !run_.empty() || offset_ > 0;
        // With a width of 100, a run and word measuring 110 together wrap, while exactly 100 still
        // fits.
        if (occupied && offset_ + Measure(run_ + chunk_) > width_)
            Finish();
        line_ += chunk_;
        run_ += chunk_;
        chunk_.clear();
    }
    void PlaceSprites(std::string& text) {
        for (size_t at = text.find(kSpriteTag); at != std::string::npos;
             at = text.find(kSpriteTag)) {
            const size_t close = text.find('>');
            chunk_ = text.substr(0, close == std::string::npos ? close : close + 1);
            text = text.substr(at + kSpriteTag.size());
            const int32_t frameWidth = SpriteWidth(text);
            if (frameWidth > 0) {
                // A sprite wider than the box stays on an untouched line, as closing that line
                // would only add an empty one.
                if (offset_ + frameWidth > width_ && (offset_ > 0 || !run_.empty()))
                    Finish();
                line_ += chunk_;
                offset_ += frameWidth;
            }
            chunk_.clear();
        }
    }
    void TakeFront(std::string& text, ReferenceBudget& budget) {
        if (text.starts_with(kFontTag)) {
            // The pending word must be fitted before ApplyFontTag changes the style that Measure
            // uses.
            if (!chunk_.empty())
                FitChunk();
            // With no ">" find gives npos, and adding 1 wraps to 0, so the tag is empty and the
            // whole rest is kept as the tag.
            const std::string tag = text.substr(0, text.find('>') + 1);
            line_ += tag.empty() ? text : tag;
            ApplyFontTag(TakeMarkupReference(text, 0, kFontTag.size()), style_);
        } else if (text.starts_with(kLineTag)) {
            TakeMarkupReference(text, 0, kLineTag.size());
            line_ += chunk_;
            chunk_.clear();
            Finish();
        } else if (text.starts_with(kVarTag) && budget.Spend(text.size())) {
            const std::string name = TakeMarkupReference(text, 0, kVarTag.size());
            MpNoteMirroredVariable(name);
            text = store_.GetTextOrComputed(name) + text;
        } else if (text.starts_with(kNvarTag) && budget.Spend(text.size())) {
            const std::string name = TakeMarkupReference(text, 0, kNvarTag.size());
            text = store_.ResolveText(name) + text;
        } else {
            chunk_ += text.front();
            text.erase(0, 1);
            if (chunk_.back() == ' ')
                FitChunk();
        }
    }

    TextStyle& style_;
    const int32_t width_;
    VariableStore& store_;
    std::vector<std::string>& lines_;
    // The line as it will be stored, tags included.
    std::string line_;
    // The same line's words without tags, kept apart so that markup is not measured.
    std::string run_;
    std::string chunk_;
    int32_t offset_ = 0;
};

} // namespace

bool TakeInlineSprite(std::string& text, GfxSprite*& sprite, int32_t& frame) {
    const std::string name = TakeUntil(text, ',');
    const int32_t first = std::atoi(TakeUntil(text, ',').c_str());
    const int32_t second = std::atoi(TakeUntil(text, '>').c_str());
    sprite = FindSprite(kSpriteFolder, name, false);
    if (!sprite)
        return false;
    // With 8 directions, first 3 and second 2 give frame 26. The sum is 64-bit so that large
    // numbers in the tag cannot overflow before the range check.
    const int64_t n = int64_t{first} * sprite->directions + second;
    frame = static_cast<int32_t>(n);
    return n >= 0 && n < static_cast<int64_t>(sprite->frames.size());
}

void BreakFormattedText(const std::string& text, TextStyle& style, int32_t width,
                        VariableStore& store, std::vector<std::string>& lines) {
    // Break would append nothing for empty text, yet the caller gets one blank line.
    if (text.empty()) {
        lines.emplace_back();
        return;
    }
    ReferenceBudget budget(text);
    LineBreaker(style, width, store, lines).Break(text, budget);
}

void ApplyFontTag(const std::string& body, TextStyle& style) {
    std::string rest = body;
    style.SetFont(TakeUntil(rest, ','));
    const std::string alignment = TakeUntil(rest, ',');
    style.alignment = alignment.empty() ? 'L' : alignment.front();
    // Missing or non-numeric channels become 0 and others are clamped: "300,-5" gives red 255,
    // green 0 and blue 0.
    for (uint8_t* channel : {&style.red, &style.green, &style.blue})
        *channel =
            static_cast<uint8_t>(std::clamp(std::atoi(TakeUntil(rest, ',').c_str()), 0, 255));
}
