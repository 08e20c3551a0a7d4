include_guard(GLOBAL)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE "${SL_WEB_DEPS}/include")
