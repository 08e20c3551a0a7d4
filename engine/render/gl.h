// The one place that says where GL comes from: libepoxy's loader on desktop builds, the
// browser's WebGL 2 (which is OpenGL ES 3.0) in the Emscripten build. Nothing in the renderer
// calls desktop-only GL, so both builds share every other line of it.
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
