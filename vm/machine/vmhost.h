// Services the machine asks the main system for: the window poll and the
// shutdown request (declared with the window's services), and the start-up
// settings, paths and debug mode (declared with the main system).  All are
// borrowed objects, not reference counted.
#pragma once

#include "system/mainsystem/interfaces.h"
#include "system/mainwindow/services.h"
