# Client services and shared look: server access, pager, base window, messages, SQL text.
foreach(unit ServerError HttpTransport SoapCtrl MessageBoxes ErrorReporting SkinTitle BaseForm
             BaseDialog
             ImageList ItemHeightDelegate DateEdit ImageComboBox SqlText PageGuide TreeLineStyle
             FormWidgets
             DataModule)
  list(APPEND TRAVO_COMMON_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/${unit}.h ${CMAKE_CURRENT_LIST_DIR}/${unit}.cpp)
endforeach()
