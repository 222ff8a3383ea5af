# The listener under siege: one query's round trip on a quiet server and with 300 idle and 50
# slow sockets open, over real HTTP. net_probe.py beside it measures any travo-server binary.
travo_bench(bench_net
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_siege.cpp
          ${PROJECT_SOURCE_DIR}/tests/server/net/RawConnection.cpp
  LIBS travo_test_server)
