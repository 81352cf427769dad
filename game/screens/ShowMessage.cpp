/*
 * Logs a localized copy of the text, stores the text as passed in "$msgtxt" when a variable store
 * exists, then opens the message box.
 */
#include "game/app/shared/ShowMessage.h"

#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"

void ShowMessage(const std::string& text) {
    std::string shown = text;
    LocalizeText(shown, true, true);
    Log("%s", shown.c_str());
    if (App.variables) {
        App.variables->SetText("$msgtxt", text);
    }
    OpenMessageBox();
}
