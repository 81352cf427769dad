// GUI pointers as window cursors: the GUI names the pointer it wants; the
// pointer manager finds the resource of that name, a ResourceW32Pointer,
// which holds a cursor made from a cursor file or a system cursor, and makes
// it the window's class cursor and, while the mouse is over the client area
// or captured, the current cursor.
#pragma once

#include "platform/win32/WinUser.h"

#include <MyGUI_IPointer.h>
#include <MyGUI_XmlDocument.h>

#include <map>
#include <string>

namespace input {

// A pointer resource to the GUI, so that its pointer manager accepts it; the
// GUI's own drawn pointer stays hidden, so the image operations do nothing.
class ResourceW32Pointer : public MyGUI::IPointer {
    MYGUI_RTTI_DERIVED(ResourceW32Pointer)

public:
    ResourceW32Pointer() = default;
    void setImage(MyGUI::ImageBox*) override {}
    void setPosition(MyGUI::ImageBox*, const MyGUI::IntPoint&) override {}
    // "Property" children: "SourceFile" (a cursor file the data manager finds)
    // or "SourceSystem" (an IDC_* name); a later one replaces an earlier one.
    void deserialization(MyGUI::xml::ElementPtr node, MyGUI::Version version) override;
    HCURSOR GetCursor() const { return cursor_; }

private:
    HCURSOR cursor_ = nullptr;
};

class PointerManager {
public:
    PointerManager() = default;
    virtual ~PointerManager();
    PointerManager(const PointerManager&) = delete;
    PointerManager& operator=(const PointerManager&) = delete;

    // Hides the GUI's drawn pointer, follows its pointer changes and
    // registers the ResourceW32Pointer resource type.
    void CreatePointerManager(HWND window);
    void OnPointerChanged(const std::string& name);
    void SetPointer(const std::string& name);
    void ApplyCursor(HCURSOR cursor);
    bool IsMouseInClient() const;

private:
    std::map<std::string, HCURSOR> cursors_;
    HWND pointerWindow_ = nullptr;
    bool subscribed_ = false;
};

// The system cursor of an IDC_* name; null for other names.
HCURSOR SystemCursorByName(const std::string& name);

} // namespace input
