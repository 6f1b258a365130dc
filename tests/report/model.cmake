# The report model and the two report controls.
pelora_add_test(tst_report_model SOURCES tst_report_model.cpp tst_report_fixtures.h LIBS Vellium)
pelora_add_test(tst_report_control SOURCES tst_report_control.cpp tst_report_fixtures.h LIBS Vellium)
pelora_add_test(tst_preview_control SOURCES tst_preview_control.cpp tst_report_fixtures.h LIBS Vellium)
