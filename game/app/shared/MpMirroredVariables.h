// The interface variables the host's texts show before the battle, which
// the host's choice of scenario sends to the clients: what the text markup
// tells the multiplayer session.
#pragma once

#include <string>

// Outside a battle: empties the session's list (a text is rebuilt).
void MpClearMirroredVariables();
// Outside a battle on the host: adds the variable a text expanded to the
// session's list, once.
void MpNoteMirroredVariable(const std::string& name);
