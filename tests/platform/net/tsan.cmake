# The network peer's service thread beside the callers' threads, under
# ThreadSanitizer: the peer tests with the peer's own sources.
vux_tsan_test(tsan_net_peer
  ${CMAKE_SOURCE_DIR}/platform/net/NetPeer.cpp
  ${CMAKE_SOURCE_DIR}/platform/net/NetChallenge.cpp
  ${CMAKE_SOURCE_DIR}/platform/net/NetLatency.cpp
  ${CMAKE_SOURCE_DIR}/platform/net/NetTypes.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/Log.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/net/NetPeerTest.cpp)
if(TARGET tsan_net_peer)
  target_link_libraries(tsan_net_peer PRIVATE PkgConfig::NETTLE PkgConfig::ENET)
endif()
