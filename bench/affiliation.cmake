# The affiliation window on the large seed: the whole tree through the query servlet beside
# SQLite, and the window building its tree from the answer.
travo_bench(bench_affiliation SOURCES ${CMAKE_CURRENT_LIST_DIR}/affiliation_queries.cpp
  LIBS travo_bench_large travo_bench_library TravoLibAdmin Qt6::Widgets)
