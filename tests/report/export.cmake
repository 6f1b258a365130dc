# Tests of the exports (text, dBase, spreadsheet, database, HTML, grid).
# The dBase files are read back with the library that writes them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EXPORT_SHAPELIB REQUIRED IMPORTED_TARGET shapelib)
pelora_add_test(tst_export SOURCES tst_export.cpp tst_engine_fixtures.h tst_export_fixtures.h LIBS Vellium Qt6::Sql PkgConfig::EXPORT_SHAPELIB SQLite::SQLite3)
