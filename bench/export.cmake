# Exporting a 100,000-row list to .xlsx and .csv beside a plain loop writing the same rows.
travo_bench(bench_export_lists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_lists.cpp
  LIBS TravoLibAdmin Qt6::Widgets PkgConfig::XLSXWRITER)
