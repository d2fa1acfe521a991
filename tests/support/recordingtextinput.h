// The main window's text input and the text boxes' clipboard under a test's
// control: every call to the input service is written down as a line
// ("Enable", "OpenIME", "SetFont(24,<face>,0)", ...), typed text is put in
// by the test, and the composition and candidate-list states are switches.
// The clipboard keeps one Shift-JIS text and installs itself for as long as
// it lives.
#pragma once

#include <string>
#include <vector>

#include "interfaces/iwindowservices.h"
#include "parts/gui/textedit.h"

namespace testsupport {

class CRecordingTextInput final : public IInputString {
public:
  void AddText(const char* text) override {
    if (enabled)
      typed += text;
  }
  void SetViewTransform(int, int, float, float) override {}
  void SetFont(int size, const char* face, int weight) override {
    calls.push_back("SetFont(" + std::to_string(size) + "," + face + "," + std::to_string(weight) + ")");
  }
  void SetCompositionPos(int x, int y) override {
    calls.push_back("SetCompositionPos(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  void Enable() override {
    enabled = true;
    typed.clear();
    calls.push_back("Enable");
  }
  void Disable() override {
    enabled = false;
    calls.push_back("Disable");
  }
  void OpenIME() override {
    open = true;
    calls.push_back("OpenIME");
  }
  void CloseIME() override {
    open = false;
    composing = false;
    calls.push_back("CloseIME");
  }
  bool IsIMEOpen() override { return open; }
  const char* GetText() override { return typed.c_str(); }
  void ClearText() override {
    typed.clear();
    calls.push_back("ClearText");
  }
  bool IsComposing() override { return composing; }
  bool UpdateCandidates() override { return candidates; }
  const char* GetComposition() override { return composition.c_str(); }

  // The calls made since the last take, leaving out the ones named.
  std::vector<std::string> Take(const std::vector<std::string>& without = {}) {
    std::vector<std::string> taken;
    for (const std::string& call : calls) {
      bool skip = false;
      for (const std::string& prefix : without)
        skip = skip || call.rfind(prefix, 0) == 0;
      if (!skip)
        taken.push_back(call);
    }
    calls.clear();
    return taken;
  }
  // The last call that starts with the prefix; empty when none.
  std::string Last(const std::string& prefix) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0)
        return *it;
    }
    return std::string();
  }

  std::vector<std::string> calls;
  std::string typed;  // Shift-JIS, as the window collects it
  bool enabled = false;
  bool open = false;
  bool composing = false;
  std::string composition;  // Shift-JIS, read while composing
  bool candidates = false;
};

class CRecordingClipboard final : public partsengine::ITextEditClipboard {
public:
  CRecordingClipboard() : m_previous(partsengine::SetTextEditClipboard(this)) {}
  ~CRecordingClipboard() { partsengine::SetTextEditClipboard(m_previous); }
  CRecordingClipboard(const CRecordingClipboard&) = delete;
  CRecordingClipboard& operator=(const CRecordingClipboard&) = delete;

  bool SetText(const std::string& value) override {
    text = value;
    ++sets;
    return true;
  }
  std::string GetText() override { return text; }

  std::string text;
  int sets = 0;

private:
  partsengine::ITextEditClipboard* m_previous;
};

}  // namespace testsupport
