// The formatted text box ("FORMAT"): briefings, messages, courier texts,
// battle highlights and logs broken into display lines that keep their
// font and sprite tags, drawn from a top line that scroll buttons move.
#pragma once

#include "game/screens/widgets/CScrObj.h"

#include <string>
#include <vector>

class CScrFormat : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool Update() override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    void SelectByKey(std::string& name, const std::string& key) override;
    // Appends the text's display lines and scrolls so the last ones show.
    void AddItem(const std::string& key, const std::string& text) override;
    int32_t RemoveItem(const std::string& key, const std::string& text) override;
    bool OnScroll(CScrObj* source) override;
    std::string TextForName(const std::string& name) override;
    int32_t LastItemIndex() override { return static_cast<int32_t>(lines.size()) - 1; }
    bool UsesName(const std::string& name) override { return name == linkName; }

    std::vector<std::string> lines;

private:
    TextStyle StartStyle() const;
    void FetchSource(std::vector<std::string>& out) const;
    void Rebuild();
    void ScrollToFit();
    // Draws (when `shown`) or only measures one line from its top; applies
    // its font tags to the style and returns its height.
    int32_t DrawLine(const std::string& line, int32_t y, bool shown, TextStyle& style, float depth);
};
