// A language table of a few keys for tests without the GUI: the GUI
// library's language manager, alone, with the keys as its user tags, so the
// game's text lookup translates them as it does in the game. It takes the
// place of the headless game's language table while it lives.
#pragma once

#include "game/app/shared/LanguageTable.h"

#include <MyGUI_LanguageManager.h>

#include <initializer_list>
#include <memory>
#include <utility>

class TestLanguage {
public:
    TestLanguage(std::initializer_list<std::pair<const char*, const char*>> texts)
        : manager_((FreeLanguageTable(), std::make_unique<MyGUI::LanguageManager>())) {
        for (const auto& [key, text] : texts) {
            manager_->addUserTag(key, text);
        }
    }

private:
    std::unique_ptr<MyGUI::LanguageManager> manager_;
};
