#include "game/screens/ShowMessage.h"

#include "game/app/core/GameApp.h"
#include "game/app/core/LocalizeText.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/foundation/log/GameLog.h"
#include "game/screens/VariableStore.h"

void ShowMessage(const std::string& text) {
    std::string shown = text;
    LocalizeText(shown, true, true);
    Log("%s", shown.c_str());
    if (App.variables) {
        App.variables->SetText("$msgtxt", text);
    }
    OpenMessageBox();
}
