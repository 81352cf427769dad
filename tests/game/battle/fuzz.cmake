# Fuzz target of the walks over an AI module's arrays: the input fills the
# play, personality and order arrays and the texts their names point to; the
# tables built from them answer the questions the game asks. The entry file
# ends in .cc so that the test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_ai_data RUNS 500
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/battle/fuzz/AiDataFuzz.cc
  LIBS vuxgame)

# Fuzz target of headquarters commands: records made from the input run
# through the headquarters of a small command, which must keep each unit in
# one list and every head count equal to the men below.
vux_fuzz_target(fuzz_headquarters_commands RUNS 2000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/battle/fuzz/HeadquartersFuzz.cc
  LIBS vuxgame)

# Fuzz target of the AI callback table: random entries 68-327 with random
# arguments (units of every class, fixture records or null); nothing may
# break, and a headquarters entry handed no headquarters answers 0.
vux_fuzz_target(fuzz_ai_entries RUNS 500
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/battle/fuzz/AiEntriesFuzz.cc
  LIBS vuxgame)

# Fuzz target of the battle command executor: records made from the input,
# with or without a peer's key, run in single play and as two peers; nothing
# may crash or hang, and only the current unit stays selected.
vux_fuzz_target(fuzz_command_executor RUNS 2000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/battle/fuzz/CommandExecutorFuzz.cc
  LIBS vuxgame)

# Fuzz target of the division's play: callbacks 280-297 and command records
# sent to a fixture division in random order, with a play table from the
# input; nothing may break, and a play assigns only the division's brigades.
vux_fuzz_target(fuzz_division_play RUNS 1000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/battle/fuzz/DivisionPlayFuzz.cc
  LIBS vuxgame)
