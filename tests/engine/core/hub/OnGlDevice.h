// A hub fixture run on the OpenGL device (SDL's offscreen driver in tests)
// instead of the memory device.
#pragma once

#include "tests/support/GlLeaks.h"

#include <cstdlib>

template <class HubFixture> class OnGlDevice : public HubFixture {
protected:
    void SetUp() override {
        VUX_GL_LEAKS_PAUSE();
        setenv("VUX_DEVICE", "gl", 1);
        HubFixture::SetUp();
    }
    void TearDown() override {
        HubFixture::TearDown();
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }
};
