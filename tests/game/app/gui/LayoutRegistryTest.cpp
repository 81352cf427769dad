// The layout stack: layers, modality below message boxes, pausing, tool bars,
// empty layouts, the UI mode, rectangle fitting and the GUI pass's device state.
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_InputManager.h>
#include <MyGUI_LayoutManager.h>

namespace {

bool Visible(const SLayout& layout) {
    return layout.FirstRoot()->getVisible();
}

// The widget made modal last holds the key focus.
MyGUI::Widget* KeyFocus() {
    return MyGUI::InputManager::getInstance().getKeyFocusWidget();
}

} // namespace

// Windows are pushed to the front of the list, so front() is the newest and back() the oldest. The
// checks below depend on that order.
TEST_F(GuiTest, SameLayerHidesTheWindowBelowAndOtherLayersStayVisible) {
    WriteLayout("First", "Back", {});
    WriteLayout("Second", "Back", {});
    WriteLayout("Popup", "Popup", {});
    LayoutRegistry& registry = StartGui();
    registry.PushLayout("First");
    registry.PushLayout("Second");
    ASSERT_EQ(Manager().layouts.size(), 2u);
    // back() is First here. It is hidden, not closed, because Second shares its layer, and closing
    // Second must bring it back.
    EXPECT_FALSE(Visible(*Manager().layouts.back()));
    registry.CloseTopLayout();
    EXPECT_TRUE(Visible(*Manager().layouts.front()));

    // Popup lies on another layer, so First stays visible beneath it, yet input is now held by a
    // modal widget.
    registry.PushLayout("Popup");
    EXPECT_TRUE(Visible(*Manager().layouts.back()));
    EXPECT_TRUE(MyGUI::InputManager::getInstance().isModalAny());
}

// The box is opened before the window, the reverse of the usual order. Making the new window modal
// in the plain way would put it above the box and take the key focus from it.
TEST_F(GuiTest, AWindowOpenedUnderAMessageBoxBecomesModalBelowIt) {
    WriteLayout("Panel", "Popup", {});
    LayoutRegistry& registry = StartGui();
    MyGUI::Message* box = tools::MsgBoxMgr::getInstance().OpenBox({}, "Hello", MessageBoxOk);
    ASSERT_NE(box, nullptr);
    registry.PushLayout("Panel");
    EXPECT_EQ(KeyFocus(), box->getMainWidget()) << "the box stays the top modal widget";
    // Pressing the button dismisses the box, which leaves the panel as the one modal widget.
    box->PressButton(MessageBoxOk);
    EXPECT_TRUE(MyGUI::InputManager::getInstance().isModalAny()) << "the panel is modal";
    // Removing the panel's root by hand must empty the modal stack. A box that left its own entry
    // behind would show up in the next check.
    MyGUI::InputManager::getInstance().removeWidgetModal(Manager().layouts.front()->FirstRoot());
    EXPECT_FALSE(MyGUI::InputManager::getInstance().isModalAny());
}

// LayoutType 3 marks a window that pauses and LayoutType 2 one that lets time run. The pause is
// worked out again when the stack changes, from the window then on top.
TEST_F(GuiTest, PauseFollowsTheTopWindowInSinglePlayerOnly) {
    WriteLayout("Pausing", "Popup", {{"LayoutType", "3"}});
    WriteLayout("Running", "Middle", {{"LayoutType", "2"}});
    LayoutRegistry& registry = StartGui();
    services.terrain = true;

    registry.PushLayout("Running");
    registry.PushLayout("Pausing");
    EXPECT_TRUE(App.paused);
    // Running comes back on top here, and its type lifts the pause.
    registry.CloseTopLayout();
    EXPECT_FALSE(App.paused);

    registry.PushLayout("Pausing");
    // The pause was set while the map was closed. With the map open, closing the window must not
    // recompute it, so it stays true although Running is on top again.
    services.campaignMap = true;
    registry.CloseTopLayout();
    EXPECT_TRUE(App.paused) << "the campaign map leaves the pause alone";

    services.campaignMap = false;
    // The campaign step left the pause set, so it is cleared by hand. Otherwise the multiplayer
    // check would see the old value instead of the effect of the push.
    App.paused = false;
    services.multiplayer = true;
    registry.PushLayout("Pausing");
    EXPECT_FALSE(App.paused);
    EXPECT_EQ(GetUiMode(registry), 2);
}

// Closing pausing windows keeps a pause made with the pause key until the
// key resumes.
TEST_F(GuiTest, APauseKeyPauseOutlastsPausingWindows) {
    WriteLayout("Pausing", "Popup", {{"LayoutType", "3"}});
    LayoutRegistry& registry = StartGui();
    services.terrain = true;
    // The key pause is made before a window opens, so it has to be remembered apart from the pause
    // that the windows ask for.
    App.TogglePauseKey();
    registry.PushLayout("Pausing");
    // The same layout is pushed twice to stack two pausing windows, so the first closing uncovers
    // another pausing window and the second leaves the stack empty.
    registry.PushLayout("Pausing");
    registry.CloseTopLayout();
    registry.CloseTopLayout();
    EXPECT_TRUE(App.paused);
    App.TogglePauseKey();
    EXPECT_FALSE(App.paused);
    // After the key has resumed, one more pausing window opens and closes. A key pause still
    // remembered would leave the game paused here.
    registry.PushLayout("Pausing");
    registry.CloseTopLayout();
    EXPECT_FALSE(App.paused);
}

// ToolBarType marks a real tool bar, while the layouts with QKVAlign ToolWindow are windows that
// open beside them. CloseToolBars removes from the end of the list until it meets a real one.
TEST_F(GuiTest, ToolBarsCloseDownToTheLastRealToolBarAndKeepCanReopen) {
    WriteLayout("T1", "Back", {{"ToolBarType", "1"}}, "0 700 1024 68");
    WriteLayout("T2", "Back", {{"QKVAlign", "ToolWindow"}});
    WriteLayout("T2Bar", "Back", {{"ToolBarType", "3"}});
    WriteLayout("T3", "Back", {{"QKVAlign", "ToolWindow"}});
    WriteLayout("Keeper", "Back", {{"QKVAlign", "ToolWindow"}, {"QKVSpecial", "keep"}});
    LayoutRegistry& registry = StartGui();
    // The names come in opening order, because tool bars are appended at the back, unlike layouts,
    // whose newest is at the front.
    const auto names = [&] {
        std::vector<std::string> files;
        for (const auto& bar : Manager().toolBars) {
            files.push_back(bar->fileName);
        }
        return files;
    };
    // Opening a tool bar closes the windows opened after the real ones first.
    registry.OpenToolBar("T1");
    registry.OpenToolBar("T2");
    // T3 is put in by hand because OpenToolBar would close T2 first. This gives CloseToolBars two
    // tool windows in a row to remove, so stopping after one would fail.
    Manager().toolBars.push_back(std::make_unique<SLayout>());
    Manager().toolBars.back()->rootWidgets =
        MyGUI::LayoutManager::getInstance().loadLayout("T3.layout");
    Manager().toolBars.back()->fileName = "T3.layout";
    // The main tool bar widget still belongs to T1, the first bar, after further windows have been
    // opened.
    EXPECT_EQ(mainToolBarWidget, Manager().toolBars.front()->FirstRoot());
    registry.CloseToolBars();
    EXPECT_EQ(names(), std::vector<std::string>{"T1.layout"});

    // T2Bar is a real tool bar, so it is kept together with T1, and T3 behind it is the one that
    // closes.
    registry.OpenToolBar("T2Bar");
    registry.OpenToolBar("T3");
    registry.CloseToolBars();
    EXPECT_EQ(names(), (std::vector<std::string>{"T1.layout", "T2Bar.layout"}));

    registry.OpenToolBar("T3");
    registry.OpenToolBar("T3");
    EXPECT_EQ(names(), (std::vector<std::string>{"T1.layout", "T2Bar.layout"}))
        << "asking for an open tool bar closes instead";
    // With QKVSpecial set to keep, a second request does not act as a toggle: Keeper is still the
    // last entry afterwards, where T3 disappeared.
    registry.OpenToolBar("Keeper");
    registry.OpenToolBar("Keeper");
    EXPECT_EQ(names().back(), "Keeper.layout");
}

TEST_F(GuiTest, ALayoutWithoutWidgetsOpensNothing) {
    // The file is well-formed XML but holds no widget, so loading succeeds and yields no root.
    // Code that calls FirstRoot needs a layout with a root, hence such a layout must not enter
    // either list.
    WriteGameFile("Base/Layout/Empty.layout",
                  "<?xml version=\"1.0\"?><MyGUI type=\"Layout\" version=\"3.2.0\"/>");
    WriteLayout("Menu", "Back", {});
    LayoutRegistry& registry = StartGui();
    registry.PushLayout("Empty");
    registry.OpenToolBar("Empty");
    EXPECT_TRUE(Manager().layouts.empty());
    EXPECT_TRUE(Manager().toolBars.empty());
    // Menu gives SwitchLayout something to close, so the check tells closing the old window apart
    // from opening the new one.
    registry.PushLayout("Menu");
    registry.SwitchLayout("Empty");
    EXPECT_TRUE(Manager().layouts.empty()) << "the previous window closes all the same";
    registry.SwitchLayout("Missing");
    EXPECT_TRUE(Manager().layouts.empty());
}

// The mode depends on whether a window or a message box is open, whether terrain is loaded and
// whether the session is multiplayer.
TEST_F(GuiTest, UiModeTable) {
    WriteLayout("Menu", "Back", {{"LayoutType", "2"}});
    LayoutRegistry& registry = StartGui();
    struct Case {
        bool layout, box, terrain, multiplayer;
        int32_t mode;
    };
    // The columns are layout, box, terrain, multiplayer and the expected mode. A box alone gives
    // 1, or 3 over terrain in single player. In multiplayer the same box over terrain gives 2. A
    // window of LayoutType 2 gives 2 by itself, but a box above it over single-player terrain
    // still gives 3.
    const Case cases[] = {
        {false, false, false, false, 0}, {false, true, false, false, 1},
        {false, true, true, false, 3},   {false, true, true, true, 2},
        {true, false, false, false, 2},  {true, true, true, false, 3},
        {true, false, true, true, 2},    {true, true, false, true, 2},
    };
    for (const Case& c : cases) {
        registry.CloseAllLayouts();
        if (c.layout) {
            registry.PushLayout("Menu");
        }
        MyGUI::Message* box =
            c.box ? tools::MsgBoxMgr::getInstance().OpenBox({}, "x", MessageBoxOk) : nullptr;
        // The flags change after the windows have opened, so GetUiMode must read them when it is
        // called. In the third case the box opens while terrain is still false, and the expected
        // mode is 3.
        services.terrain = c.terrain;
        services.multiplayer = c.multiplayer;
        EXPECT_EQ(GetUiMode(registry), c.mode) << c.layout << c.box << c.terrain << c.multiplayer;
        // The box is dismissed through its own button, so that it does not count in the next case.
        if (box) {
            box->PressButton(MessageBoxOk);
        }
    }
}

// The right and bottom fields serve as width and height in the first two calls: centring moves
// left and top and leaves these two alone.
TEST_F(GuiTest, FitLayoutRectCentresOrFitsAboveTheMainToolBar) {
    RECT rect{100, 50, 400, 300};
    App.width = 1280;
    App.height = 1024;
    // Layouts are designed for 1024 by 768, and half of the extra space is added on both axes: 100
    // + (1280 - 1024) / 2 = 228 and 50 + (1024 - 768) / 2 = 178.
    FitLayoutRect(rect);
    EXPECT_EQ(rect.left, 228);
    EXPECT_EQ(rect.top, 178);
    EXPECT_EQ(rect.right, 400);
    EXPECT_EQ(rect.bottom, 300);
    rect = RECT{100, 50, 400, 300};
    App.width = 1024;
    App.height = 768;
    // At exactly 1024 by 768 the offset is zero, so the rectangle stays put.
    FitLayoutRect(rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);

    WriteLayout("Bar", "Back", {{"ToolBarType", "3"}}, "0 700 1024 68");
    StartGui().OpenToolBar("Bar");
    // With a main tool bar open the rectangle is replaced instead of shifted. The bar's top is at
    // 700 and the margin is 5, which gives 695.
    FitLayoutRect(rect);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 695);
    EXPECT_EQ(rect.bottom, 695);
}

TEST_F(GuiTest, DrawGuiPutsEveryStateBackAndLeavesCachesAgreeing) {
    LayoutRegistry& registry = StartGui();
    EXPECT_EQ(Memory().Log().Count("DrawPrimitive"), 0u);
    registry.DrawGui();
    EXPECT_EQ(Memory().Log().Count("DrawPrimitive"), 0u) << "nothing open, nothing drawn";

    registry.SwitchLayout("mainmenu");
    // The states are set through QV, so its cache and the device agree before the pass. Clockwise
    // culling and SELECTARG2 are not the Direct3D defaults, so a GUI pass that merely reset the
    // device would fail the checks below.
    QV.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    IDirect3DTexture9* engineTexture = nullptr;
    ASSERT_EQ(QV.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &engineTexture,
                                       nullptr),
              D3D_OK);
    QV.SetTexture(0, engineTexture);
    auto& memory = Memory();
    registry.DrawGui();
    EXPECT_GT(memory.Log().Count("DrawPrimitive"), 0u);
    // Reads a state from the device itself, bypassing QV's cache. The getters used here take their
    // output pointer last, so one lambda serves render, texture stage and sampler states.
    const auto value = [](auto get, auto... args) {
        DWORD v = 0;
        (QV.device->*get)(args..., &v);
        return v;
    };
    EXPECT_EQ(value(&IDirect3DDevice9::GetRenderState, D3DRS_ZENABLE), DWORD{D3DZB_TRUE});
    EXPECT_EQ(value(&IDirect3DDevice9::GetRenderState, D3DRS_CULLMODE), DWORD{D3DCULL_CW});
    // The cache has to match the device too, since a stale entry could make QV skip a later change
    // that is needed.
    EXPECT_EQ(QV.renderStateCache[D3DRS_CULLMODE], DWORD{D3DCULL_CW});
    EXPECT_EQ(value(&IDirect3DDevice9::GetTextureStageState, 0, D3DTSS_COLOROP),
              DWORD{D3DTOP_SELECTARG2});
    EXPECT_EQ(value(&IDirect3DDevice9::GetSamplerState, 0, D3DSAMP_ADDRESSU),
              DWORD{D3DTADDRESS_WRAP});
    // The next engine draw binds its own texture and stream again.
    memory.Log().Clear();
    // This is the texture QV bound before the GUI pass. If the cache still named it, the call
    // could be dropped and the GUI's texture would stay bound, so exactly one SetTexture must
    // reach the device.
    QV.SetTexture(0, engineTexture);
    QV.SetStreamSource(0, QV.streamCache[1].buffer, 24);
    EXPECT_EQ(memory.Log().Count("SetTexture"), 1u);
    IDirect3DBaseTexture9* bound = nullptr;
    QV.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, engineTexture);
    // GetTexture adds a reference to the texture it returns, which has to be given back.
    if (bound) {
        bound->Release();
    }
    // Unbinding comes before the release, so that QV's cache does not keep a pointer to a texture
    // that is gone.
    QV.SetTexture(0, nullptr);
    engineTexture->Release();
}

TEST_F(GuiTest, TopWindowQueries) {
    WriteLayout("Centred", "Popup", {{"QKVAlign", "MouseCenter"}, {"QKVNoCourMess", "1"}},
                "0 0 200 100");
    WriteLayout("Pinned", "Back", {{"QKVMe", "1"}});
    LayoutRegistry& registry = StartGui();
    // With no window open the queries have fixed answers: not centred, courier messages allowed,
    // and -1 for the unit.
    EXPECT_FALSE(registry.IsTopMouseCentered());
    EXPECT_TRUE(registry.CourierMessagesAllowed());
    EXPECT_EQ(registry.UpdateTopLayoutUnit(), -1);

    services.commandable = 12;
    // A window with QKVMe takes the commandable unit when it opens, and UpdateTopLayoutUnit later
    // moves it to the unit that is commandable by then.
    registry.PushLayout("Pinned");
    EXPECT_EQ(Manager().layouts.front()->unitId, 12);
    services.commandable = 14;
    EXPECT_EQ(registry.UpdateTopLayoutUnit(), 14);

    MyGUI::InputManager::getInstance().injectMouseMove(1000, 20, 0);
    registry.PushLayout("Centred");
    EXPECT_TRUE(registry.IsTopMouseCentered());
    EXPECT_FALSE(registry.CourierMessagesAllowed());
    // Centring a 200 by 100 window on (1000, 20) gives (900, -30). The view is 1024 wide, so left
    // is limited to 1024 - 200 = 824 and top to 0.
    EXPECT_EQ(Manager().layouts.front()->FirstRoot()->getPosition(), MyGUI::IntPoint(824, 0))
        << "centred on the mouse, kept inside the view";
    registry.CloseMouseCenteredLayout();
    EXPECT_EQ(Manager().layouts.size(), 1u);
    // Pinned is on top now and is not centred on the mouse, so the second call must leave it open.
    registry.CloseMouseCenteredLayout();
    EXPECT_EQ(Manager().layouts.size(), 1u);
}
