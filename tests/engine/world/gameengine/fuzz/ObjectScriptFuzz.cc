// The object script parser over arbitrary files: every object it makes is
// finished, with its variables inside its declared size.
#include "engine/core/QVEngine.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process. The process id keeps parallel fuzzing processes off each other's
    // file, and the empty handler swallows the errors that malformed scripts raise.
    static const std::string path = [] {
        QV.RegisterErrorHandler([](const char*, const char*) {});
        return "/tmp/fuzz_object_script_" + std::to_string(::getpid()) + ".vd";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    QV.gameEngine.ParseScriptFile(path, "fuzz.vdl");
    for (const Quorvane::QVGameObject* object : Quorvane::GameObjects()) {
        if (object->variableCount > Quorvane::kMaxTokens ||
            object->variables.size() != static_cast<size_t>(object->variableCount)) {
            // Aborting turns a broken invariant into a crash that the fuzzer records along with
            // its input.
            std::abort();
        }
        for (const Quorvane::ScriptToken& token : object->variables) {
            // A variable may end exactly at the declared size but not beyond it.
            if (token.offset + Quorvane::TokenSize(token.type) > object->variableSize) {
                std::abort();
            }
        }
    }
    // The process goes on to the next input, which must not meet this one's objects.
    QV.gameEngine.FreeLevel();
    std::remove(path.c_str());
    return 0;
}
