# The sight pass of a mixed battle on pools of one, two and eight workers
# against the same pass inline, under ThreadSanitizer.
vux_tsan_test(tsan_battle_sight
  ${CMAKE_SOURCE_DIR}/tests/game/battle/SightPassTest.cpp)
if(TARGET tsan_battle_sight)
  target_link_libraries(tsan_battle_sight PRIVATE vuxgame)
  target_compile_definitions(tsan_battle_sight PRIVATE
                             VUX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()
