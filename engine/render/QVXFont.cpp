/*
 * Forwards text drawing, metrics, glyph preloading and device-loss notices to a D3DX font object.
 * CreateXFont registers the resource first and only then asks D3DX to fill its font pointer, so a
 * resource may live on without a font object. That is why each method tests the pointer before
 * using it. The destructor drops the reference that D3DX handed over.
 */
#include "engine/render/QVXFont.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

QVXFont::~QVXFont() {
    if (font) {
        font->Release();
    }
}

void QVXFont::DrawTextA(ID3DXSprite* sprite, const char* text, long count, RECT* rect, long format,
                        unsigned long colour) {
    if (font) {
        font->DrawTextA(sprite, text, static_cast<INT>(count), rect, static_cast<DWORD>(format),
                        static_cast<D3DCOLOR>(colour));
    }
}

int QVXFont::GetTextMetricsA(TEXTMETRICA* metrics) {
    // FALSE means failure here, whereas the preload calls return an HRESULT, in which 0 means
    // success.
    return font ? font->GetTextMetricsA(metrics) : FALSE;
}

long QVXFont::PreloadCharacters(unsigned int first, unsigned int last) {
    return font ? font->PreloadCharacters(first, last) : D3DERR_INVALIDCALL;
}

long QVXFont::PreloadGlyphs(unsigned int first, unsigned int last) {
    return font ? font->PreloadGlyphs(first, last) : D3DERR_INVALIDCALL;
}

long QVXFont::PreloadText(const char* text, int count) {
    return font ? font->PreloadTextA(text, count) : D3DERR_INVALIDCALL;
}

void QVXFont::OnLostDevice() {
    if (font) {
        font->OnLostDevice();
    }
}

void QVXFont::OnResetDevice() {
    if (font) {
        font->OnResetDevice();
    }
}

QVXFont* QVEngine::CreateXFont(long height, long width, unsigned long weight,
                               unsigned long mipLevels, int italic, unsigned long charSet,
                               long outputPrecision, long quality, long pitchAndFamily,
                               const char* faceName) {
    auto* made = static_cast<QVXFont*>(CreateResource(faceName ? faceName : "", QV_RESOURCE_XFONT));
    if (!made) {
        return nullptr;
    }
    const HRESULT result = D3DXCreateFontA(
        device, static_cast<INT>(height), static_cast<UINT>(width), static_cast<UINT>(weight),
        static_cast<UINT>(mipLevels), italic, static_cast<DWORD>(charSet),
        static_cast<DWORD>(outputPrecision), static_cast<DWORD>(quality),
        static_cast<DWORD>(pitchAndFamily), faceName, &made->font);
    if (FAILED(result)) {
        LogMessage(QV_LOG_ERROR, "CreateXFont: no font '%s' (%s)", faceName ? faceName : "",
                   GetErrorString(result));
    }
    // A failed creation is logged but the resource is still returned; null comes back only when
    // CreateResource gave nothing. Test the font member to learn whether the typeface was made.
    return made;
}

} // namespace Quorvane
