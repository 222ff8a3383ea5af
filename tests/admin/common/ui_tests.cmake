# Client services and shared look: SQL text, server access, messages, base window, pager,
# uniform look, region cache.
travo_gtest(test_admin_common
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SqlTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoapCtrlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBoxesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BaseFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageGuideTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UniformStyleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionCacheTest.cpp
  LIBS TravoLibAdmin travo_qt_test_main travo_ui_test_support)
