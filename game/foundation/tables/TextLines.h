// Reading and writing one text line of a game file, byte by byte through the
// file interface.
#pragma once
#include "game/foundation/files/CWFile.h"

#include <string>

// Reads the next line: any run of CR and LF bytes after the text is swallowed
// with it. With `stripQuotes` every double quote is removed. Returns the
// number of characters taken before quotes were stripped; 0 at the end.
int ReadTextLine(std::string& line, CWFile& file, bool stripQuotes);
// Writes the text, then the bytes 0x0A 0x0D; returns the text's length.
int WriteTextLine(const std::string& text, CWFile& file);
