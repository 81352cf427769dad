// Messages the player must read: logged, and shown in the GUI's message box.
#pragma once

#include <string>

// Logs the translated text as a plain line, keeps the text as given in the
// variable "$msgtxt" and opens the message box, which shows it translated.
void ShowMessage(const std::string& text);
