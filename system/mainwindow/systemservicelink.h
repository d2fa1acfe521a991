// The link through which the window posts to the "SystemService" library
// (interfaces/isystemservicelink.h): the library's own unless a test
// installed another.
#pragma once

#include "interfaces/isystemservicelink.h"

namespace mainwindow {

// The current link (never null).
ISystemServiceLink& SystemServiceLink();
// Installs a link (null restores the library's); returns the previous one.
// The caller keeps ownership.
ISystemServiceLink* SetSystemServiceLink(ISystemServiceLink* link);

}  // namespace mainwindow
