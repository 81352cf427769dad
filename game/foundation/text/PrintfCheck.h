// Checks a printf-style text from a replaceable file (a language text, a
// format row) against the arguments the code will pass, so that a wrong or
// hostile text is never handed to the formatter.
#pragma once
#include <string_view>

// Whether `format` converts exactly the arguments named by `kinds`, in order:
// 's' a text, 'd' an int, 'f' a double. A conversion may carry the flags
// "-+ #0", a width and a precision written as digits; "%%" is a literal
// percent. Anything else fails: a missing or extra conversion, a type that
// differs, "%n", "*" widths, length modifiers and numbered arguments.
bool PrintfFormatMatches(std::string_view format, std::string_view kinds);
