# Fuzz target of the order-of-battle files: the first byte picks a master
# file, a scenario over a fixed master or a sandbox file; the rest is its
# text. The store then builds its tree, keeps its command rows and runs the
# row operations. The entry file ends in .cc so that the test program, which
# takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_oob_files RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/OobFilesFuzz.cc
  LIBS vuxgame)
# Fuzz target of the sandbox generator: fuzzed master rows and OBJECTIVES
# lines, with the menu's choices and the map's size from the first two bytes,
# generate a whole scenario folder.
vux_fuzz_target(fuzz_sandbox RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/SandboxFuzz.cc
  LIBS vuxgame)
# Fuzz target of the map locations: the first byte picks a maplocations.csv,
# whose locations then run frames, surveys, commands and the views, or an
# objective tip format for the format checker.
vux_fuzz_target(fuzz_map_locations RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/MapLocationsFuzz.cc
  LIBS vuxgame)

# Fuzz target of the battle script: the first byte picks the multiplayer role
# and seeds the draws; the rest is a battlescript.csv, whose events then fire
# by time, by every trigger and through the units' pending events.
vux_fuzz_target(fuzz_battle_script RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/BattleScriptFuzz.cc
  LIBS vuxgame)
# Fuzz target of the high-score files: the text is the entry of each of the
# four files, whose lists and score variables are then filled.
vux_fuzz_target(fuzz_high_score_files RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/HighScoreFilesFuzz.cc
  LIBS vuxgame)
# Fuzz target of the saved records: the first byte picks a unit record of a
# line class, a unit's or a headquarters' links, the battle script or the
# casualty sprites, and the file version; the rest is loaded as that record
# over a roster of three units, whose lists must hold roster units only.
vux_fuzz_target(fuzz_save_records RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/SaveRecordsFuzz.cc
  LIBS vuxgame)
# Fuzz target of the campaign file: the bytes are loaded as a .camp file; a
# refused file leaves the record as it was, a loaded one keeps only its own
# save names, survives the record operations and stores back to itself.
vux_fuzz_target(fuzz_campaign_file RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/CampaignFileFuzz.cc
  LIBS vuxgame)
# Fuzz target of saved games: the bytes are loaded as a saved game over a flat
# map with a fort, and read as a load-list entry; seeded with saves of small
# battles.
vux_fuzz_target(fuzz_saved_game RUNS 2000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/SavedGameFuzz.cc
  LIBS vuxgame)
if(TARGET fuzz_saved_game)
  target_compile_definitions(fuzz_saved_game PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
endif()
# Fuzz target of the carried-over state: the bytes are loaded as a state file
# over a brigade of two regiments; a refused file changes nothing.
vux_fuzz_target(fuzz_carry_over RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/CarryOverFuzz.cc
  LIBS vuxgame)
# Fuzz target of the replays: the text is read as a list entry, started as a
# replay and read by the level load, then played at several speeds; seeded
# with a small recording.
vux_fuzz_target(fuzz_replay RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/ReplayFuzz.cc
  LIBS vuxgame)
foreach(_target fuzz_carry_over fuzz_replay)
  if(TARGET ${_target})
    target_compile_definitions(${_target} PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  endif()
endforeach()
# Fuzz target of the armies' start places: fuzzed "SOUNDS" lines of the
# campaign map table place a small order of battle.
vux_fuzz_target(fuzz_place_armies RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/scenario/fuzz/PlaceArmiesFuzz.cc
  LIBS vuxgame)
