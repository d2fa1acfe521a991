// IString: an output string that the caller owns and a callee fills.  Not
// reference counted; the text is Shift-JIS bytes ending at the first zero.
#pragma once

#include <string>

class IString {
public:
  virtual const char* c_str() = 0;
  // A null pointer empties the string.
  virtual void Set(const char* text) = 0;

protected:
  ~IString() = default;
};

namespace common {

class CStringWrapper : public IString {
public:
  CStringWrapper() = default;
  explicit CStringWrapper(std::string text) : m_text(std::move(text)) {}
  virtual ~CStringWrapper() = default;

  const char* c_str() override { return m_text.c_str(); }
  void Set(const char* text) override { m_text = text ? text : ""; }

  const std::string& str() const { return m_text; }

private:
  std::string m_text;
};

}  // namespace common
