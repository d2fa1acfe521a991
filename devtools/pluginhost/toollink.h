// A plug-in's end of the link to its development tool: the program
// "QV/<tool>" of the game folder, started with the path of the plug-in's
// tool channel as its one argument (platform/toolchannel.h), and the bulk
// data that goes with a message.
//
// Bulk data travels in a named shared-memory block (platform/sharedmemory.h)
// made just before the message and closed once the tool acknowledged it,
// laid out as [int32 payload length][payload].  A block whose name is still
// held means nothing is sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolchannel.h"

namespace debugplugin {

// The tool's program for an engine name such as "QVLogViewer": the host
// path of "QV\<tool>" in the game folder (found in any letter case); empty
// when no such file is there.
std::string ToolProgramPath(const std::string& tool);
// Whether "QV\<tool>" of the game folder is a file (not a folder).
bool ToolFileExists(const std::string& tool);

class CToolLink {
public:
  // `tool`: the program's name; `closeMessage`: what a connection that ends
  // reports.
  CToolLink(std::string tool, uint32_t closeMessage);

  // Starts the tool; false when its program is missing or cannot start.
  bool Start();
  bool IsConnected() const { return m_channel.IsConnected(); }
  // Hands every record the tool sent (and the close record of a connection
  // that ended) to `handle`, acknowledging each one after it was handled.
  void Poll(const std::function<void(const platform::SToolRecord&)>& handle);
  // A message without data; false when it could not be delivered.
  bool Send(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0);
  // A message with its payload in the block `block` as [int32 length]
  // [payload]; false (nothing sent) when the block cannot be made.
  bool SendWithBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam,
                     const std::vector<uint8_t>& payload);
  // The same with the block holding exactly `bytes`, no length before them.
  bool SendRawBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam,
                    const std::vector<uint8_t>& bytes);
  // Drops the connection (no close record).
  void Disconnect() { m_channel.Disconnect(); }

  const std::string& Tool() const { return m_tool; }
  platform::CToolChannel& Channel() { return m_channel; }

private:
  bool SendBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam, const uint8_t* prefix,
                 const std::vector<uint8_t>& bytes);

  std::string m_tool;
  platform::CToolChannel m_channel;
};

}  // namespace debugplugin
