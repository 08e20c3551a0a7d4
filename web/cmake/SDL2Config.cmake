# SDL2 as web/deps.sh builds it: static, no threads, the browser's own video, audio and input.
include_guard(GLOBAL)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${SL_WEB_DEPS}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${SL_WEB_DEPS}/include/SDL2")
