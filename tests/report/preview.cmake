# Tests of the preview window and the mail dialog.
pelora_add_test(tst_preview_window SOURCES tst_preview_window.cpp LIBS Vellium)
pelora_add_test(tst_preview_print DATABASE SOURCES tst_preview_print.cpp LIBS Vellium)
