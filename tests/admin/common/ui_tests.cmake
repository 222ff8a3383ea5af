# Client services and shared look: SQL text, server access, messages, base window, pager,
# uniform look, region cache.
set(ui_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/SqlTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoapCtrlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseDialogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormWidgetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormKitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordDeclarationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageGuideTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UniformStyleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegionCacheTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDriverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealServerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogFieldPaneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WholeListExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LongWorkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryCancelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TitleWidthTest.cpp)
travo_gtest(test_admin_common SOURCES ${ui_test_sources}
  LIBS TravoLibAdmin travo_qt_test_main travo_ui_test_support travo_test_server)
# The export test reads the workbooks back with zlib.
target_link_libraries(test_admin_common PRIVATE z)
# The whole-list export again with its server on PostgreSQL (skipped without a test server).
gtest_discover_tests(test_admin_common DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_SUFFIX .Postgres TEST_FILTER "WholeListExportTest.*"
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRAVO_TEST_SERVER_DB=postgresql")

# Pictures of both change-log viewers with their changed fields (not a test).
add_executable(logfield_shots ${CMAKE_CURRENT_LIST_DIR}/LogFieldShots.cpp)
target_include_directories(logfield_shots PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(logfield_shots PRIVATE
  TravoLibAdmin travo_test_server travo_ui_test_support Qt6::Test GTest::gtest)

# Pictures of the list export: pop-up menu, progress dialog, the file read back (not a test).
add_executable(export_shots ${CMAKE_CURRENT_LIST_DIR}/ExportShots.cpp)
target_include_directories(export_shots PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(export_shots PRIVATE
  TravoLibAdmin travo_test_server travo_ui_test_support Qt6::Test)

# The date box with a typed date and its calendar (not a test).
add_executable(dateedit_shots ${CMAKE_CURRENT_LIST_DIR}/DateEditShots.cpp)
target_include_directories(dateedit_shots PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(dateedit_shots PRIVATE
  TravoLibAdmin travo_test_server travo_ui_test_support Qt6::Test GTest::gtest)
