# Fuzz target of the command parser, the key-binding split and the record's
# text form.
vux_fuzz_target(fuzz_command_parser RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/app/fuzz/CommandParserFuzz.cc
  LIBS vuxgame)
