// The hub's text printer: the current bitmap font, scale, letter spacing,
// overlay depth and colour. Printing a character moves the glyph page's sprite
// to the glyph and shows the page entity over the glyph's screen rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

class QVFont;
struct QV_FACE;
struct QV_GLYPH;

// The hub's ambient colour while printing lends the printer's colour to it;
// put back when this goes.
class QVSavedAmbient {
public:
    QVSavedAmbient();
    ~QVSavedAmbient();
    QVSavedAmbient(const QVSavedAmbient&) = delete;
    QVSavedAmbient& operator=(const QVSavedAmbient&) = delete;

private:
    float saved_[3];
};

// The longest text Print converts, in bytes of the system code page.
inline constexpr int32_t kPrintBytes = 1023;

class QVFontEngine {
public:
    void SetFont(QVFont* current) { font = current; }
    void SetScale(float value) { scale = value; }
    void SetSpacing(long value) { spacing = static_cast<int32_t>(value); }
    void SetDepth(float value) { depth = value; }
    void SetColor(uint8_t r, uint8_t g, uint8_t b) {
        red = r;
        green = g;
        blue = b;
    }

    // The printer's colour becomes the hub's ambient light, which the black
    // page materials show as their colour.
    void LendColor() const;
    // Unscaled glyph width plus spacing; 0 outside the font's range.
    long GetLetterWidth(uint8_t code) const;
    long GetLetterHeight(uint8_t code) const;
    // Shows the glyph from (x, y) over its scaled size at the depth and
    // returns the pen advance, int(width × scale + spacing); 0 outside the
    // range. A glyph whose page has no sprite draws nothing but advances.
    long PrintChar(long x, long y, float z, uint8_t code);
    // Prints the UTF-8 text in the system code page from (x, y) in the
    // printer's colour, which stands in the hub's ambient light meanwhile.
    void Print(long x, long y, const std::string& text);
    // The pen advances of the text's bytes, as they are, up to the first NUL.
    long GetStringWidth(const std::string& text) const;

    // UTF-8 to the system code page, up to the first NUL and at most
    // kPrintBytes bytes; what the code page cannot hold becomes '?'.
    static std::string ToSystemCodePage(const std::string& text);
    // The glyph's corners into a page sprite's two faces.
    static void SetGlyphCorners(QV_FACE* faces, const QV_GLYPH& glyph);

    QVFont* font = nullptr;
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    float scale = 1.0f;
    int32_t spacing = 0;
    float depth = 0.0f;

private:
    long Advance(uint8_t code) const;
};

} // namespace Quorvane
