// The engine GUI's factory and registry: the GUI folder, the desktop, the
// host's mouse, the current window that new elements join, and the click
// waiting for dispatch after the frame's painting.
#pragma once

#include "engine/core/gui/QVGUICombo.h"
#include "engine/core/gui/QVGUIControls.h"
#include "engine/core/gui/QVGUIDesktop.h"
#include "engine/core/gui/QVGUIElements.h"
#include "engine/core/gui/QVGUIMouse.h"

#include <string>

namespace Quorvane {

class QVGUI {
public:
    QVGUI() = default;
    QVGUI(const QVGUI&) = delete;
    QVGUI& operator=(const QVGUI&) = delete;
    ~QVGUI() { desktop.Close(); }

    void SetPath(const std::string& folder) { path = folder; }
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }
    void Render(float elapsed);

    QVGUIWindow* WindowCreate(const std::string& windowName);
    QVGUIWindow* SetCurrentWindow(const std::string& windowName);
    int32_t WindowExists(const std::string& windowName) const;
    QVGUIBitmap* BitmapCreate(const std::string& elementName, const std::string& texture, long x,
                              long y, long width, long height, long renderMethod, long scaleX,
                              long scaleY);
    QVGUIBox* BoxCreate(const std::string& elementName, long x, long y, long width, long height,
                        long a, long b);
    QVGUILine* LineCreate(const std::string& elementName, long x, long y, long width, long height,
                          long a, long b);
    QVGUIText* TextCreate(const std::string& elementName, const std::string& text,
                          const std::string& fontName, long x, long y, float scale);
    QVGUICheckbox* CheckboxCreate(const std::string& elementName, const std::string& tickedTexture,
                                  const std::string& offTexture, long x, long y, long width,
                                  long height, long renderMethod, long scale);
    QVGUISlider* SliderCreate(const std::string& elementName, const std::string& lineTexture,
                              const std::string& buttonTexture, long x, long y, long width,
                              long height, long buttonWidth, long buttonHeight, long renderMethod,
                              long scale);
    // 1 when the current window's element of that name is selected (a ticked
    // checkbox after its painting).
    int32_t GetCheckbox(const std::string& elementName) const;
    QVGUIList* ListCreate(const std::string& elementName, const std::string& backgroundTexture,
                          const std::string& trackTexture, const std::string& thumbTexture,
                          const std::string& upTexture, const std::string& upSelectedTexture,
                          const std::string& downTexture, const std::string& downSelectedTexture,
                          long x, long y, long width, long height, long buttonWidth,
                          long buttonHeight, long backgroundMethod, long partMethod, float scale);
    QVGUICombo* ComboCreate(const std::string& elementName, const std::string& listName,
                            const std::string& backgroundTexture, const std::string& expandTexture,
                            const std::string& expandSelectedTexture, long x, long y, long width,
                            long height, long buttonWidth, long buttonHeight, long method,
                            long expandMethod, float scale);
    void TextChange(const std::string& elementName, const std::string& text);
    void LoadMenuA(const std::string&) {}

    // Adds the element to the current window; false (the element is not
    // adopted) when there is none.
    bool JoinCurrentWindow(QVGUIElement* element);
    // Calls the pending click's native callback and clears it.
    void DispatchClick();
    // Drops every reference to an element that is being deleted.
    void Forget(const QVGUIElement* element);

    std::string path;
    QVGUIDesktop desktop;
    QVGUIMouse* mouse = nullptr; // the host's
    QVGUIWindow* currentWindow = nullptr;
    // The most recently created element of each kind and of any kind.
    QVGUIBitmap* lastBitmap = nullptr;
    QVGUICheckbox* lastCheckbox = nullptr;
    QVGUIText* lastText = nullptr;
    QVGUIBox* lastBox = nullptr;
    QVGUILine* lastLine = nullptr;
    QVGUISlider* lastSlider = nullptr;
    QVGUIList* lastList = nullptr;
    QVGUICombo* lastCombo = nullptr;
    QVGUIElement* lastElement = nullptr;
    QVGUIElement* pendingClick = nullptr;
    int32_t refCount = 0;

private:
    void ForgetLatest(const QVGUIElement* element);
    template <class Element> Element* Adopt(Element* element);
};

} // namespace Quorvane
