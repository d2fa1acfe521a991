// The channel between the engine and one development tool it starts.
//
// Each tool has a SOCK_SEQPACKET Unix-domain socket of its own in the
// process's private runtime folder (RuntimeSocketFolder, platform/events.h).
// Launch starts the tool's program, given by absolute path, with the socket's
// path as its one argument, and keeps the process id.  Only a connection made
// by that very process, running as this user (SO_PEERCRED), is accepted;
// every other connection is closed at once and counted.  One connection at a
// time.
//
// Every packet is one record of exactly kToolRecordSize bytes, little-endian:
//   u32 message, u32 wParam, i32 lParam
// A packet of any other size is dropped.  Message 0 is the acknowledgement:
// {0, the acknowledged message, a result}.
//   - A record the engine sends waits for the tool's acknowledgement before
//     Send returns (so a block of shared memory made for it can be closed
//     afterwards).  Records the tool sends meanwhile are kept, in order, for
//     Receive.  No acknowledgement within the timeout, or a connection that
//     breaks, ends the connection.
//   - The engine acknowledges each record it took from the tool once it has
//     handled it, so a tool can keep a block it made until then.
// A connection that ends (the tool closed it, died or stopped answering) is
// reported once by Receive as the record {closeMessage, 0, 0}: the tool's own
// close message.
//
// Not thread-safe: one owner (the main thread) uses a channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

struct SToolRecord {
  uint32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  friend bool operator==(const SToolRecord&, const SToolRecord&) = default;
};

inline constexpr size_t kToolRecordSize = 12;
inline constexpr uint32_t kToolAcknowledge = 0;
inline constexpr int kDefaultToolAcknowledgeTimeout = 10000;

// The packet of a record, and back (false for a packet of another size).
void EncodeToolRecord(const SToolRecord& record, uint8_t out[kToolRecordSize]);
bool DecodeToolRecord(const uint8_t* packet, size_t size, SToolRecord& record);

class CToolChannel {
public:
  // `name`: the socket's file name (letters, digits, "_" and "-" only);
  // `closeMessage`: the record Receive reports when a connection ends.
  CToolChannel(std::string name, uint32_t closeMessage);
  ~CToolChannel();
  CToolChannel(const CToolChannel&) = delete;
  CToolChannel& operator=(const CToolChannel&) = delete;

  // Listens (once) and starts the program: an absolute path to a regular,
  // executable file.  A process started before is forgotten (its connection
  // closed).  False when the socket cannot be made or the program not
  // started; nothing is then remembered.
  bool Launch(const std::string& program);
  bool IsLaunched() const { return m_pid > 0; }
  int ProcessId() const { return m_pid; }
  bool IsConnected() const { return m_connection >= 0; }
  const std::string& SocketPath() const { return m_path; }

  // Takes a waiting connection of the launched process, without waiting;
  // true when connected afterwards.
  bool AcceptPending();
  // The next record from the tool (or the close record), without waiting;
  // false when there is none.
  bool Receive(SToolRecord& record);
  // Sends the record and waits for its acknowledgement; false when there is
  // no connection or it ended meanwhile.
  bool Send(const SToolRecord& record);
  // Acknowledges a record taken from the tool; false without a connection.
  bool Acknowledge(uint32_t message, int32_t result = 0);
  // Closes the connection; no close record is reported for it.
  void Disconnect();
  // Disconnects, forgets the process and stops listening.
  void Close();

  void SetAcknowledgeTimeout(int milliseconds) { m_ackTimeout = milliseconds; }
  // Connections refused (another process or user, or one too many).
  int RefusedCount() const { return m_refused; }
  // Packets dropped for their size, and acknowledgements nobody waited for.
  int DroppedCount() const { return m_dropped; }

private:
  bool Listen();
  // Reads one packet; -1 when the connection ended, 0 when none waits.
  int ReadPacket(SToolRecord& record);
  void EndConnection();
  void ForgetProcess();

  std::string m_name;
  uint32_t m_closeMessage;
  std::string m_folder;
  std::string m_path;
  int m_listen = -1;
  int m_connection = -1;
  int m_pid = -1;
  int m_ackTimeout = kDefaultToolAcknowledgeTimeout;
  int m_refused = 0;
  int m_dropped = 0;
  std::deque<SToolRecord> m_pending;
};

}  // namespace platform
