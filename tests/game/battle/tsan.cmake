# The sight pass of a mixed battle on pools of one, two and eight workers
# against the same pass inline, under ThreadSanitizer.
vux_tsan_test(tsan_battle_sight
  ${CMAKE_SOURCE_DIR}/tests/game/battle/SightPassTest.cpp)
if(TARGET tsan_battle_sight)
  target_link_libraries(tsan_battle_sight PRIVATE vuxgame)
  target_compile_definitions(tsan_battle_sight PRIVATE
                             VUX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()
# The demo battle on eight workers against one. It plays on the demo content
# that the address flavour builds into the content folder, with the demo AI
# plug-in built here into the modules folder beside the check.
vux_tsan_test(tsan_battle_demo
  ${CMAKE_SOURCE_DIR}/tests/game/battle/DemoThreadsTest.cpp)
if(TARGET tsan_battle_demo)
  if(NOT TARGET VuxDemoAI)
    add_subdirectory(${CMAKE_SOURCE_DIR}/plugins/demoai ${CMAKE_BINARY_DIR}/plugins/demoai)
  endif()
  add_dependencies(tsan_battle_demo VuxDemoAI)
  target_link_libraries(tsan_battle_demo PRIVATE vuxgame)
  target_compile_definitions(tsan_battle_demo PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  set_tests_properties(tsan_battle_demo PROPERTIES ENVIRONMENT
                       "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;VUX_HEADLESS=1;VUX_RANDOM_SEED=1")
endif()
