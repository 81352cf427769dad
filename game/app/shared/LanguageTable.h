// The language table of a game run without the GUI: the texts of the default
// language of "VUXKT_Language.xml", read from the same files the GUI reads and
// held by a language manager of its own, so that text lookup translates as it
// does on screen.
#pragma once

#include <string>

// Loads the table from the layout folder unless a language manager (the
// GUI's or an earlier table) already answers. False, with a log line, when
// the language list or one of its files cannot be read.
bool LoadLanguageTable(const std::string& layoutFolder);
// Frees the table LoadLanguageTable made; the GUI's is left alone.
void FreeLanguageTable();
