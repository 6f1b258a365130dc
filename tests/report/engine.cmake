# The layout engine.
pelora_add_test(tst_engine SOURCES tst_engine.cpp tst_engine_fixtures.h LIBS Vellium)

# The display-pattern formatter and the formula interpreter.
pelora_add_test(tst_format SOURCES tst_format.cpp LIBS Vellium)
pelora_add_test(tst_script SOURCES tst_script.cpp LIBS Vellium)

# The formula parser under random input. With clang it is a libFuzzer target;
# otherwise a small driver mutates a seed corpus for a bounded time and
# number of inputs and fails on a crash, a hang or an unexpected exception.
add_executable(fuzz_script fuzz_script.cpp)
target_link_libraries(fuzz_script PRIVATE Vellium Qt6::Core)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND PELORA_LIBFUZZER)
  target_compile_definitions(fuzz_script PRIVATE PELORA_LIBFUZZER)
  target_compile_options(fuzz_script PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_script PRIVATE -fsanitize=fuzzer)
else()
  add_test(NAME fuzz_script COMMAND fuzz_script --seconds 20 --runs 200000)
  set_tests_properties(fuzz_script PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 120)
endif()

# The engine on both databases: table and query sources with formulas the
# database computes.
pelora_add_test(tst_engine_sql DATABASE SOURCES tst_engine_sql.cpp tst_engine_fixtures.h LIBS Vellium)
