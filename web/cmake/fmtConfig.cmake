include_guard(GLOBAL)
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt INTERFACE "${SL_WEB_DEPS}/include")
