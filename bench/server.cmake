# Server benchmarks on the large seed: the group and quote windows' heaviest statements.
travo_bench(bench_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_queries.cpp
  LIBS travo_bench_large)
