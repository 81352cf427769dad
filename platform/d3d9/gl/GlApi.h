// The OpenGL 3.3 core entry points, declared by the system's core profile
// header and resolved by the linker against the OpenGL library.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
