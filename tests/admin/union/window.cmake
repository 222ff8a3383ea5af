# The group management window, its product and rule dialogs and the change-log viewers,
# against a real server over a fixture database.
travo_gtest(test_union_window
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UnionFixture.h ${CMAKE_CURRENT_LIST_DIR}/UnionFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniUnionWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniProductTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RuleAndLogTest.cpp
  LIBS TravoLibAdmin travo_qt_test_main travo_ui_test_support travo_test_server SQLite::SQLite3)
