// The cursor position in screen coordinates, and cursors: the system's named
// ones, ones read from Windows cursor files, the current cursor and the
// mouse capture.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

BOOL GetCursorPos(POINT* point);
// Moves the pointer to a screen position; FALSE without video.
BOOL SetCursorPos(int x, int y);

// The system cursors, named by the numbers Windows gives them.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(32513);
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(32514);
inline const char* const IDC_CROSS = reinterpret_cast<const char*>(32515);
inline const char* const IDC_UPARROW = reinterpret_cast<const char*>(32516);
inline const char* const IDC_SIZE = reinterpret_cast<const char*>(32640);
inline const char* const IDC_ICON = reinterpret_cast<const char*>(32641);
inline const char* const IDC_SIZENWSE = reinterpret_cast<const char*>(32642);
inline const char* const IDC_SIZENESW = reinterpret_cast<const char*>(32643);
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(32644);
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(32645);
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(32646);
inline const char* const IDC_NO = reinterpret_cast<const char*>(32648);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);
inline const char* const IDC_APPSTARTING = reinterpret_cast<const char*>(32650);
inline const char* const IDC_HELP = reinterpret_cast<const char*>(32651);

// A system cursor (instance null, name one of IDC_*); null for other names.
// System cursors live as long as the process.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
// A cursor from a Windows cursor file (.cur), the first image of it; null
// when the file cannot be read or holds no image this reader accepts.
HCURSOR LoadCursorFromFileA(const char* path);
// Makes the cursor current (null hides it); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// Frees a cursor from a file; system cursors stay.
BOOL DestroyCursor(HCURSOR cursor);

// The mouse capture: the window keeps getting the mouse while it holds it.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

namespace plat {

// A decoded cursor picture: rows from the top, 4 bytes per pixel (red,
// green, blue, alpha).
struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint8_t> pixels;
};

// The first image of a cursor file held in memory. Cursor files come from
// mods: every count, offset, size, dimension and bit depth is checked, and a
// file that fails any check gives nothing.
std::optional<CursorImage> DecodeCursorFile(const uint8_t* data, size_t size);

// A cursor made from a picture (as one from a file; DestroyCursor frees it);
// null when the picture's size and pixels disagree.
HCURSOR CreateCursorFromImage(CursorImage image);

// The cursor made current last (null when none or hidden).
HCURSOR CurrentCursor();
// The picture of a cursor from a file, or the IDC_* number of a system one.
const CursorImage* CursorPicture(HCURSOR cursor);
uintptr_t SystemCursorId(HCURSOR cursor);

} // namespace plat
