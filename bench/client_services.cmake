# Client server access: decoding a query answer into a data set, and a business post's round
# trip, over real HTTP to an in-process scripted server.
travo_bench(bench_client_services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_services.cpp
  LIBS TravoLibAdmin travo_ui_test_support)
