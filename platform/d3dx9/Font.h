// Fonts of the extension library: an installed typeface found by name
// through fontconfig, rasterised with FreeType into a glyph texture and drawn
// as textured quads through the device, which is left in the state it had.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

class ID3DXSprite;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    unsigned char tmFirstChar;
    unsigned char tmLastChar;
    unsigned char tmDefaultChar;
    unsigned char tmBreakChar;
    unsigned char tmItalic;
    unsigned char tmUnderlined;
    unsigned char tmStruckOut;
    unsigned char tmPitchAndFamily;
    unsigned char tmCharSet;
};

// Text layout flags of DrawTextA.
constexpr DWORD DT_TOP = 0x0;
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_CENTER = 0x1;
constexpr DWORD DT_RIGHT = 0x2;
constexpr DWORD DT_VCENTER = 0x4;
constexpr DWORD DT_BOTTOM = 0x8;
constexpr DWORD DT_WORDBREAK = 0x10;
constexpr DWORD DT_SINGLELINE = 0x20;
constexpr DWORD DT_NOCLIP = 0x100;
constexpr DWORD DT_CALCRECT = 0x400;

constexpr UINT FW_NORMAL = 400;
constexpr UINT FW_BOLD = 700;

class ID3DXFont : public IUnknown {
public:
    // Draws the text (count -1: up to its end) in the rectangle in that
    // colour, clipped to it unless DT_NOCLIP; the height of the text, 0 when
    // nothing could be drawn (an empty rectangle draws nothing unless
    // DT_NOCLIP). With DT_CALCRECT the rectangle is fitted to the text, the
    // lines broken at its width first with DT_WORDBREAK, and nothing is drawn.
    virtual INT DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect,
                          DWORD format, D3DCOLOR colour) = 0;
    virtual BOOL GetTextMetricsA(TEXTMETRICA* metrics) = 0;
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadGlyphs(UINT first, UINT last) = 0;
    virtual HRESULT PreloadTextA(const char* text, INT count) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// D3D_OK with the font; D3DERR_INVALIDCALL without a device or out pointer,
// D3DXERR_INVALIDDATA when no typeface could be opened.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                        UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* faceName,
                        ID3DXFont** font);
