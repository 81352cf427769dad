# The RIFF WAVE reader over arbitrary bytes. The entry file ends in .cc so
# that the platform test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_riff_wave RUNS 20000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/mmsystem/fuzz/RiffWaveFuzz.cc
  ${CMAKE_SOURCE_DIR}/platform/mmsystem/RiffWave.cpp)
