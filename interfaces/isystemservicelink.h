// What the main window needs of the "SystemService" library: whether its
// state exists, whether the script handles closing itself, and its system
// message queue.  The library defines the default link; the window reaches
// it through mainwindow::SystemServiceLink (system/mainwindow), which tests
// may redirect.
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

// The library's own link (defined by the "SystemService" library).
ISystemServiceLink& DefaultSystemServiceLink();

// System-message codes the window posts.
inline constexpr int kSystemMessageReload = 4;
inline constexpr int kSystemMessageSaveSnapshot = 5;
inline constexpr int kSystemMessageLoadSnapshot = 6;
inline constexpr int kSystemMessageClose = 7;
inline constexpr int kSystemMessageUser = 8;
inline constexpr int kSystemMessageDropFiles = 9;

}  // namespace mainwindow
