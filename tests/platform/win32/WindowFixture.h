// A 320x200 pop-up window of a class whose procedure records every message,
// on SDL's offscreen driver; scripted SDL events reach it through the pump.
#pragma once

#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WinUser.h"
#include "tests/support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <vector>

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kClass = "RecordingClass";

    static std::vector<Recorded>& Messages() {
        static std::vector<Recorded> messages;
        return messages;
    }
    // What the procedure answers to WM_CREATE.
    static LRESULT& CreateAnswer() {
        static LRESULT answer = 0;
        return answer;
    }

    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Messages().push_back({window, message, wParam, lParam});
        if (message == WM_CREATE) {
            return CreateAnswer();
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static void RegisterOnce() {
        static const ATOM atom = [] {
            WNDCLASSA c{};
            c.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            c.lpfnWndProc = Procedure;
            c.lpszClassName = kClass;
            return RegisterClassA(&c);
        }();
        ASSERT_NE(atom, 0);
    }

    void SetUp() override {
        RegisterOnce();
        CreateAnswer() = 0;
        window = CreateWindowExA(0, kClass, "Test", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        Drain();
    }

    void TearDown() override {
        DestroyWindow(window);
        Drain();
    }

    // Dispatches every queued message (and drops a posted quit); the
    // recording starts afresh.
    std::vector<Recorded> Pump() {
        Messages().clear();
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return Messages();
    }
    void Drain() {
        Pump();
        Messages().clear();
    }

    // The recorded messages of one kind.
    static std::vector<Recorded> Only(const std::vector<Recorded>& all, UINT message) {
        std::vector<Recorded> out;
        for (const Recorded& r : all) {
            if (r.message == message) {
                out.push_back(r);
            }
        }
        return out;
    }

    HWND window = nullptr;
};
