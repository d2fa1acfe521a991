/*
 * Runs a helper program and exchanges fixed-size records of three little-endian 32-bit words with
 * it over a Unix seqpacket socket. Listen binds "tool-<name>" in the runtime socket folder, Launch
 * spawns the program with that socket path as its one argument, and AcceptPending keeps only a
 * connection from that child. Receive and Send share one pending queue: records that arrive while
 * Send waits for its acknowledgement are queued for Receive, and a lost connection becomes a
 * queued close record. Close forgets and reaps the child and removes the socket file and folder.
 */
#include "platform/toolchannel.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/events.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kListenBacklog = 4;

// Little-endian whatever the host: bytes 01 00 00 00 read as 1.
uint32_t ReadChannelU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteChannelU32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Only [A-Za-z0-9_-], 1 to 64 bytes, so "tool-<name>" stays inside the folder and short.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64)
    return false;
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain)
      return false;
  }
  return true;
}

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A monotonic clock, so deadlines are unaffected when the wall clock is set.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reaps a child nobody waits for any more, so it leaves no zombie.
void ReapInBackground(pid_t pid) {
  std::thread([pid]() {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  }).detach();
}

}  // namespace

void EncodeToolRecord(const SToolRecord& record, uint8_t out[kToolRecordSize]) {
  WriteChannelU32(out, record.message);
  WriteChannelU32(out + 4, record.wParam);
  // The signed lParam travels as its bit pattern: -1 goes out as FF FF FF FF and DecodeToolRecord
  // casts it back to -1.
  WriteChannelU32(out + 8, static_cast<uint32_t>(record.lParam));
}

bool DecodeToolRecord(const uint8_t* packet, size_t size, SToolRecord& record) {
  // Only an exact record size decodes, so a short or oversize packet is never half-read.
  if (packet == nullptr || size != kToolRecordSize)
    return false;
  record.message = ReadChannelU32(packet);
  record.wParam = ReadChannelU32(packet + 4);
  record.lParam = static_cast<int32_t>(ReadChannelU32(packet + 8));
  return true;
}

CToolChannel::CToolChannel(std::string name, uint32_t closeMessage)
    : m_name(std::move(name)), m_closeMessage(closeMessage) {}

CToolChannel::~CToolChannel() { Close(); }

bool CToolChannel::Listen() {
  if (m_listen >= 0)
    return true;
  const std::string folder = RuntimeSocketFolder();
  if (folder.empty() || !IsPlainName(m_name) || !MakePrivateFolder(folder))
    return false;
  const std::string path = folder + "/tool-" + m_name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path plus its terminating zero, so a path that fills the array exactly
  // is refused.
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Seqpacket keeps packet boundaries; nonblocking lets AcceptPending drain pending connections
  // without waiting.
  const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return false;
  unlink(path.c_str());  // left by an earlier channel of this process in our own folder
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, kListenBacklog) != 0) {
    close(listener);
    unlink(path.c_str());
    return false;
  }
  m_listen = listener;
  m_path = path;
  m_folder = folder;
  return true;
}

bool CToolChannel::Launch(const std::string& program) {
  // Only an absolute path names the program: a relative one would depend on
  // the current folder.
  if (program.empty() || program.front() != '/' || program.find('\0') != std::string::npos)
    return false;
  struct stat info {};
  // The program must be an existing regular file this process may execute; this is checked before
  // any socket is set up.
  if (stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0)
    return false;
  if (!Listen())
    return false;
  // Any earlier child and its connection are dropped first, so only the new pid is accepted.
  ForgetProcess();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(m_path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  m_pid = static_cast<int>(pid);
  return true;
}

bool CToolChannel::AcceptPending() {
  if (m_listen < 0)
    return IsConnected();
  for (;;) {
    // The loop ends when accept4 fails, normally with EAGAIN once no connection is waiting.
    const int connection = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0)
      break;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A connection is kept only from the same user and the launched child's pid, and only while
    // none is held; any other, even a second one from the child, is counted in m_refused and
    // closed.
    const bool heard = getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
                       credentials.uid == getuid() && m_pid > 0 && credentials.pid == m_pid &&
                       m_connection < 0;
    if (!heard) {
      ++m_refused;
      close(connection);
      continue;
    }
    m_connection = connection;
  }
  return IsConnected();
}

int CToolChannel::ReadPacket(SToolRecord& record) {
  for (;;) {
    // One byte larger than a record, so an oversize packet reads as more than kToolRecordSize
    // bytes and fails decoding instead of passing as a record.
    uint8_t packet[kToolRecordSize + 1];
    const ssize_t got = recv(m_connection, packet, sizeof packet, MSG_DONTWAIT | MSG_TRUNC);
    // Results: 1 for a record, 0 when nothing is waiting, -1 when the peer closed (0 bytes) or the
    // socket failed.
    if (got == 0)
      return -1;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
    if (DecodeToolRecord(packet, static_cast<size_t>(got), record))
      return 1;
    ++m_dropped;
  }
}

bool CToolChannel::Receive(SToolRecord& record) {
  AcceptPending();
  // Reading happens only while the queue is empty, so records already queued by Send come out
  // first, in order.
  while (m_pending.empty() && m_connection >= 0) {
    SToolRecord read;
    const int got = ReadPacket(read);
    if (got == 0)
      break;
    if (got < 0) {
      // EndConnection queues the close record, so this very call returns it.
      EndConnection();
      break;
    }
    if (read.message == kToolAcknowledge) {
      ++m_dropped;  // nobody waits for it
      continue;
    }
    m_pending.push_back(read);
  }
  if (m_pending.empty())
    return false;
  record = m_pending.front();
  m_pending.pop_front();
  return true;
}

bool CToolChannel::Send(const SToolRecord& record) {
  if (m_connection < 0)
    return false;
  uint8_t packet[kToolRecordSize];
  EncodeToolRecord(record, packet);
  if (send(m_connection, packet, sizeof packet, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof packet)) {
    EndConnection();
    return false;
  }
  // A zero or negative m_ackTimeout gives a deadline of now, so only an acknowledgement that is
  // already waiting counts.
  const int64_t deadline = MonotonicMilliseconds() + (m_ackTimeout > 0 ? m_ackTimeout : 0);
  for (;;) {
    SToolRecord read;
    const int got = ReadPacket(read);
    if (got < 0)
      break;
    if (got > 0) {
      if (read.message != kToolAcknowledge) {
        m_pending.push_back(read);
        continue;
      }
      // wParam names the message being answered; an acknowledgement for another message is counted
      // in m_dropped and waiting goes on.
      if (read.wParam == record.message)
        return true;
      ++m_dropped;
      continue;
    }
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0)
      break;
    pollfd waiting{m_connection, POLLIN, 0};
    // Waits for data up to the time left; on EINTR the loop reads again and recomputes the time
    // left.
    if (poll(&waiting, 1, static_cast<int>(left)) < 0 && errno != EINTR)
      break;
  }
  // A tool that died, closed or stops answering is gone: nobody waits for it.
  EndConnection();
  return false;
}

bool CToolChannel::Acknowledge(uint32_t message, int32_t result) {
  if (m_connection < 0)
    return false;
  uint8_t packet[kToolRecordSize];
  EncodeToolRecord(SToolRecord{kToolAcknowledge, message, result}, packet);
  if (send(m_connection, packet, sizeof packet, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof packet)) {
    EndConnection();
    return false;
  }
  return true;
}

void CToolChannel::EndConnection() {
  if (m_connection < 0)
    return;
  close(m_connection);
  m_connection = -1;
  // Lets Receive report the loss as m_closeMessage with zero parameters, at most once per
  // connection since it runs only while one is open.
  m_pending.push_back(SToolRecord{m_closeMessage, 0, 0});
}

void CToolChannel::Disconnect() {
  if (m_connection >= 0)
    close(m_connection);
  m_connection = -1;
  // Unlike EndConnection, this drops everything queued and queues no close record.
  m_pending.clear();
}

void CToolChannel::ForgetProcess() {
  Disconnect();
  if (m_pid > 0)
    ReapInBackground(static_cast<pid_t>(m_pid));
  m_pid = -1;
}

void CToolChannel::Close() {
  ForgetProcess();
  if (m_listen >= 0) {
    close(m_listen);
    unlink(m_path.c_str());
    rmdir(m_folder.c_str());  // only when empty
  }
  m_listen = -1;
  m_path.clear();
  m_folder.clear();
}

}  // namespace platform
