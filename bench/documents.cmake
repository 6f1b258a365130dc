# Benchmarks of the documents module.

# A 50 MB attached document stored with its record and read back, on SQLite
# and (given a server) PostgreSQL, against a bare file copy.
add_executable(bench_documents bench_documents.cpp)
target_link_libraries(bench_documents PRIVATE benchsupport pelora_documents pelora_dbsetup Qt6::Sql Qt6::Widgets)
