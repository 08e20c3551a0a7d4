// The one place that says where GL comes from: libepoxy on desktop builds. A build for the web
// swaps this include for the GLES 3 headers; nothing in the renderer calls desktop-only GL.
#pragma once

#include <epoxy/gl.h>
