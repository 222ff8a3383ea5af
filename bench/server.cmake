# Server benchmarks on the large seed, generated once into a cache file in the build folder.
travo_bench(bench_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_queries.cpp
  LIBS travo_server_core)
target_compile_definitions(bench_server PRIVATE
  TRAVO_BENCH_LARGE_DB="${CMAKE_BINARY_DIR}/bench-large.db")
