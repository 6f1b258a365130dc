# Tests of the preview window and the mail dialog.
pelora_add_test(tst_preview_window SOURCES tst_preview_window.cpp LIBS Vellium)
