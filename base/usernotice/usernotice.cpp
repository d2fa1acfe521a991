// User notices over the platform message box, or marker lines on the debug
// output in console mode and where nobody could answer a box.
#include "base/usernotice/usernotice.h"

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/noticebox.h"
#include "platform/dialogs.h"

namespace usernotice {

namespace detail {

std::string ToUTF8(const std::string& sjis) {
  std::string utf8;
  common::SJISToUTF8(utf8, sjis);  // unconvertible units become "*"
  return utf8;
}

}  // namespace detail

namespace {

using detail::ToUTF8;

enum class ENotice { Error, ErrorOkCancel, ShowMessage };

// The marker block of console mode: first line, the text, for ErrorOkCancel
// the forced answer, last line; each written by its own DebugPrintLine.
void WriteMarkerBlock(ENotice kind, const std::string& text) {
  switch (kind) {
    case ENotice::Error:
      DebugPrintLine(SJIS(".============== usernotice::Error 出力開始"));
      DebugPrintLine(text);
      DebugPrintLine(SJIS(".============== usernotice::Error 出力終了"));
      break;
    case ENotice::ErrorOkCancel:
      DebugPrintLine(SJIS(".============== usernotice::ErrorOkCancel 出力開始"));
      DebugPrintLine(text);
      DebugPrintLine(SJIS(".============== 強制的にIDOKを返します"));
      DebugPrintLine(SJIS(".============== usernotice::ErrorOkCancel 出力終了"));
      break;
    case ENotice::ShowMessage:
      DebugPrintLine(SJIS(".============== usernotice::ShowMessage 出力開始"));
      DebugPrintLine(text);
      DebugPrintLine(SJIS(".============== usernotice::ShowMessage 出力終了"));
      break;
  }
}

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Shows the notice; true when somebody answered it (answer then holds the
// button), false when it was written to the debug output instead.
bool Notify(ENotice kind, const std::string& fullText, int& answer) {
  // The text ends at its first NUL, as a C string would.
  const std::string text(fullText.c_str());
  if (globals::ConsoleMode().load()) {
    WriteMarkerBlock(kind, text);
    return false;
  }
  platform::SMessageBox box;
  box.caption = ToUTF8(globals::GameTitle());
  box.text = ToUTF8(text);
  if (kind == ENotice::ErrorOkCancel) {
    box.buttons = {{kIdOk, "OK", true, false}, {kIdCancel, "キャンセル", false, true}};
  } else {
    box.buttons = {{kIdOk, "OK", true, true}};
  }
  box.topmost = kind != ENotice::ShowMessage;
  answer = platform::ShowMessageBox(box);
  if (answer != platform::kMessageBoxNoDisplay) {
    return true;
  }
  WriteMarkerBlock(kind, text);  // the debug output reaches the console
  return false;
}

}  // namespace

bool Error(const std::string& text) {
  int answer = 0;
  Notify(ENotice::Error, text, answer);
  return false;
}

bool ErrorOkCancel(const std::string& text) {
  int answer = 0;
  if (!Notify(ENotice::ErrorOkCancel, text, answer)) {
    return true;  // nobody to ask: answer OK as console mode does
  }
  return answer == kIdOk;
}

void ShowMessage(const std::string& text) {
  int answer = 0;
  Notify(ENotice::ShowMessage, text, answer);
}

}  // namespace usernotice
