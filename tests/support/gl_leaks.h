// The GL driver keeps a few allocations past its unloading that cannot be suppressed by name;
// what it allocates while a test holds a context is left out of the leak report, everything
// else in the binary is still checked.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define SL_GL_LEAKS_IGNORED_BEGIN() __lsan_disable()
#define SL_GL_LEAKS_IGNORED_END() __lsan_enable()
#else
#define SL_GL_LEAKS_IGNORED_BEGIN() ((void)0)
#define SL_GL_LEAKS_IGNORED_END() ((void)0)
#endif
