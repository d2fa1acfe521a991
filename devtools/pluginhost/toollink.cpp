/*
 * Starts a tool's program from the game folder's QV folder and moves messages and bulk blocks over
 * its tool channel. Poll drains the received records and acknowledges each one after its handler
 * has run. The block senders create a shared-memory block, fill it and unmap it, send the message,
 * and close the block only after Send has returned.
 */
#include "devtools/pluginhost/toollink.h"

#include <cstring>
#include <limits>

#include "base/file.h"
#include "platform/files.h"
#include "platform/sharedmemory.h"

namespace debugplugin {

namespace {

std::string ToolEnginePath(const std::string& tool) { return filesystem::MakeCurrentDirectoryPath("QV\\" + tool); }

}  // namespace

std::string ToolProgramPath(const std::string& tool) {
  std::string native;
  std::string resolved;
  // The host-path conversion and the resolution of an existing file must both succeed; if either
  // fails, the empty result makes Start report the program as missing.
  if (!filesystem::ToNativePath(ToolEnginePath(tool), native) || !platform::ResolveExisting(native, resolved))
    return {};
  // The game folder is absolute; a path that is not names nothing we start.
  platform::SFileInfo info;
  // A folder with the tool's name is refused just like a missing file.
  if (resolved.empty() || resolved.front() != '/' || !platform::GetFileInfo(resolved, info) || info.isFolder)
    return {};
  return resolved;
}

// Only the game-folder lookup is used here, without the host-path resolution that ToolProgramPath
// needs.
bool ToolFileExists(const std::string& tool) { return filesystem::FileExistsInCurrentDirectory("QV\\" + tool); }

CToolLink::CToolLink(std::string tool, uint32_t closeMessage) : m_tool(tool), m_channel(tool, closeMessage) {}

bool CToolLink::Start() {
  const std::string program = ToolProgramPath(m_tool);
  return !program.empty() && m_channel.Launch(program);
}

void CToolLink::Poll(const std::function<void(const platform::SToolRecord&)>& handle) {
  platform::SToolRecord record;
  // Each record is acknowledged only after handle has returned for it.
  while (m_channel.Receive(record)) {
    handle(record);
    m_channel.Acknowledge(record.message);
  }
}

bool CToolLink::Send(uint32_t message, uint32_t wParam, int32_t lParam) {
  return m_channel.Send(platform::SToolRecord{message, wParam, lParam});
}

bool CToolLink::SendWithBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam,
                              const std::vector<uint8_t>& payload) {
  // Keeps the payload plus its 4-byte prefix within int32 range: a payload of INT32_MAX - 3 bytes
  // is already refused.
  if (payload.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 4)
    return false;
  const uint32_t length = static_cast<uint32_t>(payload.size());
  // Little-endian length: a 300-byte payload gives the prefix 0x2C, 0x01, 0x00, 0x00.
  const uint8_t prefix[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  return SendBlock(block, message, wParam, lParam, prefix, payload);
}

bool CToolLink::SendRawBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam,
                             const std::vector<uint8_t>& bytes) {
  // Empty bytes are refused, so callers that must send an empty text add a byte themselves, as
  // SendText does.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return false;
  return SendBlock(block, message, wParam, lParam, nullptr, bytes);
}

bool CToolLink::SendBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam, const uint8_t* prefix,
                          const std::vector<uint8_t>& bytes) {
  // Without a connection nobody would read the block: none is made.
  if (!m_channel.IsConnected())
    return false;
  const size_t prefixSize = prefix != nullptr ? 4 : 0;
  platform::CSharedMemory memory;
  // Per the header, a name still held by an earlier block fails here, and then no message is sent.
  if (!memory.Create(block, static_cast<uint32_t>(prefixSize + bytes.size())))
    return false;
  auto* view = static_cast<uint8_t*>(memory.GetView());
  if (view == nullptr)
    return false;
  if (prefixSize > 0)
    std::memcpy(view, prefix, prefixSize);
  if (!bytes.empty())
    std::memcpy(view + prefixSize, bytes.data(), bytes.size());
  // The view is dropped before sending but the handle stays open, so the block exists while the
  // tool reads it.
  memory.Unmap();
  // The block lives until the tool has read it (its acknowledgement).
  const bool sent = Send(message, wParam, lParam);
  // Closed whether or not the send succeeded.
  memory.Close();
  return sent;
}

}  // namespace debugplugin
