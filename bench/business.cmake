# Business servlet: round trips of typical posts over HTTP to an in-process server.
travo_bench(bench_business
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/business_posts.cpp
  LIBS travo_bench_demo)
