/*
 * Installs the helper program as a tool under the game folder's QV folder, with its script file
 * beside it. It then reads back the transcript the running tool writes to a .log file next to it.
 * Every query rereads the log from the start, so results reflect whatever the tool has written so
 * far. WaitFor and WaitUntil repeat such queries while the test pumps its own side.
 */
#include "tests/support/faketool.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/buildpaths.h"

namespace testsupport {

CFakeTool::CFakeTool(const std::string& folder, const std::string& name, const std::string& script,
                     const std::string& helper) {
  const std::filesystem::path qv = std::filesystem::path(folder) / "QV";
  std::filesystem::create_directories(qv);
  m_program = (qv / name).string();
  // Removing first lets a second tool of the same name reuse the path, since creating a symlink
  // over an existing file fails.
  std::filesystem::remove(m_program);
  std::filesystem::create_symlink(helper.empty() ? std::string(HelperDir()) + "/tazre_helper_faketool" : helper,
                                  m_program);
  std::ofstream(m_program + ".script", std::ios::binary | std::ios::trunc) << script;
  // A log left from an earlier run is removed so the transcript starts empty.
  std::filesystem::remove(m_program + ".log");
}

std::vector<std::string> CFakeTool::Lines() const {
  std::vector<std::string> lines;
  // A missing log reads as no lines.
  std::ifstream log(m_program + ".log");
  std::string line;
  while (std::getline(log, line))
    lines.push_back(line);
  return lines;
}

bool CFakeTool::Has(const std::string& line) const {
  for (const std::string& seen : Lines()) {
    if (seen == line)
      return true;
  }
  return false;
}

bool CFakeTool::WaitFor(const std::string& line, const std::function<void()>& pump, int timeoutMilliseconds) const {
  return WaitUntil([this, &line]() { return Has(line); }, pump, timeoutMilliseconds);
}

bool CFakeTool::WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump,
                          int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pump)
      pump();
    if (done())
      return true;
    // The tool is another process: give it the processor.
    poll(nullptr, 0, 1);
  }
  // One last check after the deadline, so a condition that became true during the final sleep
  // still counts.
  return done();
}

std::vector<std::vector<uint8_t>> CFakeTool::AllHex(const std::string& kind, uint32_t message) const {
  const std::string prefix = kind + " " + std::to_string(message) + " ";
  std::vector<std::vector<uint8_t>> all;
  for (const std::string& line : Lines()) {
    if (line.rfind(prefix, 0) != 0)
      continue;
    const std::string hex = line.substr(prefix.size());
    std::vector<uint8_t> bytes;
    // Reads the text after the prefix two hex digits at a time. For "payload 7 0aff" the prefix is
    // "payload 7 " and the bytes are 0x0a and 0xff; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    all.push_back(std::move(bytes));
  }
  return all;
}

std::vector<std::vector<uint8_t>> CFakeTool::Payloads(uint32_t message) const { return AllHex("payload", message); }

std::vector<uint8_t> CFakeTool::Payload(uint32_t message) const {
  const std::vector<std::vector<uint8_t>> all = Payloads(message);
  return all.empty() ? std::vector<uint8_t>{} : all.back();
}

std::vector<uint8_t> CFakeTool::RawBlock(uint32_t message) const {
  const std::vector<std::vector<uint8_t>> all = AllHex("raw", message);
  return all.empty() ? std::vector<uint8_t>{} : all.back();
}

int CFakeTool::ProcessId() const {
  for (const std::string& line : Lines()) {
    if (line.rfind("start ", 0) == 0)
      return std::atoi(line.c_str() + 6);
  }
  return -1;
}

}  // namespace testsupport
