// GUI pointers as window cursors: cursor files and system cursors by name,
// resolved once per name, current only over the client area or while the
// window holds the capture.
#include "game/app/gui/PointerManager.h"
#include "platform/win32/Cursor.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_ResourceManager.h>

namespace {

// The test window needs no behaviour of its own, but a window class must name a procedure.
LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives the pointer code a real window to work on. The window class has no cursor, so whatever
// cursor the class holds later was put there by SetPointer.
class PointerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The static runs the registration once per process. Registering the same class name again
        // would fail, and SetUp runs before each test.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = Procedure;
            windowClass.lpszClassName = "PointerTestClass";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        // The window is created without WS_VISIBLE, and as a popup without a border its client
        // area is the whole 64 by 64.
        window = CreateWindowExA(0, "PointerTestClass", "", WS_POPUP, 300, 300, 64, 64, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        App.mainWnd = window;
        // Starting with no current cursor lets a test see whether SetPointer changed it.
        SetCursor(nullptr);
        StartGui();
    }
    void TearDown() override {
        // The GUI goes first, while the window it sets cursors on still exists. The capture is
        // released next, so it cannot pass to a later test.
        App.layoutRegistry.reset();
        ReleaseCapture();
        DestroyWindow(window);
        GuiTest::TearDown();
    }
    static HCURSOR ClassCursor(HWND window) {
        return reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
    }
    HWND window = nullptr;
};

} // namespace

TEST_F(PointerTest, CursorFilesAndSystemCursorsByName) {
    Manager().SetPointer("arrow");
    const plat::CursorImage* arrow = plat::CursorPicture(ClassCursor(window));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->width, 16);
    EXPECT_EQ(arrow->height, 16);
    Manager().SetPointer("beam");
    EXPECT_EQ(plat::SystemCursorId(ClassCursor(window)), 32513u);
    // The beam set just before must survive, so the same id is expected again.
    Manager().SetPointer("not a pointer");
    EXPECT_EQ(plat::SystemCursorId(ClassCursor(window)), 32513u) << "unknown names change nothing";
}

TEST_F(PointerTest, ANameIsResolvedOnce) {
    Manager().SetPointer("hand");
    // With the resource gone, a second lookup by name would find nothing. Switching to beam in
    // between matters as well: without it the class would still hold the hand from the first call.
    MyGUI::ResourceManager::getInstance().removeByName("hand");
    Manager().SetPointer("beam");
    Manager().SetPointer("hand");
    EXPECT_EQ(plat::SystemCursorId(ClassCursor(window)), 32649u) << "from the cache";
}

TEST_F(PointerTest, OutsideTheClientAreaOnlyTheClassCursorChanges) {
    // The rest of the test relies on the mouse being outside the window, so this stops it early
    // otherwise.
    ASSERT_FALSE(Manager().IsMouseInClient());
    Manager().SetPointer("beam");
    EXPECT_EQ(plat::CurrentCursor(), nullptr);
    // Nothing but the capture changes here, the mouse stays where it was, so the new current
    // cursor is due to the capture alone.
    SetCapture(window);
    Manager().SetPointer("hand");
    EXPECT_EQ(plat::SystemCursorId(plat::CurrentCursor()), 32649u)
        << "the capture counts as inside";
}

TEST_F(PointerTest, AMissingOrBadCursorFileGivesNoCursor) {
    WriteGameFile("Base/Layout/bad.cur", "not a cursor");
    // The pointer named bad has a file whose content is no cursor. The one named gone has no file
    // at all but also names a system cursor, which must not be used in its place.
    WriteGameFile("Base/Layout/BadPointers.xml",
                  "<?xml version=\"1.0\"?><MyGUI type=\"Resource\" version=\"1.1\">"
                  "<Resource type=\"ResourceW32Pointer\" name=\"bad\">"
                  "<Property key=\"SourceFile\">bad.cur</Property></Resource>"
                  "<Resource type=\"ResourceW32Pointer\" name=\"gone\">"
                  "<Property key=\"SourceSystem\">IDC_HAND</Property>"
                  "<Property key=\"SourceFile\">gone.cur</Property></Resource></MyGUI>");
    MyGUI::ResourceManager::getInstance().load("BadPointers.xml");
    for (const char* name : {"bad", "gone"}) {
        // The pointers are asked directly, because SetPointer would not show whether a null came
        // from the file or from the name lookup.
        auto* pointer = MyGUI::ResourceManager::getInstance()
                            .getByName(name)
                            ->castType<input::ResourceW32Pointer>();
        EXPECT_EQ(pointer->GetCursor(), nullptr) << name;
    }
}
