# The shared random table drawn from several threads under ThreadSanitizer.
vux_tsan_test(tsan_engine_rand
  ${CMAKE_SOURCE_DIR}/engine/core/QVMath.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/D3DXMath.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/Random.cpp
  ${CMAKE_SOURCE_DIR}/tests/engine/core/RandThreadsTest.cpp)
