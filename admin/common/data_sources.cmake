# Client data layer: data sets, filter, models, grid and tree views, grid helpers.
list(APPEND TRAVO_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClientDataSet.h
  ${CMAKE_CURRENT_LIST_DIR}/ClientDataSet.cpp
)
