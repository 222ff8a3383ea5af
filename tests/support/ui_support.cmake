# Fixtures for client tests: a scripted HTTP server, a message-box recorder, a modal driver,
# the library's server access pointed at a test server for one scope, and the window fixture
# that puts them together over a real server; operator input events and the demo-platform
# fixture of the operator-task suites.
add_library(travo_ui_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedServer.h ${CMAKE_CURRENT_LIST_DIR}/ScriptedServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxRecorder.h ${CMAKE_CURRENT_LIST_DIR}/MessageBoxRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteLog.h
  ${CMAKE_CURRENT_LIST_DIR}/SoapCtrlSession.h ${CMAKE_CURRENT_LIST_DIR}/SoapCtrlSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShotSession.h ${CMAKE_CURRENT_LIST_DIR}/ShotSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFixture.h ${CMAKE_CURRENT_LIST_DIR}/WindowFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperatorInput.h ${CMAKE_CURRENT_LIST_DIR}/OperatorInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperatorFixture.h ${CMAKE_CURRENT_LIST_DIR}/OperatorFixture.cpp)
target_include_directories(travo_ui_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(travo_ui_test_support PUBLIC
  TravoLibAdmin travo_test_server Qt6::Widgets Qt6::Test PkgConfig::HTTPLIB
  nlohmann_json::nlohmann_json Threads::Threads GTest::gtest)
