# The stock-open window's and its add dialog's heaviest statements on the large seed.
travo_bench(bench_stock SOURCES ${CMAKE_CURRENT_LIST_DIR}/stock_queries.cpp
  LIBS travo_bench_large)
