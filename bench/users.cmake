# The group users window's candidate picker on the large seed.
travo_bench(bench_users SOURCES ${CMAKE_CURRENT_LIST_DIR}/users_queries.cpp
  LIBS travo_bench_large)
