// A text on a screen, translated when it holds a language key, with one
// embedded variable reference ("$name" or "#name", at least four characters)
// replaced by the variable's value and drawn in the screen's variable style.
// It may run a command when the screen opens and follows three watched
// variables.
#pragma once

#include "game/screens/widgets/CScrObj.h"

class CScrText : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void OnLoaded() override { Expand(); }
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    bool Update() override;
    int32_t MouseMove(int32_t x, int32_t y) override;
    std::string TextForName(const std::string& name) override;
    // Takes the text from the graphic column when the row has a style.
    void Localize();

    std::string templateText;

private:
    void Expand();
    // The part of the display text that replaced the reference, or nothing
    // when it cannot be told apart.
    bool ValueSpan(size_t& at, size_t& length) const;
};
