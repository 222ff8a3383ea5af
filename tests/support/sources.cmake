# The platform-server fixture for tests that talk HTTP to a real server.
add_library(travo_test_server STATIC ${CMAKE_CURRENT_LIST_DIR}/TestServer.cpp)
target_include_directories(travo_test_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(travo_test_server PUBLIC travo_server_core travo_test_pg GTest::gtest)
