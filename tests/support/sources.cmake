# The platform-server fixture for tests that talk HTTP to a real server.
add_library(travo_test_server STATIC ${CMAKE_CURRENT_LIST_DIR}/TestServer.cpp)
target_include_directories(travo_test_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(travo_test_server PUBLIC travo_server_core travo_test_pg GTest::gtest)

# travo-server run as a program, for the tests of its command line, TLS and kills.
add_library(travo_test_server_process STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerProcess.cpp)
target_include_directories(travo_test_server_process PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(travo_test_server_process
  PRIVATE TRAVO_SERVER_BINARY="$<TARGET_FILE:travo-server>")
