# The drug-store window's page on the large seed.
travo_bench(bench_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_queries.cpp
  LIBS travo_bench_large)
