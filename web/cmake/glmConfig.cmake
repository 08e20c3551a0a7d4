# Header-only libraries of the browser build: the host's Debian headers, linked into the
# dependency cache's include folder by web/deps.sh.
include_guard(GLOBAL)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${SL_WEB_DEPS}/include")
