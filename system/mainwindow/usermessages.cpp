// The main window's user-message channel.
#include "system/mainwindow/usermessages.h"

namespace mainwindow {

const std::string& CUserMessageChannel::SocketName() {
  static const std::string name = "usermessage";
  return name;
}

bool CUserMessageChannel::Open() { return m_socket.Open(platform::RuntimeSocketFolder(), SocketName()); }

}  // namespace mainwindow
