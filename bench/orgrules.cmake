# The organisation rule window's statements on the large seed.
travo_bench(bench_orgrules SOURCES ${CMAKE_CURRENT_LIST_DIR}/orgrules_queries.cpp
  LIBS travo_bench_large)
