# The multiplayer record readers and the session's packet handler over
# arbitrary bytes. The entry files end in .cc so that the test program, which
# takes every .cpp, leaves them out.
vux_fuzz_target(fuzz_mp_records RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/MpRecordsFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_mp_packet_loop RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/MpPacketLoopFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_mp_file_chunks RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/MpFileChunkFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_mp_polys RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/MpPolysFuzz.cc
  LIBS vuxgame)
# The lobby's event handler over event sequences, and its room-data reader.
vux_fuzz_target(fuzz_lobby_events RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/LobbyEventsFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_lobby_room_data RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/net/fuzz/LobbyRoomDataFuzz.cc
  LIBS vuxgame)
