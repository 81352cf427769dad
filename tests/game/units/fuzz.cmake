# Fuzz target of the rule tables: the first byte picks one of the eight files
# that the tables read, the rest is its text. The entry file ends in .cc so
# that the test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_rule_tables RUNS 10000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/units/fuzz/RuleTablesFuzz.cc
  LIBS vuxgame)

# Fuzz target of the unit tables: the first byte picks unitmodel.csv,
# unittype.csv or unitglobal.csv and the uniform level; the rest is its text,
# read over rows of the other two, and every class is then completed.
vux_fuzz_target(fuzz_unit_tables RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/units/fuzz/UnitTablesFuzz.cc
  LIBS vuxgame)

# Fuzz target of unit creation: each line of the input is one order-of-battle
# row made into units with the demo rule tables; the first byte sets the
# campaign map and the player's side.
vux_fuzz_target(fuzz_scenario_units RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/units/fuzz/ScenarioUnitsFuzz.cc
  LIBS vuxgame)
if(TARGET fuzz_scenario_units)
  target_compile_definitions(fuzz_scenario_units PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
endif()

# Fuzz target of unit orders: fixed-size order records (recipient, code,
# flags, argument, amount, pose, minimum morale, texts) sent to the regiments,
# courier unit and brigade of a small battle made with the demo rule tables.
vux_fuzz_target(fuzz_unit_orders RUNS 1500
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/units/fuzz/UnitOrdersFuzz.cc
  LIBS vuxgame)
if(TARGET fuzz_unit_orders)
  target_compile_definitions(fuzz_unit_orders PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
endif()
