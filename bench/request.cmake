# The fixed cost of a small list's request, measured step by step on the large seed.
travo_bench(bench_request_steps SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_steps.cpp
  LIBS travo_bench_large)
