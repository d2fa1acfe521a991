// The main window's end of the channel through which other programs of the
// same user send it the messages 0x8A00 to 0x8A03 (platform/events.h).
#pragma once

#include <string>

#include "platform/events.h"

namespace mainwindow {

using platform::SUserMessage;

class CUserMessageChannel {
public:
  // The socket "usermessage" in this process's private runtime folder.
  bool Open();
  bool Receive(SUserMessage& message) { return m_socket.Receive(message); }
  platform::CUserMessageSocket& Socket() { return m_socket; }

  static const std::string& SocketName();

private:
  platform::CUserMessageSocket m_socket;
};

}  // namespace mainwindow
