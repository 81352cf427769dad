# Helpers shared by the subsystem folders.

# Collects every C++ source below DIR into VAR, leaving out program entry files
# (main.cpp), which belong to their executable.
function(vux_glob_sources var dir)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER _found EXCLUDE REGEX "/main\\.cpp$")
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# One GoogleTest program for the test sources below DIR, run by CTest, which
# fails when a thread is left running after its last test.
#   vux_test_program(NAME DIR LIBS ...)
function(vux_test_program name dir)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${name} ${_tests} ${CMAKE_SOURCE_DIR}/tests/support/NoThreadsLeft.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VUX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # In a unity build GCC warns of fixtures in anonymous namespaces, which are fine here.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                       "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;VUX_HEADLESS=1")
endfunction()

# A ThreadSanitizer check built from an explicit list of sources (thread flavour only).
# The sanitizer keeps a thread of its own and reports unjoined threads itself,
# so these checks go without the test programs' thread check.
#   vux_tsan_test(NAME SOURCES ...)
function(vux_tsan_test name)
  if(NOT VUX_SANITIZE STREQUAL "thread")
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS tsan)
endfunction()

# A libFuzzer target built from an explicit list of sources (fuzz flavour only),
# run for a fixed number of inputs from the seeds in tests/fixtures/fuzz/NAME; what
# it finds on the way goes to the build tree, never into the sources. The
# entropic schedule is off: its bookkeeping over the game's many coverage
# features costs more than the inputs themselves. LIBS names
# the project libraries it links (vuxgame, Quorvane6_8, vuxplatform).
#   vux_fuzz_target(NAME RUNS n SOURCES ... [LIBS ...])
function(vux_fuzz_target name)
  if(NOT VUX_SANITIZE STREQUAL "fuzz")
    return()
  endif()
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS" ${ARGN})
  # The game's targets hold the clock, so that its waits move it instead.
  if("vuxgame" IN_LIST F_LIBS)
    list(APPEND F_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/FuzzHeldClock.cc)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(_found ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${_found})
  add_test(NAME ${name} COMMAND ${name} -runs=${F_RUNS} -seed=1 -entropic=0 ${_found}
                                ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# Every target defined in DIR or the folders below it, into VAR.
function(vux_targets_below var dir)
  get_property(_found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_folder ${_folders})
    vux_targets_below(_below ${_folder})
    list(APPEND _found ${_below})
  endforeach()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()
