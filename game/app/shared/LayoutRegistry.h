// The open layout windows and tool bars over the GUI platform: how a window
// opens (stacked or as a tool bar), which one is on top and modal, when the
// battle pauses for one, the UI mode, and drawing the GUI once per engine
// frame with the device state saved around it.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <MyGUI_Widget.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQKVBaseMgr;
struct GameApp;
struct SLayout;

// The Direct3D state saved around the GUI's drawing: alpha blending, the
// colour and alpha operations and arguments of stage 0, the filters and
// address modes of sampler 0, blending, depth, lighting, culling and alpha
// test (in that order, the order they are set back in), the vertex format
// and the three transforms.
inline constexpr int kSavedStates = 21;
struct SavedDeviceState {
    DWORD states[kSavedStates] = {};
    DWORD fvf = 0;
    D3DMATRIX world{}, view{}, projection{};
};

struct LayoutRegistry {
    LayoutRegistry();
    ~LayoutRegistry();
    LayoutRegistry(const LayoutRegistry&) = delete;
    LayoutRegistry& operator=(const LayoutRegistry&) = delete;

    // Creates the GUI platform on the engine's device and window, loads
    // "VUXKTResources.xml" and applies the language.
    void StartGui();
    void ShutdownGui();

    void PushLayout(const std::string& name);
    void SwitchLayout(const std::string& name);
    void OpenToolBar(const std::string& name);
    void CloseToolBars();
    void CloseTopLayout();
    void CloseAllLayouts();
    void CloseMouseCenteredLayout();
    bool IsTopMouseCentered() const;
    bool CourierMessagesAllowed() const;
    void ResetMouseCapture();
    bool IsMouseDragging() const;

    // The top layout's unit becomes the one it may command; -1 when no
    // layout is open.
    int32_t UpdateTopLayoutUnit();

    // Forwarded to the open windows (the top one, or every one, and the
    // tool bars) and their wrappers.
    void FrameUpdate();
    void RefreshVisibility();
    void AddWidgetItem(const std::string& list, const std::string& key, const std::string* text);
    void RemoveWidgetItem(const std::string& list, const std::string& key);
    void ClearWidgetItems(const std::string& list);
    bool GetListItems(const std::string& list, std::vector<std::string>& keys,
                      std::vector<int32_t>& states) const;
    void SetWidgetValue(const std::string& name, const std::string& value);
    void GetOfficerName(const std::string& officer, std::string& name);
    int32_t NextOfficer(int32_t index, std::string& key);
    void RefreshEdits(const std::string& name);
    void RefreshDependents(const std::string& name, const std::string& extra);
    // Escape on the top window: its first Cancel button's commands.
    void ClickCancelButton();

    // The engine's end-render callback: the GUI over the finished frame.
    void DrawGui();
    // A whole engine frame of nothing but the GUI on black (menu frames).
    void DrawMenuFrame();

    SavedDeviceState saved;
    std::unique_ptr<CQKVBaseMgr> manager;

private:
    // The loaded layout, or null when the file gave no root widget.
    std::unique_ptr<SLayout> LoadLayout(const std::string& name) const;
    void Open(std::unique_ptr<SLayout> layout, bool stacked);
    // A tool bar goes to OpenToolBar; a window opens stacked (Push) or not.
    void LoadAndOpen(const std::string& name, bool stacked);
    void SaveDeviceState();
    void RestoreDeviceState();
};

// Registers DrawGui of the application's registry as the engine's end-render call.
void RegisterGuiDrawing();

// The first root widget of the tool bar opened while no other was open.
extern MyGUI::Widget* mainToolBarWidget;

// The UI mode: 0 nothing open, 1 a message box over no battle, 2 a window or
// box in a multiplayer battle, 3 a box in a single-player battle, else the
// top layout's type.
int32_t GetUiMode(const LayoutRegistry& registry);
// Makes the widget modal just below the open message boxes.
void AddModalWidget(MyGUI::Widget* widget);
// A rectangle authored for 1024x768, fitted to the screen or to the space
// above the main tool bar.
void FitLayoutRect(RECT& rect);
// Closes everything and starts a fresh GUI on a fresh registry.
void RestartGui(GameApp& app);
// The tool-bar test of a loaded layout.
bool IsToolBarLayout(const SLayout& layout);
