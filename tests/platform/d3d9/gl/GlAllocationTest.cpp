// A frame of a few thousand small draws allocates nothing in the device layer
// once its program and texture exist (the OpenGL driver's own allocations are
// left out). Counted through the address sanitizer's allocation hooks, so
// other builds skip it.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <atomic>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <execinfo.h>

// The sanitizer runtime's hook installer (its header is not shipped with
// every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

bool InDriver(void* const* frames, int count) {
    static constexpr const char* kDriverLibraries[] = {"_dri.so", "libGL",   "libOpenGL",
                                                       "libEGL",  "libLLVM", "libglapi"};
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) {
            continue;
        }
        for (const char* library : kDriverLibraries) {
            if (std::strstr(info.dli_fname, library)) {
                return true;
            }
        }
    }
    return false;
}

void CountAllocation(const volatile void*, size_t) {
    if (!counting.load(std::memory_order_relaxed)) {
        return;
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    if (!InDriver(frames, count)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
void IgnoreFree(const volatile void*) {}

} // namespace
#endif

TEST_F(GlDeviceTest, AFrameOfSmallDrawsDoesNotAllocate) {
#if defined(__SANITIZE_ADDRESS__)
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);
    const auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < 3000; ++i) {
            const float x = static_cast<float>(i % 60);
            Quad(x, 0, x + 2, 2, 0xFFFFFFFF);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    frame();
    void* warm[4];
    backtrace(warm, 4); // loads the unwinder before the hooks run
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    allocations = 0;
    counting = true;
    frame();
    counting = false;
    EXPECT_EQ(allocations.load(), 0u);
    device->SetTexture(0, nullptr);
    texture->Release();
#else
    GTEST_SKIP() << "allocations are counted in address-sanitizer builds";
#endif
}
