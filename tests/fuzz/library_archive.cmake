# Malformed library archives: the engine's archive reader and file over
# arbitrary bytes.
vux_fuzz_target(fuzz_library_archive RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/LibraryArchiveFuzz.cpp
  LIBS Quorvane6_8)
