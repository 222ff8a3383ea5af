# The announcement window's heaviest statements on the large seed.
travo_bench(bench_affiche SOURCES ${CMAKE_CURRENT_LIST_DIR}/affiche_queries.cpp
  LIBS travo_bench_large)
