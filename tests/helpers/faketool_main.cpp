// A stand-in development tool for tests: installed as "QV/<name>" in a test
// game folder, started by the engine with the path of its tool channel as
// its one argument (platform/toolchannel.h).  It follows the script
// "<program path>.script" line by line and writes what it saw to
// "<program path>.log", one line at a time:
//   start <pid>                      when it runs
//   recv <message> <w> <l>           each record the engine sent
//   payload <message> <hex>          a block read for it, after its length
//   raw <message> <hex>              a block read for it, whole
//   noblock <message>                the block could not be opened
//   acked <message> <result>         the engine acknowledged a record
//   done                             the script ended
//   closed                           the engine closed the connection
// Numbers are decimal, or hexadecimal with "0x".  Script commands:
//   send M W L      send a record and wait for its acknowledgement
//   post M W L      send a record without waiting
//   wait M          handle the engine's records until one more M arrived
//   read M NAME     for each M, read block NAME as [int32 length][payload]
//   raw M NAME      for each M, read block NAME whole
//   die M           on M, end at once without acknowledging it
//   mute M          never acknowledge M
//   block NAME HEX  make a block holding the bytes (kept until the end); a
//                   word "<M>" in HEX stands for the W of the last record M
//                   the engine sent, as four little-endian bytes
//   until M W       send M 0 0 again and again until the engine sent M with
//                   this W
//   junk N          send a packet of N zero bytes (no record)
//   exit            end now
// After the script the tool keeps answering until the engine closes the
// connection.  The engine's records are acknowledged after they were
// handled, as a window procedure returns.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sharedmemory.h"
#include "platform/toolchannel.h"

namespace {

FILE* g_log = nullptr;
int g_socket = -1;
std::map<uint32_t, std::pair<std::string, bool>> g_reads;  // message -> (block, prefixed)
std::set<uint32_t> g_die;
std::set<uint32_t> g_mute;
std::map<uint32_t, int> g_received;
std::map<uint32_t, uint32_t> g_lastW;
std::vector<std::unique_ptr<platform::CSharedMemory>> g_blocks;

void Log(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == '<') {
      const size_t end = text.find('>', i);
      const uint32_t w = g_lastW[static_cast<uint32_t>(std::strtoul(text.substr(i + 1, end - i - 1).c_str(), nullptr, 0))];
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(w >> shift));
      i = end + 1;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

bool SendRecord(uint32_t message, uint32_t w, int32_t l) {
  uint8_t packet[platform::kToolRecordSize];
  platform::EncodeToolRecord(platform::SToolRecord{message, w, l}, packet);
  return send(g_socket, packet, sizeof packet, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof packet);
}

void ReadBlock(uint32_t message) {
  const auto found = g_reads.find(message);
  if (found == g_reads.end())
    return;
  platform::CSharedMemory block;
  if (!block.OpenForReading(found->second.first) || block.GetView() == nullptr) {
    Log("noblock " + std::to_string(message));
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(block.GetView());
  const size_t size = block.GetSize();
  if (!found->second.second) {
    Log("raw " + std::to_string(message) + " " + Hex(bytes, size));
    return;
  }
  uint32_t length = 0;
  if (size >= 4)
    std::memcpy(&length, bytes, 4);
  if (size < 4 || length > size - 4) {
    Log("badblock " + std::to_string(message));
    return;
  }
  Log("payload " + std::to_string(message) + " " + Hex(bytes + 4, length));
}

// Takes one record of the engine, waiting up to `timeout` ms (-1: for ever).
// Returns false when the connection ended.  `acked` receives an
// acknowledgement's message, or stays 0.
bool HandleOne(int timeout, uint32_t& acked) {
  acked = 0;
  pollfd waiting{g_socket, POLLIN, 0};
  const int ready = poll(&waiting, 1, timeout);
  if (ready <= 0)
    return ready == 0;
  uint8_t packet[64];
  const ssize_t got = recv(g_socket, packet, sizeof packet, 0);
  if (got <= 0) {
    Log("closed");
    return false;
  }
  platform::SToolRecord record;
  if (!platform::DecodeToolRecord(packet, static_cast<size_t>(got), record)) {
    Log("badpacket " + std::to_string(got));
    return true;
  }
  if (record.message == platform::kToolAcknowledge) {
    Log("acked " + std::to_string(record.wParam) + " " + std::to_string(record.lParam));
    acked = record.wParam;
    return true;
  }
  Log("recv " + std::to_string(record.message) + " " + std::to_string(record.wParam) + " " +
      std::to_string(record.lParam));
  ++g_received[record.message];
  g_lastW[record.message] = record.wParam;
  if (g_die.count(record.message) != 0) {
    Log("dying");
    std::_Exit(3);
  }
  ReadBlock(record.message);
  if (g_mute.count(record.message) == 0)
    SendRecord(platform::kToolAcknowledge, record.message, 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string self = argv[0];
  g_log = std::fopen((self + ".log").c_str(), "ab");
  if (g_log == nullptr)
    return 2;
  Log("start " + std::to_string(getpid()));
  g_socket = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
  if (g_socket < 0 || connect(g_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Log("noconnect");
    return 1;
  }
  std::ifstream script(self + ".script");
  std::string line;
  std::map<uint32_t, int> waited;
  while (std::getline(script, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string a, b, c;
    words >> a >> b >> c;
    if (command == "send" || command == "post") {
      const uint32_t message = static_cast<uint32_t>(Number(a));
      if (!SendRecord(message, static_cast<uint32_t>(Number(b)), static_cast<int32_t>(Number(c)))) {
        Log("sendfailed");
        return 1;
      }
      if (command == "post")
        continue;
      uint32_t acked = 0;
      do {
        if (!HandleOne(-1, acked))
          return 0;
      } while (acked != message);
    } else if (command == "until") {
      const uint32_t message = static_cast<uint32_t>(Number(a));
      const uint32_t wanted = static_cast<uint32_t>(Number(b));
      for (;;) {
        if (!SendRecord(message, 0, 0))
          return 1;
        uint32_t acked = 0;
        do {
          if (!HandleOne(-1, acked))
            return 0;
        } while (acked != message);
        if (g_lastW.count(message) != 0 && g_lastW[message] == wanted)
          break;
      }
    } else if (command == "wait") {
      const uint32_t message = static_cast<uint32_t>(Number(a));
      const int target = ++waited[message];
      uint32_t acked = 0;
      while (g_received[message] < target) {
        if (!HandleOne(-1, acked))
          return 0;
      }
    } else if (command == "read" || command == "raw") {
      g_reads[static_cast<uint32_t>(Number(a))] = {b, command == "read"};
    } else if (command == "die") {
      g_die.insert(static_cast<uint32_t>(Number(a)));
    } else if (command == "mute") {
      g_mute.insert(static_cast<uint32_t>(Number(a)));
    } else if (command == "block") {
      const std::vector<uint8_t> bytes = FromHex(b);
      auto block = std::make_unique<platform::CSharedMemory>();
      if (!block->Create(a, static_cast<uint32_t>(bytes.size())) || block->GetView() == nullptr) {
        Log("blockfailed " + a);
        continue;
      }
      std::memcpy(block->GetView(), bytes.data(), bytes.size());
      g_blocks.push_back(std::move(block));
    } else if (command == "junk") {
      const std::vector<uint8_t> zeros(static_cast<size_t>(Number(a)), 0);
      send(g_socket, zeros.data(), zeros.size(), MSG_NOSIGNAL);
    } else if (command == "exit") {
      Log("exit");
      return 0;
    }
  }
  Log("done");
  uint32_t acked = 0;
  while (HandleOne(-1, acked)) {}
  return 0;
}
