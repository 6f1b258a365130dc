pelora_add_test(tst_workbook SOURCES tst_workbook.cpp)
# The tests read the templates where they are edited, so they need no copy
# step and always see the current file.
target_compile_definitions(tst_workbook PRIVATE
  PELORA_REPORTFILES_SOURCE="${CMAKE_SOURCE_DIR}/ReportFiles")

# Every template with every value at its column's limit.
pelora_add_test(tst_templatefit SOURCES tst_templatefit.cpp)
target_compile_definitions(tst_templatefit PRIVATE
  PELORA_REPORTFILES_SOURCE="${CMAKE_SOURCE_DIR}/ReportFiles")
