// The stand-in development tool (tests/helpers/faketool_main.cpp) installed
// as "QV/<name>" in a test game folder, with its script; the test reads
// what the tool saw from its transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class CFakeTool {
public:
  // `folder`: the game folder's host path; `script`: the tool's commands,
  // one per line.  The build's helper program (or `helper`) is linked there
  // as "QV/<name>".
  CFakeTool(const std::string& folder, const std::string& name, const std::string& script,
            const std::string& helper = {});

  const std::string& ProgramPath() const { return m_program; }
  // The transcript's lines so far.
  std::vector<std::string> Lines() const;
  bool Has(const std::string& line) const;
  // Calls `pump` until the transcript holds the line; false after
  // `timeoutMilliseconds` of waiting for the tool's process.
  bool WaitFor(const std::string& line, const std::function<void()>& pump, int timeoutMilliseconds = 20000) const;
  // The same for any condition (the tool's or the engine's).
  static bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& pump,
                        int timeoutMilliseconds = 20000);
  // The last payload (or raw block) logged for the message, as bytes; empty
  // when there is none.
  std::vector<uint8_t> Payload(uint32_t message) const;
  std::vector<uint8_t> RawBlock(uint32_t message) const;
  // Every payload logged for the message, in order.
  std::vector<std::vector<uint8_t>> Payloads(uint32_t message) const;
  // The tool's process id from its "start" line (-1 before it started).
  int ProcessId() const;

private:
  std::vector<std::vector<uint8_t>> AllHex(const std::string& kind, uint32_t message) const;

  std::string m_program;
};

}  // namespace testsupport
