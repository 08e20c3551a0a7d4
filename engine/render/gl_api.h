// Where the GL declarations come from: libepoxy's loader in native builds, the browser's
// WebGL 2 (which is OpenGL ES 3.0) in the Emscripten build. Render code includes this, never a
// loader header directly, so both builds share every line of it.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

namespace sl {
inline bool glContextIsDesktop() { return false; }
inline int glContextVersion() { return 30; }  // WebGL 2 is ES 3.0
}  // namespace sl
#else
#include <epoxy/gl.h>

namespace sl {
inline bool glContextIsDesktop() { return epoxy_is_desktop_gl(); }
inline int glContextVersion() { return epoxy_gl_version(); }
}  // namespace sl
#endif
