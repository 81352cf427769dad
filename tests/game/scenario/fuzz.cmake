# Fuzz target of the order-of-battle files: the first byte picks a master
# file, a scenario over a fixed master or a sandbox file; the rest is its
# text. The store then builds its tree, keeps its command rows and runs the
# row operations. The entry file ends in .cc so that the test program, which
# takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_oob_files RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/OobFilesFuzz.cc
  LIBS vuxgame)
# Fuzz target of the high-score files: the text is the entry of each of the
# four files, whose lists and score variables are then filled.
vux_fuzz_target(fuzz_high_score_files RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/HighScoreFilesFuzz.cc
  LIBS vuxgame)
