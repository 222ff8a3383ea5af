# SQLite beside PostgreSQL: the heaviest window statements on the large seed and business
# posts from 8 clients without and with the changed fields (PostgreSQL from TRAVO_BENCH_PG_URI
# or TRAVO_TEST_PG_URI).
travo_bench(bench_pg SOURCES ${CMAKE_CURRENT_LIST_DIR}/pg_backends.cpp
  LIBS travo_bench_large PkgConfig::PQ)
