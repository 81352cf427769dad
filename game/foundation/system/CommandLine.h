// The command line: its whole text, and its arguments split the way the
// program received them (program path first).
#pragma once
#include <string>
#include <vector>

// The whole command line as the program received it.
extern std::string CommandLineText;
// The arguments of the last SplitCommandLine; element 0 is the program path.
extern std::vector<std::string> CommandLineArgs;

// Stores the line in CommandLineText and rebuilds CommandLineArgs from at most
// its first 1022 characters. An unquoted program path may hold blanks (its end
// is found from the last backslash before any double quote); later arguments
// end at blanks, with double quotes in front of them skipped. Nothing happens
// for null.
void SplitCommandLine(const char* line);
