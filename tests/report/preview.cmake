# Tests of the preview window and the mail dialog.
