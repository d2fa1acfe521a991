// A parts sound output that records what the parts engine asks it to play,
// installed for as long as it lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/core/partssound.h"

namespace partstest {

// Installs itself as the parts sound output on construction and clears it on destruction, so only
// one should live at a time; copying is deleted. Every request is appended to `calls` as text, and
// play requests return `answer`.
class CRecordingSoundOutput final : public partsengine::IPartsSoundOutput {
public:
  CRecordingSoundOutput() { partsengine::SetPartsSoundOutputForTest(this); }
  ~CRecordingSoundOutput() { partsengine::SetPartsSoundOutputForTest(nullptr); }
  CRecordingSoundOutput(const CRecordingSoundOutput&) = delete;
  CRecordingSoundOutput& operator=(const CRecordingSoundOutput&) = delete;

  bool PlayNamedSound(int32_t set, const std::string& name, const std::string& filter) override {
    calls.push_back("named " + std::to_string(set) + " " + name + " [" + filter + "]");
    return answer;
  }
  bool PlayFromMemory(int32_t set, const void* bytes, int32_t size, int32_t startMs) override {
    // The bytes are copied into the text with the given size. For example, "RIFF" played on set 2
    // from 0 records "memory 2 RIFF from 0".
    calls.push_back("memory " + std::to_string(set) + " " + std::string(static_cast<const char*>(bytes), size_t(size)) +
                    " from " + std::to_string(startMs));
    return answer;
  }
  void SetupSet(int32_t set, int32_t threshold, bool overlap) override {
    calls.push_back("setup " + std::to_string(set) + " " + std::to_string(threshold) + (overlap ? " overlap" : ""));
  }
  // Release is recorded and always reports success, whatever `answer` holds.
  bool ReleaseChannels(int32_t set) override {
    calls.push_back("release " + std::to_string(set));
    return true;
  }

  std::vector<std::string> calls;
  // Set this to false to make every later play request report failure.
  bool answer = true;
};

}  // namespace partstest
