// Captures the engine's fatal errors for the duration of a test.
#pragma once

#include "engine/core/QVEngine.h"

#include <string>
#include <vector>

struct FatalErrors {
    FatalErrors() {
        Seen().clear();
        QV.RegisterErrorHandler([](const char* text, const char* caption) {
            Seen().push_back(std::string(text) + "|" + caption);
        });
    }
    ~FatalErrors() { QV.RegisterErrorHandler(nullptr); }

    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    const std::vector<std::string>& errors() const { return Seen(); }
};
