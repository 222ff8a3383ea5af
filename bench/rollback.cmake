# The rollback window's heaviest statements on the large seed, each beside hand-written SQLite.
travo_bench(bench_rollback SOURCES ${CMAKE_CURRENT_LIST_DIR}/rollback_queries.cpp
  LIBS travo_bench_large)
