# Benchmarks of the documents module.

# A 50 MB attached document stored with a new record, read back, stored
# over by an edit and read back again, on SQLite and (given a server)
# PostgreSQL, against a bare file copy; each direction within a few pieces
# of memory.
add_executable(bench_documents bench_documents.cpp)
target_link_libraries(bench_documents PRIVATE benchsupport pelora_documents pelora_dbsetup Qt6::Sql Qt6::Widgets)

# The document view on RTF files made to keep its reader busy: code pages
# named again and again, fonts, deep nesting, pictures before the text, and
# a second reading; 100 ms a megabyte at most.
add_executable(bench_documentview bench_documentview.cpp)
target_link_libraries(bench_documentview PRIVATE benchsupport platform Qt6::Widgets)
