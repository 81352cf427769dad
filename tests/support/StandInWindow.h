// A stand-in window of 1024x768 for the hub when no real window exists: the
// window calls are answered here and the hub is pointed at a made-up handle.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"

inline void UseStandInWindow() {
    Quorvane::QVWindowLink& link = Quorvane::WindowLink();
    link.getClientRect = [](HWND, RECT* rect) {
        *rect = RECT{0, 0, 1024, 768};
        return true;
    };
    link.desktopBitsPerPixel = [] { return int32_t{32}; };
    link.showAndFocus = [](HWND) {};
    link.defaultProcedure = [](HWND, UINT, uintptr_t, intptr_t) -> intptr_t { return 0; };
    QV.log.logSwitch = 0;
    QV.config.windowed = 1;
    QV.SetWindow(reinterpret_cast<HWND>(uintptr_t{0x5EED}));
}
