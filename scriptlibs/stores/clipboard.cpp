// The "Clipboard" library.
#include "scriptlibs/stores/clipboard.h"

#include <cstring>

#include "base/sjis.h"
#include "platform/clipboard.h"

namespace clipboard {

namespace {

// The one component object; GetClipboard hands out its raw pointer, so a pointer kept across
// CreateClipboard or DestroyClipboard no longer points at a live object.
std::unique_ptr<CClipboardText> g_clipboard;

// Holds the object's open flag for the length of one operation.
class COpenScope {
public:
  // The constructor sets the flag and the destructor clears it, so IsOpen is true while SetText or
  // GetText runs, and it is cleared again however the operation leaves.
  explicit COpenScope(bool& open) : m_open(open) { m_open = true; }
  ~COpenScope() { m_open = false; }
  COpenScope(const COpenScope&) = delete;
  COpenScope& operator=(const COpenScope&) = delete;

private:
  bool& m_open;
};

}  // namespace

bool CClipboardText::SetText(const std::string& text) {
  COpenScope open(m_open);
  std::string utf8;
  // strlen measures the text, so only the bytes before the first zero byte are converted and put
  // on the clipboard.
  common::SJISToUTF8(utf8, std::string_view(text.c_str(), std::strlen(text.c_str())));
  return platform::SetClipboardText(utf8);
}

std::string CClipboardText::GetText() {
  COpenScope open(m_open);
  std::string utf8;
  // A failed read returns an empty text before any conversion is tried.
  if (!platform::GetClipboardText(utf8))
    return std::string();
  std::string text;
  common::UTF8ToSJIS(text, std::string_view(utf8.c_str(), std::strlen(utf8.c_str())));
  return text;
}

CClipboardText* GetClipboard() { return g_clipboard.get(); }

bool CreateClipboard() {
  // The old object is destroyed before the new one is built, so the two never exist together.
  g_clipboard.reset();
  g_clipboard = std::make_unique<CClipboardText>();
  return true;
}

void DestroyClipboard() { g_clipboard.reset(); }

void SetClipboardText(const std::string& text) {
  if (g_clipboard)
    g_clipboard->SetText(text);
}

std::string GetClipboardText() { return g_clipboard ? g_clipboard->GetText() : std::string(); }

}  // namespace clipboard

namespace {

qeb43vm::CHLLValue SetText(qeb43vm::HLLArgs args) {
  clipboard::SetClipboardText(qeb43vm::ArgAt(args, 0).GetString());
  return qeb43vm::CHLLValue::ConstructVoid();
}

qeb43vm::CHLLValue GetText(qeb43vm::HLLArgs) {
  return qeb43vm::CHLLValue::ConstructString(clipboard::GetClipboardText());
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"SetText", SetText},
    {"GetText", GetText},
};

}  // namespace

TAZRE_HLL_LIBRARY(Clipboard, kRows)
