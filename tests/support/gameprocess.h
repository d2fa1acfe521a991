// Runs a program (normally tazrerun) in a game folder as a child process:
// its standard output and standard error captured apart, extra environment
// variables, an optional address-space limit.  The test can wait for a text
// in the output, send signals, and read the exit status and the child's peak
// memory.  A child still running when the object goes is killed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class CGameProcess {
public:
  struct SOptions {
    std::string folder;  // the working folder (host path)
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;  // set or replaced
    std::vector<std::string> unset;                                // removed
    uint64_t addressSpaceBytes = 0;                                // 0: no limit
    bool mergeOutput = false;  // standard error joins standard output (Out), in the order written
  };

  CGameProcess(const std::string& program, const SOptions& options);
  ~CGameProcess();
  CGameProcess(const CGameProcess&) = delete;
  CGameProcess& operator=(const CGameProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Reads output until the text appeared in standard output or standard
  // error; false when the child ended or the time ran out first.
  bool WaitForOutput(const std::string& text, int timeoutMilliseconds = 30000);
  void Signal(int signalNumber);
  // Reads what output is there, waiting up to the time given; false once
  // both streams have ended.
  bool ReadSome(int timeoutMilliseconds) { return Pump(timeoutMilliseconds); }
  // Waits for the end, reading all output; after the timeout the child is
  // killed.  The exit code, or minus the signal that ended it.
  int Wait(int timeoutMilliseconds = 120000);
  // Milliseconds the child took from its start to its end.
  int64_t ElapsedMilliseconds() const { return m_elapsed; }
  // The child's peak resident size, known after Wait.
  int64_t PeakResidentBytes() const { return m_peakResident; }

  const std::string& Out() const { return m_out; }
  const std::string& Err() const { return m_err; }
  std::string All() const { return m_out + m_err; }

private:
  // Reads what is there, waiting up to the time given; false at the end of
  // both streams.
  bool Pump(int timeoutMilliseconds);

  pid_t m_pid = -1;
  int m_outFd = -1;
  int m_errFd = -1;
  std::string m_out;
  std::string m_err;
  int m_status = -1;
  bool m_ended = false;
  int64_t m_started = 0;
  int64_t m_elapsed = 0;
  int64_t m_peakResident = 0;
};

}  // namespace testsupport
