// What the main window needs of the "SystemService" library: whether its
// state exists, whether the script handles closing itself, and its system
// message queue.  The library installs its link when it starts; until one is
// installed the window uses the main system's stand-in queue and the script
// never handles closing.
#pragma once

#include <string>

namespace mainwindow {

class ISystemServiceLink {
public:
  // The library's state exists and is initialised.
  virtual bool StateExists() = 0;
  // The script asked to be told of close requests instead of the window
  // closing.
  virtual bool ScriptHandlesClose() = 0;
  virtual void PostCode(int code) = 0;
  virtual void PostText(const std::string& text) = 0;
  virtual ~ISystemServiceLink() = default;
};

// The current link (never null).
ISystemServiceLink& SystemServiceLink();
// The link used while none is installed: defined by the library (a stand-in
// until the library lands).
ISystemServiceLink& DefaultSystemServiceLink();
// Installs a link (null restores the default); returns the previous one.  The
// caller keeps ownership.
ISystemServiceLink* SetSystemServiceLink(ISystemServiceLink* link);

// System-message codes the window posts.
inline constexpr int kSystemMessageReload = 4;
inline constexpr int kSystemMessageSaveSnapshot = 5;
inline constexpr int kSystemMessageLoadSnapshot = 6;
inline constexpr int kSystemMessageClose = 7;
inline constexpr int kSystemMessageUser = 8;
inline constexpr int kSystemMessageDropFiles = 9;

}  // namespace mainwindow
