# Client data layer: data sets, filter, models, grid and tree views, grid helpers.
list(APPEND TRAVO_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClientDataSet.h
  ${CMAKE_CURRENT_LIST_DIR}/ClientDataSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterExpression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CellFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridColumnList.h
  ${CMAKE_CURRENT_LIST_DIR}/GridColumnList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetModel.h
  ${CMAKE_CURRENT_LIST_DIR}/DataSetModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetTreeModel.h
  ${CMAKE_CURRENT_LIST_DIR}/DataSetTreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/DataSetDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataGridView.h
  ${CMAKE_CURRENT_LIST_DIR}/DataGridView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeListView.h
  ${CMAKE_CURRENT_LIST_DIR}/TreeListView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MasterDetailTreeModel.h
  ${CMAKE_CURRENT_LIST_DIR}/MasterDetailTreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MasterDetailView.h
  ${CMAKE_CURRENT_LIST_DIR}/MasterDetailView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetOperate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridFunctions.cpp
)
