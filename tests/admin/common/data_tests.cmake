# Data layer: data sets, filter, file format, models, views, grid helpers.
travo_gtest(test_admin_data
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClientDataSetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterExpressionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataSetFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataSetModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataSetTreeModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridColumnListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataGridViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeListViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MasterDetailViewTest.cpp
  LIBS TravoLibAdmin travo_qt_test_main)
