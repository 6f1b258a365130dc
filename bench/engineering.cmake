# Benchmarks of the engineering module.

# The engineering equipment window opened on 29 000 records across its five
# registers against the bare reads of the same rows, a search listing every
# item, a switch to the repair log and a saved edit there, on SQLite and
# (given a server) PostgreSQL. It registers the report library built beside
# it, which the window needs.
add_executable(bench_frmgsgl bench_frmgsgl.cpp)
target_link_libraries(bench_frmgsgl PRIVATE benchsupport pelora_shell pelora_dbsetup Qt6::Sql Qt6::Widgets Qt6::Test)
add_dependencies(bench_frmgsgl Vellium vellium-register)
