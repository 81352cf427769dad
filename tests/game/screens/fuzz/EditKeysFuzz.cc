// Arbitrary key-code sequences typed into a plain, a sideways and a masked
// entry box of a width the first byte picks, each drawn with the game font
// on a memory device after every few keys: the caret must stay inside the
// text and the text must stay valid UTF-8.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/screens/fonts/GameFonts.h"
#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"
#include "tests/engine/core/HubDevice.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A temporary folder removed when the program ends.
struct TempRoot {
    // The process id keeps fuzzers running side by side out of each other's folders.
    std::string path = std::filesystem::temp_directory_path().string() + "/vux_edit_fuzz_" +
                       std::to_string(getpid());
    ~TempRoot() {
        // The error_code overload does not throw; an exception leaving a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A game folder with the built default font, a device and the font table.
GameFonts& Fonts() {
    // Statics are destroyed in reverse order of completed construction: the fonts go first, then
    // the hub they were made with, and the folder last.
    static TempRoot root;
    static std::unique_ptr<GameFonts> fonts = [] {
        GameFolder = root.path + "/Game/";
        std::filesystem::create_directories(GameFolder + "Base/Graphics/Fonts");
        std::filesystem::copy_file(VUX_EDIT_FUZZ_FONT, GameFolder + "Base/Graphics/Fonts/game.pft",
                                   std::filesystem::copy_options::overwrite_existing);
        WriteFile(GameFolder + "Base/Logistics/gamefonts.csv",
                  "Id,Name,File,Scale\n1,Default,game.pft,1\n");
        WriteFile(GameFolder + "Base/Logistics/defines.ini", "[Defines]\nDefaultFont=default\n");
        // Must follow the writes above, so that the scan sees the font and the two tables.
        ScanContentSources(false, true);
        static HubDevice hub(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        QV.SetTextureFormat(0);
        QV.graphics.SetClip(0, 0, 1279, 1023);
        return std::make_unique<GameFonts>();
    }();
    return *fonts;
}

// Takes the character's length from its lead byte, then requires that many continuation bytes. C3
// A9 passes as one character of two bytes; a lead from 80 to C1 has length 0 and fails.
bool ValidUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC2 ? 2
                                             : 0;
        // A character cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        }
        at += length;
    }
    return true;
}

// The caret counts characters, not bytes, and may stand after the last one. The trap makes the
// fuzzer report the input as a crash.
void Check(CScrEdit& edit) {
    if (!ValidUtf8(edit.displayText) || edit.caret < 0 || edit.caret > edit.CharacterCount())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    GameFonts& fonts = Fonts();
    VariableStore store;
    App.variables = &store;
    // In a battle frame the store does not write to the settings, so text typed for one input does
    // not carry over to the next.
    App.inBattleFrame = true;
    std::vector<std::unique_ptr<ScrScreen>> screens;
    ScreenRowReader reader(screens);
    reader.ReadRow("NEW,fuzz,,,,0,0,0,1024,768,0,0,,,", "fuzz.csv", 1);
    // Gives widths from 0 to 119, including boxes too narrow for a character.
    const std::string width = std::to_string(data[0] % 120);
    for (const char* keyword : {"EDIT", "HEDIT", "PASS"})
        reader.ReadRow(std::string(keyword) + ",e,$fuzz,,,0,10,10," + width + ",10,0,0,,,",
                       "fuzz.csv", 2);
    ScrScreen& screen = *screens.back();
    TextStyle style = screen.baseStyle;
    style.font = FontByName(fonts.defaultFontName);
    // Two bytes make one key code, high byte first, reduced to 0 to 319: 01 41 is 321 and becomes
    // 1. An odd last byte is ignored.
    for (size_t at = 1; at + 1 < size; at += 2) {
        const int32_t code = ((data[at] << 8) | data[at + 1]) % 320;
        for (size_t i = 1; i < screen.widgets.size(); ++i) {
            auto& edit = static_cast<CScrEdit&>(*screen.widgets[i]);
            edit.visible = true;
            edit.BeginEdit();
            App.messageInput = {code};
            edit.ProcessKeys();
            // The index runs 1, 3, 5 and so on, so this holds for every fourth key; the checks
            // follow the drawing.
            if (at % 8 == 1) {
                edit.DrawContents(1.0f, 0, &style, nullptr);
                Check(edit);
            }
        }
    }
    QV.RenderAlphaPolys(1);
    // The store is a local, so the global pointer must not outlive it.
    App.variables = nullptr;
    return 0;
}
