// The screen kinds that show a picture, run or set something when the screen
// opens, animate, show progress, or set the screen's text styles.
#pragma once

#include "game/screens/widgets/CScrObj.h"

// The background: places the whole screen and may publish its name.
class CScrBack : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool Update() override;
    bool GraphicName(std::string& out) override;
};

// Runs its command when the screen opens; never drawn.
class CScrComm : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t) override { return false; }
    bool RunsOnOpen() override { return true; }
};

// Copies one variable's value into another when the screen opens.
class CScrVar : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t) override { return false; }
    bool Update() override;
};

// A picture named by a text variable.
class CScrGraphic : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool GraphicName(std::string& out) override;
    bool UsesSourceRect() override { return true; }
};

class CScrPict : public CScrObj {};

// One frame of an animation: shown while its value is the frame index that
// the first frame widget of its link advances.
class CScrFrame : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    bool UsesSourceRect() override { return true; }
    bool UsesName(const std::string& name) override { return name == linkName; }

    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    int32_t period = 0;
    int32_t timer = 0;
    CScrFrame* master = nullptr;

private:
    bool masterLooked_ = false;
};

class CScrProg : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool Update() override;
    void DrawSprite(float depth, GfxSprite* sprite, const RECT* source) override;

    RECT bar{};
};

// Copies its text style over one of the screen's styles when the screen
// opens; without a usable style it changes nothing.
class CScrFont : public CScrObj {
public:
    bool IsOn(int32_t) override { return false; }
    bool Update() override;

protected:
    virtual TextStyle& Target(ScrScreen& screen) const;
};

class CScrHighFont : public CScrFont {
protected:
    TextStyle& Target(ScrScreen& screen) const override;
};

class CScrVarFont : public CScrFont {
protected:
    TextStyle& Target(ScrScreen& screen) const override;
};
