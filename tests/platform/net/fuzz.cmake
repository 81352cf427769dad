# The network peer's handshake and message intake over arbitrary messages from
# a raw connection on 127.0.0.1. The entry file ends in .cc so that the
# platform test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_net_handshake RUNS 1500
  SOURCES ${CMAKE_SOURCE_DIR}/tests/platform/net/fuzz/NetHandshakeFuzz.cc
  LIBS vuxplatform PkgConfig::ENET)
