// Where the loader and the required-function checks send the messages they
// show.  The engine shows them as user notices; tests record them and the
// fuzz target drops them.
#pragma once

#include <string>
#include <vector>

namespace qeb43vm {

class INoticeSink {
public:
  virtual void Error(const std::string& text) = 0;
  virtual ~INoticeSink() = default;
};

// usernotice::Error for every message.
INoticeSink& GetUserNoticeSink();

// Keeps every message, in order.
class CRecordingNoticeSink final : public INoticeSink {
public:
  void Error(const std::string& text) override { m_texts.push_back(text); }
  const std::vector<std::string>& Texts() const { return m_texts; }
  void Clear() { m_texts.clear(); }

private:
  std::vector<std::string> m_texts;
};

class CNullNoticeSink final : public INoticeSink {
public:
  void Error(const std::string&) override {}
};

}  // namespace qeb43vm
