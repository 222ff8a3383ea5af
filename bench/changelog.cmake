# Change log with changed fields: business posts from 8 clients with and without the field
# recording.
travo_bench(bench_changelog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/changelog_posts.cpp
  LIBS travo_bench_demo)
