/*
 * Shared reading steps for comma-separated rule tables. ForEachRuleCopy hands each found copy of a
 * file to a callback, which can fetch rows with ReadTableRow and split them with the field
 * helpers.
 */
#include "game/map/RuleTableFiles.h"

#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"

void ForEachRuleCopy(const char* fileName, const std::function<void(CWFile&)>& read) {
    FileSearch search;
    MakeFileSearch(nullptr, fileName, search, "Logistics\\", 0);
    CWMemFile file;
    while (search.NextFile(file, false, nullptr)) {
        read(file);
        // The same file object serves the next copy, so it is closed after each callback.
        file.Close();
    }
}

// Rows that are empty or start with a comma are passed over. At the end of the file the line is
// cleared and the answer is false.
bool ReadTableRow(CWFile& file, std::string& line) {
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        if (!line.empty() && line[0] != ',')
            return true;
    }
    line.clear();
    return false;
}

std::string TakeTextField(std::string& line) {
    std::string field;
    CsvGetField(line, ',', field, 1);
    return field;
}

std::string TakeKeyField(std::string& line) {
    std::string field = TakeTextField(line);
    return StrToUpper(field);
}

std::string TrimText(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For "  ab c " the first kept character is at 2 and the last at 5, so 4 characters remain:
    // "ab c".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int32_t TakeIntField(std::string& line) {
    int32_t value = 0;
    return CsvGetFieldInt(line, ',', value, 1);
}

FixedPos TakeFixedField(std::string& line) {
    FixedPos value;
    return CsvReadFixed(line, value, ',');
}
