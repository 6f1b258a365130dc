pelora_add_test(tst_grid SOURCES tst_grid.cpp)
pelora_add_test(tst_tabcontrol SOURCES tst_tabcontrol.cpp)
pelora_add_test(tst_toolbar SOURCES tst_toolbar.cpp)
