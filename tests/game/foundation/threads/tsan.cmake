# The worker pool under ThreadSanitizer: its own sources, its edge cases and
# the stress tests.
vux_tsan_test(tsan_thread_pool
  ${CMAKE_SOURCE_DIR}/game/foundation/threads/JobQueue.cpp
  ${CMAKE_SOURCE_DIR}/game/foundation/threads/ThreadPool.cpp
  ${CMAKE_SOURCE_DIR}/game/foundation/threads/WorkerThread.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/foundation/threads/PoolStressTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/foundation/threads/ThreadPoolTest.cpp)
