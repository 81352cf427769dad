// The engine log's lines that contain a text, for tests that check what the
// engine said.
#pragma once

#include "engine/core/QVEngine.h"

#include <string>
#include <vector>

inline std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < QV.log.GetCount(); ++i) {
        const std::string line = QV.log.GetString(i);
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}
