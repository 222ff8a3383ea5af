# Every window's heaviest statement on the large seed, SQLite and PostgreSQL, beside the plain
# and the best hand-written query, with the ratios; and the order list's growth.
travo_bench(bench_platform_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_scale.cpp
  LIBS travo_bench_large PkgConfig::PQ)
