# One static library per engine service folder, so a half-finished service cannot stop the
# others from building, and the engine/game boundary is a link-time fact.
#
# The engine's include root is a folder holding only engine/ (a link to the sources), not the
# repository root: an engine source that includes "game/..." does not compile. The check below
# proves it once at configure time.
set(SL_ENGINE_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include_roots/engine_only")
file(MAKE_DIRECTORY "${SL_ENGINE_INCLUDE_ROOT}")
if(NOT EXISTS "${SL_ENGINE_INCLUDE_ROOT}/engine")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/engine" "${SL_ENGINE_INCLUDE_ROOT}/engine" SYMBOLIC)
endif()

function(sl_check_engine_boundary)
  set(dir "${CMAKE_BINARY_DIR}/boundary_check")
  file(WRITE "${dir}/sees_engine.cpp" "#include \"engine/core/handle.h\"\nint main() { return 0; }\n")
  file(WRITE "${dir}/sees_game.cpp" "#include \"game/register_game.h\"\nint main() { return 0; }\n")
  try_compile(sees_engine "${dir}/engine" SOURCES "${dir}/sees_engine.cpp"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${SL_ENGINE_INCLUDE_ROOT}")
  try_compile(sees_game "${dir}/game" SOURCES "${dir}/sees_game.cpp"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${SL_ENGINE_INCLUDE_ROOT}")
  if(NOT sees_engine)
    message(FATAL_ERROR "engine boundary check: an engine header does not compile from the engine include root")
  endif()
  if(sees_game)
    message(FATAL_ERROR "engine boundary check: a game header compiles from the engine include root")
  endif()
  message(STATUS "Engine boundary: engine sources cannot include game headers")
endfunction()
sl_check_engine_boundary()
#   sl_engine_module(NAME [DEPS dep...] [PUBLIC_LIBS lib...])
function(sl_engine_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;EXTRA" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/${name}/*.cpp")
  foreach(x ${M_EXTRA})
    file(GLOB_RECURSE more CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/${x}/*.cpp")
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(engine_${name} STATIC ${srcs})
  target_include_directories(engine_${name} PUBLIC "${SL_ENGINE_INCLUDE_ROOT}")
  set(deps)
  foreach(d ${M_DEPS})
    if(TARGET engine_${d})
      list(APPEND deps engine_${d})
    endif()
  endforeach()
  target_link_libraries(engine_${name} PUBLIC ${deps} ${M_LIBS})
  set_property(GLOBAL APPEND PROPERTY SL_ENGINE_MODULES engine_${name})
endfunction()

# A test executable per folder under tests/, named after the folder path.
function(sl_test_folder dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${dir}")
  string(REPLACE "/" "_" tname "test_${rel}")
  add_executable(${tname} ${srcs})
  target_link_libraries(${tname} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  # Tests reach their own support headers (tests/support/...) from the repository root.
  target_include_directories(${tname} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${tname} PRIVATE SL_ASSETS_DIR="${SL_ASSETS_DIR}"
    SL_BINARY_DIR="${CMAKE_BINARY_DIR}" SL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
endfunction()
