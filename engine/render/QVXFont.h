// A system font: an installed typeface drawn through the extension library's
// font object, made by QVEngine::CreateXFont. A font whose object could not
// be made draws nothing and its operations fail.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/Font.h"

namespace Quorvane {

class QVXFont : public QVEngineResource {
public:
    QVXFont() = default;
    ~QVXFont() override;

    void DrawTextA(ID3DXSprite* sprite, const char* text, long count, RECT* rect, long format,
                   unsigned long colour);
    int GetTextMetricsA(TEXTMETRICA* metrics);
    long PreloadCharacters(unsigned int first, unsigned int last);
    long PreloadGlyphs(unsigned int first, unsigned int last);
    long PreloadText(const char* text, int count);
    void OnLostDevice() override;
    void OnResetDevice() override;

    ID3DXFont* font = nullptr;
};

} // namespace Quorvane
