# The window kit, one line per kind; a unit is its .h and .cpp, a header-only unit its .h.
set(TRAVO_COMMON_UNITS
  data/ClientDataSet data/FieldValue data/FilterExpression data/DataSetFile data/DataSetOperate
  data/GridColumnList data/DataSetModel data/DataSetTreeModel data/MasterDetailTreeModel
  data/CellFormat
  data/DataSetGroupModel views/GroupedGridView views/ButtonEdit
  views/DataGridView views/TreeListView views/MasterDetailView views/DataSetDelegate
  views/FixedRowHeightDelegate views/ItemHeightDelegate views/PageGuide views/ImageComboBox
  views/DateEdit views/GridFunctions views/FixedBand views/EmptyListText
  server/RunParam server/BusinessPost server/HttpTransport server/SoapCtrl server/ServerError
  server/SqlText server/LongWork server/ServerMessages server/GroupSql server/ListLoad
  server/RegionCache
  forms/BaseForm forms/BaseDialog forms/ActionTable forms/PostFeedback forms/RecordForm forms/RecordDeclaration forms/SearchPage
  forms/SkinTitle forms/FormWidgets forms/MessageBoxes forms/ErrorReporting forms/MrgUpdateLog
  forms/UpdateLog forms/UpdateLogLayout forms/TreeCodeBox forms/RecordDialogBody
  forms/FieldChangeWatch
  forms/LogFieldPane forms/SearchTree forms/TreeListPage forms/FrmOrgSelect forms/FrmRegionSelect
  look/DataModule look/ImageList look/TreeLineStyle
  views/ListExport views/ListLayout)
set(TRAVO_COMMON_HEADERS data/GridColumn.h views/ViewSettings.h views/DataSetView.h
  data/DataSetItemModel.h data/NamedDataSet.h server/MessageKind.h
  server/QueryOrigin.h)

set(TRAVO_COMMON_SOURCES "")
foreach(unit ${TRAVO_COMMON_UNITS})
  list(APPEND TRAVO_COMMON_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/${unit}.h ${CMAKE_CURRENT_LIST_DIR}/${unit}.cpp)
endforeach()
foreach(header ${TRAVO_COMMON_HEADERS})
  list(APPEND TRAVO_COMMON_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${header})
endforeach()

# Lists are exported to .xlsx through Debian's libxlsxwriter.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
set(TRAVO_COMMON_LIBS PkgConfig::XLSXWRITER)
