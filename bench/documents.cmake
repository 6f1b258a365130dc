# Benchmarks of the documents module.

# A 50 MB attached document stored with a new record, read back, stored
# over by an edit and read back again, on SQLite and (given a server)
# PostgreSQL, against a bare file copy; each direction within a few pieces
# of memory.
add_executable(bench_documents bench_documents.cpp)
target_link_libraries(bench_documents PRIVATE benchsupport pelora_documents pelora_dbsetup Qt6::Sql Qt6::Widgets)
