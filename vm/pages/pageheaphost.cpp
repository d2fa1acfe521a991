/*
 * Default ShowNotice: converts the UTF-8 text, null taken as empty, to Shift-JIS and shows it
 * through usernotice::Error.
 */
#include "vm/pages/pageheaphost.h"

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"

namespace qeb43vm {

void IPageHeapHost::ShowNotice(const char* utf8Text) {
  std::string text;
  common::UTF8ToSJIS(text, utf8Text ? utf8Text : "");
  usernotice::Error(text);
}

}  // namespace qeb43vm
