# Ground queries from the worker pool beside the main thread, under
# ThreadSanitizer.
vux_tsan_test(tsan_map_ground
  ${CMAKE_SOURCE_DIR}/tests/game/map/GroundThreadsTest.cpp)
if(TARGET tsan_map_ground)
  target_link_libraries(tsan_map_ground PRIVATE vuxgame)
endif()

# The troop sight test on the worker pool beside the main thread.
vux_tsan_test(tsan_map_sight
  ${CMAKE_SOURCE_DIR}/tests/game/map/SightThreadsTest.cpp)
if(TARGET tsan_map_sight)
  target_link_libraries(tsan_map_sight PRIVATE vuxgame)
endif()

# The pair cache of the sight answers on the worker pool.
vux_tsan_test(tsan_map_los
  ${CMAKE_SOURCE_DIR}/tests/game/map/LosThreadsTest.cpp)
if(TARGET tsan_map_los)
  target_link_libraries(tsan_map_los PRIVATE vuxgame)
endif()
