# OpenAL in the browser build is Emscripten's own, over WebAudio: nothing to find, one target
# named like the native one.
set(OpenAL_FOUND TRUE)
set(OPENAL_FOUND TRUE)
if(NOT TARGET OpenAL::OpenAL)
  add_library(OpenAL::OpenAL INTERFACE IMPORTED)
  target_link_options(OpenAL::OpenAL INTERFACE -lopenal)
endif()
