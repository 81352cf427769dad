// The lobby text that the lobby screen remembers between runs (its password),
// kept in the user data folder's Lobby.dat: a one-entry data package with an
// integrity sum, whose first line is sealed for the current user.
#pragma once
#include <string>

// Read mode (`readMode` set): the stored text into `text`; true when it is not
// empty; false, with `text` unchanged, when there is no file. A damaged,
// altered or foreign file reads as empty. Store mode: seals and stores `text`;
// true when the file was written. The file is readable by its owner only.
bool AccessLobbyDat(bool readMode, std::string& text);
// Removes Lobby.dat, so that nothing is remembered.
void ForgetLobbyDat();
