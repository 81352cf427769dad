# Ground heights read on several threads under ThreadSanitizer.
vux_tsan_test(tsan_terrain_heights
  ${CMAKE_SOURCE_DIR}/tests/engine/world/terrain/HeightThreadsTest.cpp)
if(TARGET tsan_terrain_heights)
  target_link_libraries(tsan_terrain_heights PRIVATE Quorvane6_8)
endif()
