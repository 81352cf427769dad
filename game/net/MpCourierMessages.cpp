/*
 * Passes courier dispatches to one replaceable function, so callers need not know the multiplayer
 * session; with none installed, the first call is logged and the rest are ignored.
 */
#include "game/app/shared/MpCourierMessages.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

namespace {

void NoGame(int32_t, int32_t) {
    static bool noted = false;
    if (!noted)
        Log("MpDispatchCourierMessage: no multiplayer game");
    noted = true;
}

MpCourierDispatch& Dispatch() {
    static MpCourierDispatch dispatch = NoGame;
    return dispatch;
}

} // namespace

void MpDispatchCourierMessage(int32_t index, int32_t player) {
    Dispatch()(index, player);
}

MpCourierDispatch InstallMpCourierDispatch(MpCourierDispatch dispatch) {
    MpCourierDispatch previous = std::move(Dispatch());
    // An empty function puts NoGame back, keeping the slot callable.
    Dispatch() = dispatch ? std::move(dispatch) : MpCourierDispatch(NoGame);
    return previous;
}
