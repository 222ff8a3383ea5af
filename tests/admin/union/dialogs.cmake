# The group dialogs and the two pickers, against a real server over a small fixture database
# (a scripted server where an answer cannot be provoked).
travo_gtest(test_union_dialogs
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DialogFixture.h ${CMAKE_CURRENT_LIST_DIR}/DialogFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogSqlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionSelectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrgSelectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniUnionEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniUnionOrgEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniUnionOrgNewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniMemberTypeTest.cpp
  LIBS TravoLibAdmin travo_qt_test_main travo_test_server travo_ui_test_support)

# Pictures of the dialogs for a look by eye (not a test).
add_executable(union_dialog_shots
  ${CMAKE_CURRENT_LIST_DIR}/DialogShots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogFixture.h ${CMAKE_CURRENT_LIST_DIR}/DialogFixture.cpp)
target_include_directories(union_dialog_shots PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(union_dialog_shots PRIVATE
  TravoLibAdmin travo_test_server travo_ui_test_support Qt6::Test GTest::gtest)
