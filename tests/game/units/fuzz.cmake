# Fuzz target of the rule tables: the first byte picks one of the eight files
# that the tables read, the rest is its text. The entry file ends in .cc so
# that the test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_rule_tables RUNS 10000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/units/fuzz/RuleTablesFuzz.cc
  LIBS vuxgame)
