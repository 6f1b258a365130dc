# Tests of the preview window and the mail dialog. The mail goes to an SMTP
# sink the test runs on the loopback.
find_package(Qt6 REQUIRED COMPONENTS Network)
pelora_add_test(tst_preview_window SOURCES tst_preview_window.cpp LIBS Vellium)
pelora_add_test(tst_preview_print DATABASE SOURCES tst_preview_print.cpp tst_mail_sink.h LIBS Vellium Qt6::Network)
pelora_add_test(tst_mail SOURCES tst_mail.cpp tst_mail_sink.h tst_report_fixtures.h LIBS Vellium Qt6::Network)
