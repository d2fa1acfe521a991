// The per-game stores the main window writes before every engine restart
// and when it closes, while their components still exist.
#pragma once

namespace mainwindow {

// The CommonSystemData store, then the message-skip store; each reports its
// own failure to the user.
void SaveSharedStores();

}  // namespace mainwindow
