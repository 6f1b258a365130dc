# Benchmarks of the service module.

# The customer-service window opened on 30 000 records across its four
# registers, against the bare reads of the same rows.
add_executable(bench_frmkhfw bench_frmkhfw.cpp)
target_link_libraries(bench_frmkhfw PRIVATE benchsupport pelora_shell pelora_dbsetup Qt6::Sql Qt6::Widgets)
