# The browser build: Debian's Emscripten, plus the libraries web/deps.sh built into its cache
# (SL_WEB_DEPS) and package files for the header-only libraries taken from the host.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# ./run web names the cache folder in the environment; it wins over an older configure's.
if(DEFINED ENV{SL_WEB_DEPS} AND NOT "$ENV{SL_WEB_DEPS}" STREQUAL "")
  set(SL_WEB_DEPS "$ENV{SL_WEB_DEPS}")
endif()
if(NOT EXISTS "${SL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "SL_WEB_DEPS='${SL_WEB_DEPS}' holds no web libraries: build them with ./run web")
endif()
set(SL_WEB_DEPS "${SL_WEB_DEPS}" CACHE PATH "libraries built by web/deps.sh" FORCE)
list(APPEND CMAKE_FIND_ROOT_PATH "${SL_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${SL_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
foreach(p glm fmt spdlog nlohmann_json CLI11 SDL2)
  set(${p}_DIR "${CMAKE_CURRENT_LIST_DIR}/cmake" CACHE PATH "" FORCE)
endforeach()

# Exceptions carry the content readers' error paths; coroutines need tail calls; web/compat
# fills the two gaps of this Emscripten's libraries (<coroutine>, <AL/alext.h>).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -mtail-call -isystem ${CMAKE_CURRENT_LIST_DIR}/compat")
set(CMAKE_C_FLAGS_INIT "-mtail-call")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -mtail-call")
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-deprecated-experimental-coroutine")

# Our find modules first (OpenAL with the native build's target name).
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/cmake/modules")
