# The cursor-file decoder on arbitrary bytes. The entry file ends in .cc so
# that the platform test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_cursor_file RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/platform/win32/CursorFileFuzz.cc
  LIBS vuxplatform)
