// A language table of a few keys for tests without the GUI: the GUI
// library's language manager, alone, with the keys as its user tags, so the
// game's text lookup translates them as it does in the game.
#pragma once

#include <MyGUI_LanguageManager.h>

#include <initializer_list>
#include <memory>
#include <utility>

class TestLanguage {
public:
    TestLanguage(std::initializer_list<std::pair<const char*, const char*>> texts)
        : manager_(std::make_unique<MyGUI::LanguageManager>()) {
        for (const auto& [key, text] : texts) {
            manager_->addUserTag(key, text);
        }
    }

private:
    std::unique_ptr<MyGUI::LanguageManager> manager_;
};
