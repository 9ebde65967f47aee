// Private to the renderer: the OpenGL functions. WebGL 2 and Android's libGLESv3 are OpenGL ES
// 3.0, linked in directly; elsewhere libepoxy finds the driver's functions at run time.
#pragma once

#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
