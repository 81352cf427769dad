// Small services of the application: the loading screen's progress line,
// the background music, key lookup, the save folder and the player's keys.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/core/MainLoop.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/ShowMessage.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"

namespace {

// Room of the loading line, its terminator included.
constexpr size_t kLoadingLineSize = 512;

// Cuts the text to `room` bytes without splitting a UTF-8 character.
void CutToRoom(std::string& text, size_t room) {
    // A size equal to `room` counts as fitting, so below this test text[room] exists and can be
    // read.
    if (text.size() <= room) {
        return;
    }
    size_t cut = room;
    // A UTF-8 continuation byte has the bits 10xxxxxx. While the first byte to be dropped is one,
    // the cut moves back to the character's lead byte. With room 4, "abc" followed by the bytes C3
    // A9 has size 5; text[4] is A9, so the cut moves to 3 and "abc" remains.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
}

} // namespace

void GameApp::ShowLoadingText(const char* text, bool noLog) {
    if (levelReady) {
        return;
    }
    std::string translated = text ? text : "";
    LocalizeText(translated, true, false);
    // The test runs on the translated text and is case-sensitive, so the rule of dashes depends on
    // the wording after localisation.
    std::string line = translated.starts_with("loading") ? "----------------" : "";
    line += translated;
    // 510 bytes at most remain; with the newline of the log format and a terminator that makes
    // 512.
    CutToRoom(line, kLoadingLineSize - 2);
    overlayDepth = NearClipDepth();
    if (!quietLoading) {
        ActiveFrameServices().DrawLoadingFrame(overlayDepth, realTicks, 0, line);
        Sleep(10);
    }
    if (!noLog) {
        Log("%s\n", line.c_str());
        // The session gets the translated text without dashes and uncut. It sits inside the log
        // branch, so noLog silences this message too.
        if (ActiveGuiServices().InMultiplayerSession()) {
            MpLogAlt("0,UPDTSPLSH,%s\n", translated.c_str());
        }
    }
}

void GameApp::PlayMusic(const std::string& name, bool restart) {
    if (GameMusic.playing) {
        if (!restart && musicName == name) {
            return;
        }
        // The old track ends before the new name is checked. A refused name or a missing file
        // therefore leaves silence and an empty musicName.
        StopMusic();
    }
    if (!plat::IsBareFileName(name)) {
        Log("Music '%s' refused: it is no bare file name", name.c_str());
        return;
    }
    FileSearch search;
    MakeFileSearch(nullptr, name.c_str(), search, "Music\\", 0);
    const std::string path = search.LastPath();
    if (path.empty() || GameMusic.Play(path, true) != 0) {
        return;
    }
    // The option is a percentage: 50 becomes 0.5.
    GameMusic.SetVolume(static_cast<float>(OptionValue("musicvol")) / 100.0f);
    // Noted only after Play has returned 0, so a track that failed to start is tried again by the
    // next call.
    musicName = name;
}

void GameApp::StopMusic() {
    if (GameMusic.playing) {
        GameMusic.Stop();
        musicName.clear();
    }
}

bool GameApp::IsPlayerKey(const OobKey& key) const {
    if (OobKey::Equals(key, playerKey)) {
        return true;
    }
    return ActiveGuiServices().InMultiplayerSession() &&
           ActiveFrameServices().SessionPlayerHolds(key);
}

// "abc" is looked up as "#{abc}", while an id that already starts with "#" is used as given. The
// returned pointer refers to App.textBuffer, so the next call overwrites the text; copy it to keep
// it.
const char* GetLocalizedText(const std::string& id) {
    App.textBuffer = id.starts_with("#") ? id : "#{" + id + "}";
    LocalizeText(App.textBuffer, true, true);
    return App.textBuffer.c_str();
}

std::string GetSaveFolder(const GameApp&) {
    return ActiveFrameServices().CampaignOpen() ? CampaignFolder : SavedGamesFolder;
}

bool MpCanEndForAll() {
    return MpSession && MpSession->localPlayer && MpSession->localPlayer->host;
}

void ShowMessageSinglePlayer(const char* text) {
    if (text && !MpSession) {
        ShowMessage(text);
    }
}
