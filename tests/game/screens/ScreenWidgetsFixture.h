// Screens built from layout rows with the game fonts loaded, opened the way
// the screen manager opens them (every widget's update in row order), and
// rows written column by column.
#pragma once

#include "game/screens/widgets/ScreenWidgetFactory.h"
#include "tests/game/screens/GameFontsFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The common columns of a row: keyword, name, graphic, style, tool-tip,
// value, x, y, width, height, source x, source y, show, enable, then the
// kind's own.
struct Row {
    Row(std::string keyword_, std::string graphic_, std::string style_, std::string tip_,
        std::string value_, int32_t x_, int32_t y_, int32_t width_, int32_t height_,
        std::string show_ = "", std::string enable_ = "", std::string extra_ = "")
        : keyword(std::move(keyword_)), graphic(std::move(graphic_)), style(std::move(style_)),
          tip(std::move(tip_)), value(std::move(value_)), x(x_), y(y_), width(width_),
          height(height_), show(std::move(show_)), enable(std::move(enable_)),
          extra(std::move(extra_)) {}

    std::string keyword;
    std::string graphic;
    std::string style;
    std::string tip;
    std::string value;
    int32_t x, y, width, height;
    std::string show;
    std::string enable;
    std::string extra;

    std::string Text() const {
        return keyword + ",name," + graphic + "," + style + "," + tip + "," + value + "," +
               std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
               std::to_string(height) + ",0,0," + show + "," + enable + "," + extra;
    }
};

class ScreenWidgetsTest : public GameFontsTest {
protected:
    void SetUp() override {
        GameFontsTest::SetUp();
        LoadFonts();
    }
    void TearDown() override {
        screens.clear();
        GameFontsTest::TearDown();
    }
    // A screen from a background row followed by the rows.
    ScrScreen& Build(const Row& background, const std::vector<Row>& rows) {
        ScreenRowReader reader(screens);
        reader.ReadRow(background.Text(), "test.csv", 1);
        int32_t line = 2;
        for (const Row& row : rows)
            reader.ReadRow(row.Text(), "test.csv", line++);
        return *screens.back();
    }
    static Row Background(int32_t type = 0, int32_t x = 100, int32_t y = 100) {
        return {"NEW", "", "", "", std::to_string(type), x, y, 400, 300};
    }
    static void Open(ScrScreen& screen) {
        for (const auto& widget : screen.widgets)
            widget->Update();
    }
    static int32_t Click(ScrScreen& screen, int32_t x, int32_t y, std::string& changed) {
        for (const auto& widget : screen.widgets) {
            if (const int32_t result = widget->Click(x, y, false, changed))
                return result;
        }
        return 0;
    }

    std::vector<std::unique_ptr<ScrScreen>> screens;
};
