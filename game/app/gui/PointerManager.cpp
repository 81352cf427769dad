/*
 * Shows the GUI's named pointers as Windows cursors. CreatePointerManager subscribes to the GUI's
 * pointer changes; each change reaches SetPointer, which looks the name up in its cache or among
 * the GUI resources and hands the cursor to ApplyCursor. The cursors themselves are loaded
 * earlier, when a ResourceW32Pointer is deserialized from its XML.
 */
#include "game/app/gui/PointerManager.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Cursor.h"

#include <MyGUI_DataManager.h>
#include <MyGUI_FactoryManager.h>
#include <MyGUI_PointerManager.h>
#include <MyGUI_ResourceManager.h>

#include <utility>

namespace input {
namespace {

const std::pair<const char*, const char*> kSystemCursors[] = {{"IDC_ARROW", IDC_ARROW},
                                                              {"IDC_IBEAM", IDC_IBEAM},
                                                              {"IDC_WAIT", IDC_WAIT},
                                                              {"IDC_CROSS", IDC_CROSS},
                                                              {"IDC_UPARROW", IDC_UPARROW},
                                                              {"IDC_SIZE", IDC_SIZE},
                                                              {"IDC_ICON", IDC_ICON},
                                                              {"IDC_SIZENWSE", IDC_SIZENWSE},
                                                              {"IDC_SIZENESW", IDC_SIZENESW},
                                                              {"IDC_SIZEWE", IDC_SIZEWE},
                                                              {"IDC_SIZENS", IDC_SIZENS},
                                                              {"IDC_SIZEALL", IDC_SIZEALL},
                                                              {"IDC_NO", IDC_NO},
                                                              {"IDC_HAND", IDC_HAND},
                                                              {"IDC_APPSTARTING", IDC_APPSTARTING},
                                                              {"IDC_HELP", IDC_HELP}};

} // namespace

HCURSOR SystemCursorByName(const std::string& name) {
    for (const auto& [text, id] : kSystemCursors) {
        if (name == text) {
            // A null instance makes LoadCursorA look among the predefined system cursors. These
            // are shared, so nobody has to destroy them.
            return LoadCursorA(nullptr, id);
        }
    }
    return nullptr;
}

void ResourceW32Pointer::deserialization(MyGUI::xml::ElementPtr node, MyGUI::Version version) {
    IPointer::deserialization(node, version);
    MyGUI::xml::ElementEnumerator child = node->getElementEnumerator();
    while (child.next()) {
        if (child->getName() != "Property") {
            continue;
        }
        const std::string key = child->findAttribute("key");
        const std::string value = child->getContent();
        if (key == "SourceFile") {
            const std::string path = MyGUI::DataManager::getInstance().getDataPath(value);
            // A file that is not found or not loadable leaves the cursor null, even if an earlier
            // property had set one.
            cursor_ = path.empty() ? nullptr : LoadCursorFromFileA(path.c_str());
            if (!cursor_) {
                Log("GUI: cursor file '%s' could not be loaded", value.c_str());
            }
        } else if (key == "SourceSystem") {
            // Unlike a failed file, an unknown system name keeps whatever cursor an earlier
            // property set.
            if (HCURSOR system = SystemCursorByName(value)) {
                cursor_ = system;
            }
        }
    }
}

PointerManager::~PointerManager() {
    // Without this the GUI would go on calling a destroyed object. The GUI's pointer manager may
    // already be gone at shutdown, and then there is nothing to unsubscribe from.
    if (subscribed_ && MyGUI::PointerManager::getInstancePtr()) {
        MyGUI::PointerManager::getInstance().eventChangeMousePointer -=
            MyGUI::newDelegate(this, &PointerManager::OnPointerChanged);
    }
}

void PointerManager::CreatePointerManager(HWND window) {
    // The window is stored before the subscription, since a pointer change ends in ApplyCursor,
    // which needs it.
    pointerWindow_ = window;
    MyGUI::PointerManager& pointers = MyGUI::PointerManager::getInstance();
    pointers.setVisible(false);
    pointers.eventChangeMousePointer += MyGUI::newDelegate(this, &PointerManager::OnPointerChanged);
    subscribed_ = true;
    const std::string& category = MyGUI::ResourceManager::getInstance().getCategoryName();
    // The GUI creates resources through their registered factory, so this must happen before a
    // resource file with ResourceW32Pointer entries is loaded.
    MyGUI::FactoryManager::getInstance().registerFactory<ResourceW32Pointer>(category);
}

void PointerManager::OnPointerChanged(const std::string& name) {
    SetPointer(name);
}

void PointerManager::SetPointer(const std::string& name) {
    const auto cached = cursors_.find(name);
    if (cached != cursors_.end()) {
        ApplyCursor(cached->second);
        return;
    }
    MyGUI::IResource* resource = MyGUI::ResourceManager::getInstance().findByName(name);
    auto* pointer = resource ? resource->castType<ResourceW32Pointer>(false) : nullptr;
    if (!pointer) {
        // An unknown name, or a resource of another type, leaves the current cursor in place. It
        // is not cached either, so the name is looked up afresh next time and works once its
        // resource is loaded.
        return;
    }
    // A null cursor is cached as well; applying it shows no cursor over the window.
    cursors_[name] = pointer->GetCursor();
    ApplyCursor(pointer->GetCursor());
}

void PointerManager::ApplyCursor(HCURSOR cursor) {
    // The class cursor is what Windows restores by default when the mouse moves over the window.
    // It does not change the picture at once, hence the SetCursor calls below.
    SetClassLongPtrA(pointerWindow_, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    // GetCapture returns null when no window of this thread has the capture, which would equal an
    // unset pointerWindow_; the second test rules that out.
    if (GetCapture() == pointerWindow_ && pointerWindow_) {
        SetCursor(cursor);
    } else if (IsMouseInClient()) {
        SetCursor(cursor);
    }
}

bool PointerManager::IsMouseInClient() const {
    POINT point{};
    RECT client{};
    if (!GetCursorPos(&point) || !GetClientRect(pointerWindow_, &client) ||
        !ScreenToClient(pointerWindow_, &point)) {
        return false;
    }
    // The right and bottom edges are exclusive: in a client area 800 wide, x runs from 0 to 799.
    return point.x >= client.left && point.y >= client.top && point.x < client.right &&
           point.y < client.bottom;
}

} // namespace input
