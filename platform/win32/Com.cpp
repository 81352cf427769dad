#include "platform/win32/Com.h"

namespace {

thread_local int tStarts = 0;

} // namespace

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD) {
    // The first start on a thread answers S_OK, later ones S_FALSE.
    return tStarts++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (tStarts > 0)
        --tStarts;
}

bool plat::ComStarted() {
    return tStarts > 0;
}
