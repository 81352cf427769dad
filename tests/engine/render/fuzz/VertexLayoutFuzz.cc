// Feeds arbitrary text to the vertex format and declaration readers: they
// must end without a crash, write no element past the room they were given
// and always leave the elements ended.
#include "engine/core/QVEngine.h"
#include "platform/win32/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        plat::SetLogSink([](const std::string&) {});
        QV.log.logSwitch = 0;
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    long vertexSize = 0;
    QV.ParseFVF(text.c_str(), &vertexSize);

    // One element of guard on each side of the room given.
    D3DVERTEXELEMENT9 elements[Quorvane::kMaxDeclElements + 2];
    for (D3DVERTEXELEMENT9& e : elements) {
        e = {0x1234, 0, 0, 0, 0, 0};
    }
    QV.ParseVertexDecl(text.c_str(), elements + 1);
    if (elements[0].Stream != 0x1234 || elements[Quorvane::kMaxDeclElements + 1].Stream != 0x1234) {
        std::abort();
    }
    bool ended = elements[1].Stream == 0x1234; // an empty text leaves them alone
    for (int32_t i = 1; i <= Quorvane::kMaxDeclElements && !ended; ++i) {
        ended = elements[i].Stream == 0xFF;
    }
    if (!ended) {
        std::abort();
    }
    return 0;
}
