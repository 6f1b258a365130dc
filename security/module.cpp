// The entry through which the main window opens this module's window.
#include "shell/modulewindows.h"
