/*
 * Cuts text into lines and clips glyph quads to a rectangle, without touching a device or a font.
 * Line widths come from a measuring function that the caller passes in, and quads are described by
 * two opposite corners that are changed in place.
 */
#include "platform/d3dx9/FontLayout.h"

#include "platform/d3dx9/Font.h"

#include <algorithm>

namespace plat::d3dx {
namespace {

// Appends one paragraph (no line feeds) cut between words to fit `width`.
void BreakParagraph(const std::string& paragraph, int32_t width, const TextMeasure& measure,
                    std::vector<std::string>& lines) {
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
        const size_t wordStart = paragraph.find_first_not_of(' ', at);
        if (wordStart == std::string::npos) {
            line += paragraph.substr(at);
            break;
        }
        // The last word has no blank after it, so the missing position becomes the end of the
        // paragraph.
        const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
        const std::string blanks = paragraph.substr(at, wordStart - at);
        const std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
        const std::string longer = line + blanks + word;
        // With room for five characters of equal width, "aa bb cc" gives "aa bb" and "cc"; the
        // blanks at the break are dropped. A word too wide by itself stays whole, as an empty line
        // takes whatever comes.
        if (!line.empty() && measure(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = wordEnd;
    }
    // Also adds the empty line of an empty paragraph.
    lines.push_back(line);
}

// Moves a quad edge to `edge`, its texture coordinate in proportion.
void Cut(float& position, float& texture, float otherPosition, float otherTexture, float edge) {
    const float span = otherPosition - position;
    // For an edge from 0 to 10 with coordinates 0 to 0.5, cutting at 4 gives 0.5 * 4 / 10 = 0.2.
    texture += (otherTexture - texture) * (edge - position) / span;
    position = edge;
}

} // namespace

std::vector<std::string> CutLines(const char* text, size_t length, DWORD format, int32_t width,
                                  const TextMeasure& measure) {
    // Starting with one paragraph means that empty text still yields one line.
    std::vector<std::string> paragraphs(1);
    for (size_t i = 0; i < length && text[i]; ++i) {
        if (text[i] == '\n' && !(format & DT_SINGLELINE)) {
            paragraphs.emplace_back();
        } else if (text[i] != '\r') {
            paragraphs.back() += text[i];
        }
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
        return paragraphs;
    }
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        BreakParagraph(paragraph, width, measure, lines);
    }
    return lines;
}

bool ClipQuad(TextVertex& a, TextVertex& b, const RECT& clip) {
    // The same half pixel that AddGlyph takes off, so the edges compare exactly.
    const auto left = static_cast<float>(clip.left) - 0.5f;
    const auto top = static_cast<float>(clip.top) - 0.5f;
    const auto right = static_cast<float>(clip.right) - 0.5f;
    const auto bottom = static_cast<float>(clip.bottom) - 0.5f;
    // Rejecting quads wholly outside first also keeps the span that Cut divides by from being
    // zero.
    if (a.x >= right || b.x <= left || a.y >= bottom || b.y <= top) {
        return false;
    }
    if (a.x < left) {
        Cut(a.x, a.u, b.x, b.u, left);
    }
    if (b.x > right) {
        Cut(b.x, b.u, a.x, a.u, right);
    }
    if (a.y < top) {
        Cut(a.y, a.v, b.y, b.v, top);
    }
    if (b.y > bottom) {
        Cut(b.y, b.v, a.y, a.v, bottom);
    }
    return true;
}

} // namespace plat::d3dx
