// Mesa's llvmpipe keeps compiled code and driver state to the end of the
// process; leak checking is paused while an OpenGL context or window lives.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VUX_GL_LEAKS_PAUSE() __lsan_disable()
#define VUX_GL_LEAKS_RESUME() __lsan_enable()
#else
#define VUX_GL_LEAKS_PAUSE()
#define VUX_GL_LEAKS_RESUME()
#endif
