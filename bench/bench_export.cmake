# A whole paged list exported through the window's path against a plain loop, 100,000 and
# 600,000 rows, with the export's peak memory.
travo_bench(bench_export
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp
  LIBS travo_bench_library travo_server_core TravoLibAdmin Qt6::Widgets PkgConfig::XLSXWRITER)
