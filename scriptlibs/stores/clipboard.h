// The "Clipboard" library: plain text on the system clipboard.  Texts are
// Shift-JIS inside the engine and UTF-8 on the clipboard; a character the
// other side cannot hold becomes "*".  Every failure is quiet: setting leaves
// the clipboard as the system left it, getting answers an empty text.
#pragma once

#include <memory>
#include <string>

#include "vm/hll/hlltable.h"

namespace clipboard {

// The component object the library and the text-box controls copy through.
// It holds the clipboard open only for the length of one operation.
class CClipboardText {
public:
  // Puts the text, up to its first zero byte, on the clipboard; false when
  // the clipboard refused it.
  bool SetText(const std::string& text);
  // The clipboard's text; empty when it holds none.
  std::string GetText();
  bool IsOpen() const { return m_open; }

private:
  bool m_open = false;
};

// Null before CreateClipboard and after DestroyClipboard.
CClipboardText* GetClipboard();
// Destroys any previous object and makes a new one; true.
bool CreateClipboard();
void DestroyClipboard();

// Through the component object; nothing (or an empty text) without one.
void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// The engine's component start-up and destruction.
bool CreateComponent();
void DestroyComponent();

}  // namespace clipboard

TAZRE_HLL_LIBRARY_DECL(Clipboard);
