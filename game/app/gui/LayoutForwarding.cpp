// What the registry hands on to the open windows: per-frame updates,
// visibility refreshes, list items, values, officer names and variable
// changes.
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/gui/SLayout.h"

namespace {

// Every open window, then every tool bar.
template <typename F> void ForEachOpen(CQKVBaseMgr* manager, F&& each) {
    // There is no manager before StartGui or after ShutdownGui, and the call then does nothing.
    // The live lists are walked, so the callback must not open or close windows.
    if (!manager) {
        return;
    }
    for (const auto& layout : manager->layouts) {
        each(*layout);
    }
    for (const auto& bar : manager->toolBars) {
        each(*bar);
    }
}

// The front of the list is the top window, because LayoutRegistry::Open pushes there. The pointer
// stays owned by the list.
SLayout* TopLayout(CQKVBaseMgr* manager) {
    return manager && !manager->layouts.empty() ? manager->layouts.front().get() : nullptr;
}

} // namespace

// Of the stacked windows only the top one is updated; those beneath it wait, while every tool bar
// gets its update.
void LayoutRegistry::FrameUpdate() {
    if (SLayout* top = TopLayout(manager.get())) {
        top->FrameUpdate();
    }
    if (manager) {
        for (const auto& bar : manager->toolBars) {
            bar->FrameUpdate();
        }
    }
}

void LayoutRegistry::RefreshVisibility() {
    ForEachOpen(manager.get(), [](SLayout& layout) { layout.UpdateAll(); });
}

void LayoutRegistry::AddWidgetItem(const std::string& list, const std::string& key,
                                   const std::string* text) {
    ForEachOpen(manager.get(), [&](SLayout& layout) { layout.AddListItem(list, key, text); });
}

void LayoutRegistry::RemoveWidgetItem(const std::string& list, const std::string& key) {
    // The same key goes in for both pointers, where ClearWidgetItems passes null for both.
    ForEachOpen(manager.get(), [&](SLayout& layout) { layout.RemoveListItem(list, &key, &key); });
}

void LayoutRegistry::ClearWidgetItems(const std::string& list) {
    ForEachOpen(manager.get(),
                [&](SLayout& layout) { layout.RemoveListItem(list, nullptr, nullptr); });
}

bool LayoutRegistry::GetListItems(const std::string& list, std::vector<std::string>& keys,
                                  std::vector<int32_t>& states) const {
    SLayout* top = TopLayout(manager.get());
    // Without an open window this gives false and leaves keys and states as they were.
    return top && top->GetListItems(list, keys, states);
}

void LayoutRegistry::SetWidgetValue(const std::string& name, const std::string& value) {
    ForEachOpen(manager.get(), [&](SLayout& layout) { layout.SetValue(name, value); });
}

void LayoutRegistry::GetOfficerName(const std::string& officer, std::string& name) {
    // All windows get the same string in turn, so a later one can replace what an earlier one
    // wrote.
    ForEachOpen(manager.get(), [&](SLayout& layout) { layout.OfficerNameOf(officer, name); });
}

int32_t LayoutRegistry::NextOfficer(int32_t index, std::string& key) {
    int32_t next = -1;
    ForEachOpen(manager.get(), [&](SLayout& layout) {
        // ForEachOpen cannot stop early, so once a window has answered the rest are skipped here.
        // If the top window gives -1 and the next gives 4, the result is 4 and no further window
        // is asked; -1 means that none had an answer.
        if (next == -1) {
            next = layout.NextOfficer(index, key);
        }
    });
    return next;
}

void LayoutRegistry::RefreshEdits(const std::string& name) {
    ForEachOpen(manager.get(), [&](SLayout& layout) { layout.RefreshVar(name); });
}

void LayoutRegistry::RefreshDependents(const std::string& name, const std::string& extra) {
    // Unlike RefreshEdits, which reaches every open window and tool bar, this tells the top window
    // alone.
    if (SLayout* top = TopLayout(manager.get())) {
        top->OnVarChanged(name, extra);
    }
}

void LayoutRegistry::ClickCancelButton() {
    if (SLayout* top = TopLayout(manager.get())) {
        top->ClickCancelButton();
    }
}
