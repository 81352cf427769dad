// The engine's drop-down console: slides down over the active viewport, shows
// the newest engine log lines and reads one command line from the keyboard.
// A line runs a registered command and sets the engine variable of the same
// name; everything the console says goes to the engine log.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVFont;
class QVMaterial;
class QVObject;
class QVTexture;

using QVConsoleCommand = void (*)(const std::string& arguments);

struct QVConsoleFunction {
    std::string name; // invoked only when lower case
    std::string help;
    QVConsoleCommand function = nullptr;
};

class QVConsole {
public:
    static constexpr int32_t kHistorySlots = 32;
    static constexpr int32_t kMaxKeyCodes = 80;
    static constexpr float kDropSpeed = 20.0f;
    // The longest command name InterpretCommand reads; longer names are cut.
    static constexpr size_t kMaxLine = 255;

    QVConsole();

    void SetPath(const std::string& folder) { path = folder; }
    void Initialize(long height, float scale, const std::string& fontName,
                    const std::string& backImage, const std::string& lineImage);
    void Update(float elapsed);
    void InterpretCommand(const std::string& line);
    void RegisterCommand(const std::string& name, const std::string& help,
                         QVConsoleCommand function);
    void CloseConsole();
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    int32_t scrollLine = 0;
    int32_t lineChars = 0;
    int32_t lineHeight = 0;
    float top = 0.0f;
    std::string commandLine;
    std::array<std::string, kHistorySlots> history;
    int32_t historyCount = 0;
    int32_t historyCursor = 0;
    int32_t isOpen = 0;
    QVFont* font = nullptr;
    float fontScale = 0.0f;
    // The background strip and the command-line strip; the materials stay
    // registered with the engine when the console closes.
    QVTexture* backTexture = nullptr;
    QVMaterial* backMaterial = nullptr;
    QVObject* backSprite = nullptr;
    QVEntity* backEntity = nullptr;
    QVTexture* lineTexture = nullptr;
    QVMaterial* lineMaterial = nullptr;
    QVObject* lineSprite = nullptr;
    QVEntity* lineEntity = nullptr;
    std::vector<QVConsoleFunction> commands;
    int32_t followLog = 1;
    std::string suggestion;
    float blinkTime = 0.0f;
    float blinkPeriod = 20.0f;
    std::string path;
    int32_t refCount = 0;

private:
    void Enter();
    void Leave();
    void NoKey(long dik);
    int32_t GetKeyBuf(uint8_t* codes);
    uint8_t PushedKey();
    bool ShiftDown() const;
    void Slide(float elapsed);
    void HandleCode(uint8_t code);
    void HandleEditCode(uint8_t code);
    void HandleScrollCode(uint8_t code);
    void HistoryUp();
    void HistoryDown();
    float HiddenTop() const;
    int32_t NewestLine() const;
    void InitializeMaterials();
    // Characters that fit one line, from the width of the font's G.
    int32_t LineCharsOfFont() const;
    void Print(long x, long y, const std::string& text);
    void PrintPossible(long x, long y, const std::string& prompt, const std::string& possible);
    // Prints one character in the printer's colour and returns the advance.
    long PrintCharInColor(long x, long y, char character);
    void Render();
    void RenderLog(int32_t promptY);
    void RenderCursor(const std::string& prompt, int32_t promptY);
    void AddToHistory(const std::string& line);
    void SearchCommands(const std::string& line);
    void FindPossibleCommand(const std::string& line);
    void RegisterAllCommands();
    static void CMD_Help(const std::string& arguments);
    static void CMD_Menu(const std::string& arguments);
    static void CMD_RunScript(const std::string& arguments);

    // Set when the console closes: the toggle keys must be seen up before a
    // held key can open it again.
    bool releasePending = false;
};

} // namespace Quorvane
