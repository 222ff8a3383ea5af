# Client data layer: filling grid and tree models from a query answer.
travo_bench(bench_client_models
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_models.cpp
  LIBS TravoLibAdmin Qt6::Widgets)
