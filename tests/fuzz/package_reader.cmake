# The package reader on arbitrary stored images.
vux_fuzz_target(fuzz_package_reader RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/PackageReaderFuzz.cpp
  LIBS vuxgame)
