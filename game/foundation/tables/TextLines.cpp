/*
 * Moves lines between strings and a file at its current position. Reading treats any mix of CR and
 * LF as one break, so blank lines vanish.
 */
#include "game/foundation/tables/TextLines.h"

#include "game/foundation/text/SubString.h"

int ReadTextLine(std::string& line, CWFile& file, bool stripQuotes) {
    line.clear();
    int count = 0;
    bool lineEnd = false;
    while (file.Tell() < file.Size()) {
        const uint32_t position = file.Tell();
        char c = 0;
        if (file.Read(&c, 1) != 1)
            break;
        if (c == '\r' || c == '\n') {
            lineEnd = true;
        } else if (lineEnd) {
            // The byte read already belongs to the next line and is given back: "ab\r\n\r\ncd"
            // returns 2 and leaves the file at 'c'.
            file.Seek(position);
            break;
        } else {
            line += c;
            ++count;
        }
    }
    if (stripQuotes)
        RemoveAllChars('"', line);
    return count;
}

int WriteTextLine(const std::string& text, CWFile& file) {
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Write("\n\r", 2);
    return static_cast<int>(text.size());
}
