// The switches of the command line, each recognised only as a whole argument
// after the program path, never inside a path.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The arguments after the program path. Blanks inside double quotes belong to
// the argument, and the quotes are kept. The program path ends at its closing
// quote, or without quotes at the first blank after its last backslash.
std::vector<std::string> SwitchArguments(const std::string& line);
bool HasSwitch(const std::vector<std::string>& args, const char* name);
// The folder of -P"folder" (the quotes directly after -P); empty without the
// switch, with a blank after -P, or without a closing quote.
std::string FolderSwitch(const std::vector<std::string>& args);
// The argument after "-TESTMP"; empty without one.
std::string TestServerSwitch(const std::vector<std::string>& args);
// The value of a switch written "-W800" or "-W 800" (nothing after a last
// "-W" gives an empty value); nothing without the switch. The argument after
// "-TESTMP" is never taken for a switch.
std::optional<std::string> ValueSwitch(const std::vector<std::string>& args, const char* name);
