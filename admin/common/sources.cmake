# Change-log viewers.
list(APPEND TRAVO_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MrgUpdateLog.h ${CMAKE_CURRENT_LIST_DIR}/MrgUpdateLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateLog.h ${CMAKE_CURRENT_LIST_DIR}/UpdateLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateLogLayout.h ${CMAKE_CURRENT_LIST_DIR}/UpdateLogLayout.cpp)
