// Instruction bodies that call out of the interpreter loop: calls, page
// references, variables, strings, switches, structs, arrays, delegates and
// assertions.  Each works on m_ip and the member stack (the loop has stored
// its cached copies), reports under the instruction's own name and leaves
// the stack in the shape its instruction promises, also after an error.
#include <algorithm>
#include <climits>
#include <cstring>

#include "base/format/format.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "vm/machine/jaffavm.h"
#include "vm/machine/opcodes.h"
#include "vm/machine/valuerules.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"
#include "vm/vmservices/valueformat.h"

namespace qeb43vm {
namespace {

// These templates are shared by several instructions. Each has one %d for the page, function or
// delegate-type number that could not be resolved, and is filled in with common::FormatString.
const std::string& PageFailure() { return SJIS("ページの取得に失敗しました\nページ番号 = %d"); }
const std::string& StringPageFailure() { return SJIS("文字列ページの取得に失敗しました\nページ番号 = %d"); }
const std::string& StructPageFailure() { return SJIS("構造体ページの取得に失敗しました\nページ番号 = %d"); }
const std::string& ArrayPageFailure() { return SJIS("配列ページの取得に失敗しました\nページ番号 = %d"); }
const std::string& DelegatePageFailure() { return SJIS("delegateページの取得に失敗しました\nページ番号 = %d"); }
const std::string& FunctionFailure() { return SJIS("関数情報の取得に失敗しました\n関数番号 = %d"); }
const std::string& DelegateTypeFailure() { return SJIS("delegate型情報の取得に失敗しました\ndelegate型番号 = %d"); }

// The value kinds of StringModulus's operand (a numbering of its own).
enum EModulusKind : int32_t { kModulusInt = 2, kModulusFloat = 3, kModulusString = 4, kModulusBool = 48 };
// ToString's operand besides the type codes: an int formatted as a character.
constexpr int32_t kToStringChar = 1;

// OptionalAssign's kind words: the generic argument forms of native calls.
enum EOptionalKind : int32_t {
  kOptionalValue = kGenericScalar,                      // one value word
  kOptionalOwnedPage = kGenericPage,                    // one page the variable owns
  kOptionalSharedPage = kGenericRefBit | kGenericPage,  // one page reference
  kOptionalSlotRef = kGenericRefBit | kGenericScalar,   // a page and slot reference
  // This kind is handled exactly like kOptionalSlotRef. Both carry three value words (page, slot
  // and null-level flag), where the other kinds carry two.
  kOptionalSlotRefOfSlot = kGenericRefBit | kGenericSlot,
};

// Codes whose words are pages the holder owns.
bool IsOwnedPageCode(int32_t code) {
  // Optional and reference codes are left out here. IsOwnedArgumentWord looks at an optional's
  // base code on its own.
  return code == kTypeString || code == kTypeStruct || code == kTypeDelegate || code == kTypeArray;
}

// Whether argument word w of a signature is a page the caller hands over:
// the word of a string, struct, delegate or array argument, and the first
// word of an optional of one of these that holds a value (its null-level
// word, the optional's last, is 0).  `wordsTopFirst` holds the `count`
// argument words as they were popped, the last word first.
bool IsOwnedArgumentWord(const SFunction& signature, int32_t w, const int32_t* wordsTopFirst, int32_t count) {
  // A word past the end of the signature's variables is never counted as owned, so a short
  // signature leaves such words alone.
  if (w < 0 || size_t(w) >= signature.variables.size())
    return false;
  const CObjType& type = signature.variables[size_t(w)].type;
  if (IsOwnedPageCode(type.GetCode()))
    return true;
  if (type.GetCode() != kTypeOption || !IsOwnedPageCode(type.GetBaseCode()))
    return false;
  // Example: an optional string at word 2 with a word count of 2 has its null-level word at 3.
  // With count 5 that word sits at wordsTopFirst[5-1-3], which is wordsTopFirst[1].
  const int32_t nullLevelWord = w + type.GetWordCount() - 1;
  // Testing against count keeps the read inside the popped words. An optional whose null-level
  // word lies past them counts as not owned.
  return nullLevelWord < count && wordsTopFirst[count - 1 - nullLevelWord] == 0;
}

// A small string to receive text from page operations that write through IString.
class CTextOut final : public IString {
public:
  const char* c_str() override { return text.c_str(); }
  // A null value becomes an empty text, so the std::string is never built from a null pointer.
  void Set(const char* value) override { text = value ? value : ""; }
  std::string text;
};

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

void CJaffaVM::OpStackUnderflow(const char* name) { InstructionError(name, SJIS("値スタックの要素が不足しています")); }

// The raw opcode number is put into the message, and the error goes through ReportError rather
// than InstructionError.
void CJaffaVM::OpUndefined(int opcode) {
  ReportError(common::FormatString(
      SJIS("未定義命令コード【 %d 】が現れました\nTazreRun.exeが最新かどうか確認してください"), opcode));
}

// Pops a string page word, copies its text into `text` and then drops the popped reference.
// Returns false only when the stack is empty.
bool CJaffaVM::TakeString(const char* name, std::string& text) {
  int32_t page = -1;
  text.clear();
  if (!PopWord(page)) {
    OpStackUnderflow(name);
    return false;
  }
  CStringPage* s = m_pages->GetStringPage(page);
  // A bad page number is reported but still returns true with `text` empty. Callers keep their
  // stack shape and go on with an empty string.
  if (!s) {
    InstructionError(name, common::FormatString(StringPageFailure(), page));
    return true;
  }
  text.assign(s->Text(), size_t(s->TextLength()));
  // The popped word was a reference the stack held. Once the text is copied out, that reference is
  // given back.
  if (!m_pages->PageDec(page))
    InstructionError(name, common::FormatString(SJIS("文字列ページの削除に失敗しました\nページ番号 = %d"), page));
  return true;
}

// Succeeds only when `page` is a variable-list page and `index` lies in [0, word capacity). Any
// other case is reported as a range error under `name`.
bool CJaffaVM::CheckVariable(const char* name, int32_t page, int32_t index) {
  CVarListPage* p = m_pages->GetVarListPage(page);
  if (p && index >= 0 && index < p->GetWordCapacity())
    return true;
  RangeError(name, page, index);
  return false;
}

// ---------------------------------------------------------------------------
// Calls

void CJaffaVM::OpCallFunc(int32_t fn) {
  const SFunction* f = m_image->GetFunction(fn);
  if (!f) {
    InstructionError("CallFunc", common::FormatString(FunctionFailure(), fn));
    return;
  }
  // A negative argument count is treated as no arguments.
  const int32_t count = std::max(f->argumentCount, 0);
  if (m_top < size_t(count)) {
    OpStackUnderflow("CallFunc");
    return;
  }
  // Up to 16 argument words fit in the local array. Longer lists use the heap vector, so most
  // calls make no allocation.
  int32_t small[16];
  std::vector<int32_t> large;
  int32_t* words = small;
  if (count > 16) {
    large.resize(size_t(count));
    words = large.data();
  }
  // PopWords stores the arguments top first, with the last argument word at index 0.
  PopWords(words, count);
  // The new frame starts at the current top of the local pages. The function record already looked
  // up is passed along.
  if (!EnterFunction(fn, -1, words, count, m_calls.Locals().Top(), kFrameFunction, f))
    InstructionError("CallFunc", SJIS("関数呼び出しに失敗しました\n関数名 = ") + f->signature);
}

void CJaffaVM::OpCallMethod(int32_t n) {
  // Needs n argument words, with the function number and the object beneath them. A negative n is
  // reported as underflow.
  if (n < 0 || m_top < size_t(n) + 2) {
    OpStackUnderflow("CallMethod");
    return;
  }
  std::vector<int32_t> words(static_cast<size_t>(n));
  PopWords(words.data(), n);
  int32_t fn = -1;
  PopWord(fn);
  const SFunction* f = m_image->GetFunction(fn);
  if (!f) {
    InstructionError("CallMethod", common::FormatString(FunctionFailure(), fn));
    return;
  }
  int32_t object = -1;
  PopWord(object);
  // -1 is a null object. The arguments and function number are already popped at this point, so
  // after this error the stack is n + 2 words shorter.
  if (object == -1) {
    InstructionError("CallMethod", SJIS("NULLオブジェクトからメソッドが呼び出されました\n関数名 = ") + f->signature);
    return;
  }
  if (!EnterFunction(fn, object, words.data(), n, m_calls.Locals().Top(), kFrameMethod))
    InstructionError("CallMethod", SJIS("メソッド呼び出しに失敗しました\n関数名 = ") + f->signature);
}

void CJaffaVM::OpPushParentPage() {
  int32_t p = -1;
  if (!PopWord(p)) {
    OpStackUnderflow("PushParentPage");
    return;
  }
  CFuncPage* page = m_pages->GetFuncPage(p);
  if (!page) {
    InstructionError("PushParentPage",
                     common::FormatString(SJIS("親関数ページの取得に失敗しました\nページ番号 = %d"), p));
    // -1 takes the place of the popped page, so the instruction still leaves exactly one word.
    PushWord(-1);
    return;
  }
  PushWord(page->GetParentPage());
}

void CJaffaVM::OpMessage(int32_t msg) {
  // The message count of the image is passed along with the index and its text.
  CallMessageFunction(msg, int32_t(m_image->GetMessages().size()), m_image->GetMessageText(msg));
}

void CJaffaVM::OpMarker(int opcode, int32_t fn) {
  const SFunction* f = m_image->GetFunction(fn);
  // A file end is reported whatever fn is. A function end with no known function falls through to
  // the plain entry message below.
  if (opcode == FileEnd) {
    ReportError(SJIS("ファイルの終端に処理が到達しました"));
    return;
  }
  if (opcode == FunctionEnd && f) {
    ReportError(SJIS("関数の終端に到達しました\n関数名 = ") + f->signature);
    return;
  }
  if (f)
    ReportError(SJIS("関数の中に処理が突入しました\n関数名 = ") + f->signature);
  else
    ReportError(SJIS("関数の中に処理が突入しました"));
}

// ---------------------------------------------------------------------------
// Reference counts

void CJaffaVM::OpPageInc() {
  int32_t p = -1;
  if (!PopWord(p))
    return OpStackUnderflow("PageInc");
  // -1 is the null page and is skipped, so adjusting a null reference is not an error.
  if (p != -1 && !m_pages->PageInc(p))
    InstructionError("PageInc",
                     common::FormatString(SJIS("ページの参照カウンタの加算に失敗しました\nページ番号 = %d"), p));
}

void CJaffaVM::OpPageDec() {
  int32_t p = -1;
  if (!PopWord(p))
    return OpStackUnderflow("PageDec");
  // As in OpPageInc, -1 is skipped and only real pages are decremented.
  if (p != -1 && !m_pages->PageDec(p))
    InstructionError("PageDec",
                     common::FormatString(SJIS("ページの参照カウンタの減少に失敗しました\nページ番号 = %d"), p));
}

void CJaffaVM::OpPageCopy() {
  int32_t p = -1;
  if (!PopWord(p))
    return OpStackUnderflow("PageCopy");
  // Any negative number counts as null. It is pushed back as -1 without asking the page table.
  if (p < 0) {
    PushWord(-1);
    return;
  }
  const int32_t copy = m_pages->CopyPage(p);
  if (copy < 0) {
    InstructionError("PageCopy", common::FormatString(SJIS("ページのコピーに失敗しました\nページ番号 = %d"), p));
    PushWord(-1);
    return;
  }
  PushWord(copy);
}

// ---------------------------------------------------------------------------
// Variables

int32_t* CJaffaVM::PopAssignSlot(const char* name, int32_t& value) {
  // The stack holds page, index and value, with the value on top.
  if (m_top < 3) {
    OpStackUnderflow(name);
    return nullptr;
  }
  int32_t i = 0, p = 0;
  PopWord(value);
  PopWord(i);
  PopWord(p);
  CVarListPage* page = m_pages->GetVarListPage(p);
  if (!page) {
    InstructionError(name, common::FormatString(PageFailure(), p));
    // On failure the value is pushed back, so the assignment leaves a result word just as a
    // successful one would.
    PushWord(value);
    return nullptr;
  }
  if (i < 0 || i >= page->GetWordCapacity()) {
    InstructionError(name, common::FormatString(SJIS("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d"), p,
                                                i, m_pages->GetVariableCount(p)));
    PushWord(value);
    return nullptr;
  }
  // The pointer addresses the slot in the page's own word storage. Callers write the new value
  // through it and push it.
  return &page->Words()[i];
}

void CJaffaVM::OpIntAssign(int op) {
  // The opcode table supplies the name used in reports. rules::IntAssign picks the compound
  // operation from op.
  const char* name = FindOpcode(op)->name;
  int32_t b = 0;
  int32_t* target = PopAssignSlot(name, b);
  if (!target)
    return;
  int32_t& slot = *target;
  slot = rules::IntAssign(op, slot, b);
  // The stored value stays on the stack as the result of the assignment expression.
  PushWord(slot);
}

void CJaffaVM::OpFloatAssign(int op) {
  const char* name = FindOpcode(op)->name;
  int32_t b = 0;
  int32_t* target = PopAssignSlot(name, b);
  if (!target)
    return;
  *target = rules::FloatAssign(op, *target, b);
  // Float words are stored and pushed as raw 32-bit words. rules::FloatAssign works on them as
  // floats.
  PushWord(*target);
}

void CJaffaVM::OpVariableStep(int delta) {
  // Any positive delta is reported as VariableInc and anything else as VariableDec.
  const char* name = delta > 0 ? "VariableInc" : "VariableDec";
  if (m_top < 2)
    return OpStackUnderflow(name);
  int32_t i = 0, p = 0;
  PopWord(i);
  PopWord(p);
  CVarListPage* page = m_pages->GetVarListPage(p);
  if (!page) {
    InstructionError(name, common::FormatString(PageFailure(), p));
    return;
  }
  if (i < 0 || i >= page->GetWordCapacity()) {
    RangeError(name, p, i);
    return;
  }
  int32_t& slot = page->Words()[i];
  // Unlike the assignments, nothing is pushed here. The page and index are consumed and the stack
  // shrinks by two.
  slot = rules::Plus(slot, delta);
}

void CJaffaVM::OpRef(int32_t n) {
  if (n < 0 || m_top < 2)
    return OpStackUnderflow("Ref");
  int32_t i = 0, p = 0;
  PopWord(i);
  PopWord(p);
  // Room for n words is made after the two address words are popped. If it cannot be made, nothing
  // is pushed.
  if (!GrowStack(size_t(n)))
    return (void)ReportError(SJIS("値スタックを確保できませんでした"));
  CVarListPage* page = m_pages->GetVarListPage(p);
  for (int32_t j = 0; j < n; ++j) {
    // The index is summed in 64 bits so that i + j cannot wrap. For example, i = 2147483647 and j
    // = 1 gives 2147483648, which fails the capacity test instead of turning negative.
    const int64_t index = int64_t(i) + j;
    if (page && index >= 0 && index < page->GetWordCapacity()) {
      PushWord(page->Words()[index]);
    } else {
      RangeError("Ref", p, int32_t(index));
      // A bad slot, or a missing page, yields 0 after its report. The loop therefore pushes n
      // words either way.
      PushWord(0);
    }
  }
}

void CJaffaVM::OpAssign(int32_t n) {
  if (n < 0 || m_top < size_t(n) + 2)
    return OpStackUnderflow("Assign");
  std::vector<int32_t> words(static_cast<size_t>(n));
  // Popping from the top into descending indices restores source order. words[0] ends up as the
  // deepest value word.
  for (int32_t j = n - 1; j >= 0; --j)
    PopWord(words[size_t(j)]);
  int32_t i = 0, p = 0;
  PopWord(i);
  PopWord(p);
  // The value words go back before any check, so they stay as the result whether or not the store
  // succeeds. Only the page and index are consumed.
  for (int32_t w : words)
    PushWord(w);
  CVarListPage* page = m_pages->GetVarListPage(p);
  if (!page) {
    InstructionError("Assign", common::FormatString(PageFailure(), p));
    return;
  }
  for (int32_t j = 0; j < n; ++j) {
    const int64_t index = int64_t(i) + j;
    // A range failure stops the loop, but earlier words have already been stored.
    if (index < 0 || index >= page->GetWordCapacity()) {
      RangeError("Assign", p, int32_t(index));
      return;
    }
    page->Words()[index] = words[size_t(j)];
  }
}

void CJaffaVM::OpVariableSwap(int32_t type) {
  if (m_top < 4)
    return OpStackUnderflow("VariableSwap");
  int32_t i2 = 0, p2 = 0, i1 = 0, p1 = 0;
  PopWord(i2);
  PopWord(p2);
  PopWord(i1);
  PopWord(p1);
  if (!CheckVariable("VariableSwap", p1, i1) || !CheckVariable("VariableSwap", p2, i2))
    return;
  int32_t w1 = 0, w2 = 0;
  m_pages->GetPageSlot(p1, i1, w1);
  m_pages->GetPageSlot(p2, i2, w2);
  // type is the variables' type code. Value types swap the two slot words. Page types leave each
  // slot's page number in place and swap the contents of the pages instead.
  switch (type) {
    case kTypeInt:
    case kTypeFloat:
    case kTypeBool:
    case kTypeEnum:
      m_pages->SetPageSlot(p1, i1, w2);
      m_pages->SetPageSlot(p2, i2, w1);
      return;
    case kTypeString: {
      CStringPage* a = m_pages->GetStringPage(w1);
      CStringPage* b = m_pages->GetStringPage(w2);
      if (!a || !b) {
        // The message names whichever page could not be found. If both are missing, it names the
        // first.
        InstructionError("VariableSwap", common::FormatString(StringPageFailure(), a ? w2 : w1));
        return;
      }
      a->SwapContents(*b);
      return;
    }
    case kTypeStruct: {
      CStructPage* a = m_pages->GetStructPage(w1);
      CStructPage* b = m_pages->GetStructPage(w2);
      if (!a || !b) {
        InstructionError("VariableSwap", common::FormatString(StructPageFailure(), a ? w2 : w1));
        return;
      }
      SwapBuffers(a->Buffer(), b->Buffer());
      return;
    }
    case kTypeArray: {
      CArrayPage* a = m_pages->GetArrayPage(w1);
      CArrayPage* b = m_pages->GetArrayPage(w2);
      if (!a || !b) {
        InstructionError("VariableSwap", common::FormatString(ArrayPageFailure(), a ? w2 : w1));
        return;
      }
      a->SwapContents(*b);
      return;
    }
    default:
      InstructionError("VariableSwap", common::FormatString(SJIS("未対応の型です\n型番号 = %d"), type));
      return;
  }
}

void CJaffaVM::OpOptionalAssign(int32_t kind) {
  // A slot reference takes three words (page, slot, flag). The other kinds take two (value, flag).
  const bool threeWords = kind == kOptionalSlotRef || kind == kOptionalSlotRefOfSlot;
  const size_t valueWords = threeWords ? 3 : 2;
  if (m_top < valueWords + 2)
    return OpStackUnderflow("OptionalAssign");
  int32_t f = 0, v = 0, r = -1, i = 0, p = 0;
  PopWord(f);
  PopWord(v);
  if (threeWords)
    PopWord(r);
  PopWord(i);
  PopWord(p);
  // The value words are pushed back in their original order, leaving the assigned optional as the
  // result. Only p and i are consumed.
  if (threeWords)
    PushWord(r);
  PushWord(v);
  PushWord(f);
  CVarListPage* page = m_pages->GetVarListPage(p);
  if (!page) {
    InstructionError("OptionalAssign", common::FormatString(PageFailure(), p));
    return;
  }
  // Counted in 64 bits: an index near the top of the int range must not
  // wrap below the capacity.
  const int64_t lastSlot = int64_t(i) + int64_t(valueWords) - 1;
  if (i < 0 || lastSlot >= page->GetWordCapacity()) {
    RangeError("OptionalAssign", p, int32_t(std::min<int64_t>(lastSlot, INT32_MAX)));
    return;
  }
  int32_t* slots = page->Words() + i;
  const auto releaseOld = [&](int32_t oldPage) {
    if (oldPage != -1 && !m_pages->PageDec(oldPage))
      InstructionError(
          "PageDec", common::FormatString(SJIS("ページの参照カウンタの減少に失敗しました\nページ番号 = %d"), oldPage));
  };
  switch (kind) {
    case kOptionalValue:
      // f is the null-level word. A value of 0 means the optional holds a value, which is how the
      // page cases below test it.
      slots[0] = v;
      slots[1] = f;
      return;
    case kOptionalOwnedPage: {
      // The old contents are read before the slots are overwritten, so the page they held can be
      // released afterwards.
      const int32_t oldPage = slots[0], oldFlag = slots[1];
      int32_t u = -1;
      if (f == 0) {
        // The variable gets its own copy of the page, and the stack's page stays with its holder.
        // When f is not 0, or the copy fails, the slot holds -1.
        u = m_pages->CopyPage(v);
        if (u < 0)
          InstructionError("OptionalAssign",
                           common::FormatString(SJIS("ページのコピーに失敗しました\nページ番号 = %d"), v));
      }
      slots[0] = u;
      slots[1] = f;
      // The old page is released only when its flag said it held a value. The copy was made first,
      // so a page copied from the old one is not lost.
      if (oldFlag == 0)
        releaseOld(oldPage);
      return;
    }
    case kOptionalSharedPage: {
      const int32_t oldPage = slots[0], oldFlag = slots[1];
      // The increment comes before the old page's release. Storing the page the slot already holds
      // is therefore never decremented before it has been incremented.
      if (f == 0 && !m_pages->PageInc(v))
        InstructionError("OptionalAssign",
                         common::FormatString(SJIS("ページの参照カウンタの加算に失敗しました\nページ番号 = %d"), v));
      slots[0] = v;
      slots[1] = f;
      if (oldFlag == 0)
        releaseOld(oldPage);
      return;
    }
    case kOptionalSlotRef:
    case kOptionalSlotRefOfSlot: {
      const int32_t oldPage = slots[0], oldFlag = slots[2];
      // r is the page part of the reference. As in the shared case, it gains a count before the
      // old page loses one.
      if (f == 0 && !m_pages->PageInc(r))
        InstructionError("OptionalAssign",
                         common::FormatString(SJIS("ページの参照カウンタの加算に失敗しました\nページ番号 = %d"), r));
      slots[0] = r;
      slots[1] = v;
      slots[2] = f;
      if (oldFlag == 0)
        releaseOld(oldPage);
      return;
    }
    default:
      InstructionError("OptionalAssign", common::FormatString(SJIS("未対応の型特性です\n型特性番号 = %d"), kind));
      return;
  }
}

// ---------------------------------------------------------------------------
// Strings

void CJaffaVM::OpNewString(int32_t str) {
  std::string text;
  // An unknown string number is reported, but an empty string page is still created so that one
  // word is pushed.
  if (str < 0 || str >= m_image->GetStringCount())
    InstructionError("NewString", common::FormatString(SJIS("存在しない文字列データです\n文字列番号 = %d"), str));
  else
    text = m_image->GetStringConstant(str);
  const int32_t page = m_pages->CreateString(text);
  if (page < 0)
    InstructionError("NewString", SJIS("文字列ページの生成に失敗しました"));
  // The result of CreateString is pushed as it is, even when creation failed.
  PushWord(page);
}

void CJaffaVM::OpStringPlus() {
  if (m_top < 2)
    return OpStackUnderflow("StringPlus");
  std::string right;
  // TakeString releases the right operand. The left word is only read and stays on the stack as
  // the result, with its page changed in place.
  TakeString("StringPlus", right);
  const int32_t left = m_stack[m_top - 1];
  CStringPage* page = m_pages->GetStringPage(left);
  if (!page) {
    InstructionError("StringPlus", common::FormatString(StringPageFailure(), left));
    return;
  }
  std::string text(page->Text(), size_t(page->TextLength()));
  text += right;
  if (!page->AssignText(text))
    InstructionError("StringPlus",
                     common::FormatString(SJIS("文字列ページの確保に失敗しました\nページ番号 = %d"), left));
}

void CJaffaVM::OpStringPlusAssign() {
  if (m_top < 3)
    return OpStackUnderflow("StringPlusAssign");
  std::string right;
  // The right operand is popped and released first. The variable's page and index lie beneath it.
  TakeString("StringPlusAssign", right);
  int32_t i = 0, p = 0;
  PopWord(i);
  PopWord(p);
  if (!CheckVariable("StringPlusAssign", p, i)) {
    PushWord(-1);
    return;
  }
  int32_t q = -1;
  m_pages->GetPageSlot(p, i, q);
  CStringPage* page = m_pages->GetStringPage(q);
  if (!page) {
    InstructionError("StringPlusAssign", common::FormatString(StringPageFailure(), q));
    PushWord(-1);
    return;
  }
  int32_t length = 0;
  int32_t copy = -1;
  // On success the variable's page holds the joined text, and a separate page with the same text
  // is made as the expression's result. `length` is the new text length that AppendText reports.
  if (page->AppendText(right.data(), int32_t(right.size()), length)) {
    copy = m_pages->CreateString(std::string_view(page->Text(), size_t(length)));
  } else {
    // When the append fails, the result page is still built from the joined text, so the
    // expression gives the expected value.
    std::string text(page->Text(), size_t(page->TextLength()));
    text += right;
    InstructionError("StringPlusAssign",
                     common::FormatString(SJIS("文字列ページの確保に失敗しました\nページ番号 = %d"), q));
    copy = m_pages->CreateString(text);
  }
  if (copy < 0)
    InstructionError("StringPlusAssign", SJIS("一時文字列オブジェクトの生成に失敗しました"));
  PushWord(copy);
}

void CJaffaVM::OpStringAssign() {
  if (m_top < 3)
    return OpStackUnderflow("StringAssign");
  int32_t s = -1, i = 0, p = 0;
  PopWord(s);
  PopWord(i);
  PopWord(p);
  // The source page stays on the stack as the result, while p and i are consumed.
  PushWord(s);
  if (!CheckVariable("StringAssign", p, i))
    return;
  int32_t d = -1;
  m_pages->GetPageSlot(p, i, d);
  CStringPage* source = m_pages->GetStringPage(s);
  if (!source) {
    InstructionError("StringAssign", common::FormatString(StringPageFailure(), s));
    return;
  }
  CStringPage* destination = m_pages->GetStringPage(d);
  if (!destination) {
    InstructionError("StringAssign", common::FormatString(StringPageFailure(), d));
    return;
  }
  if (source == destination)
    return;
  // The text is copied into the variable's existing page, and the slot keeps its page number.
  if (!destination->AssignText(source->Text(), source->TextLength()))
    InstructionError(
        "StringAssign",
        common::FormatString(SJIS("文字列ページの確保に失敗しました\nコピー元ページ番号 = %d\nコピー先ページ番号 = %d"),
                             s, d));
}

void CJaffaVM::OpStringCompare(int op) {
  if (m_top < 2)
    return OpStackUnderflow("StringRelation");
  std::string b, a;
  // b is the right operand, popped first. TakeString releases both references.
  TakeString("StringRelation", b);
  TakeString("StringRelation", a);
  // Byte strings compare as unsigned bytes; std::string does exactly that.
  const int c = a.compare(b);
  int32_t r = 0;
  switch (op) {
    case StringLess:
      r = c < 0;
      break;
    case StringGreater:
      r = c > 0;
      break;
    case StringLessEqual:
      r = c <= 0;
      break;
    case StringGreaterEqual:
      r = c >= 0;
      break;
    case StringNotEqual:
      r = c != 0;
      break;
    case StringEqual:
      r = c == 0;
      break;
    default:
      // An unknown op pushes 0.
      break;
  }
  PushWord(r);
}

void CJaffaVM::OpStringModulus(int32_t type) {
  std::string text;
  // For numbers the value is on top with the format string beneath it. For strings the argument
  // string is on top and the format below.
  switch (type) {
    case kModulusInt:
    case kModulusBool:
    case kModulusFloat: {
      if (m_top < 2)
        return OpStackUnderflow("StringModulus");
      int32_t v = 0;
      PopWord(v);
      std::string format;
      TakeString("StringModulus", format);
      // A float arrives as a word and is read through rules::AsFloat before formatting.
      text = type == kModulusFloat ? FormatFloatValue(format, rules::AsFloat(v)) : FormatIntValue(format, v);
      break;
    }
    case kModulusString: {
      if (m_top < 2)
        return OpStackUnderflow("StringModulus");
      std::string argument, format;
      TakeString("StringModulus", argument);
      TakeString("StringModulus", format);
      text = FormatStringValue(format, argument);
      break;
    }
    default:
      // An unknown kind pops nothing and still pushes a page holding an empty string.
      InstructionError("StringModulus", common::FormatString(SJIS("未対応の型です\n型番号 = %d"), type));
      break;
  }
  const int32_t page = m_pages->CreateString(text);
  if (page < 0)
    InstructionError("StringModulus", SJIS("一時文字列オブジェクトの生成に失敗しました"));
  PushWord(page);
}

void CJaffaVM::OpCharRef() {
  if (m_top < 2)
    return OpStackUnderflow("CharRef");
  int32_t i = 0, s = -1;
  PopWord(i);
  PopWord(s);
  CStringPage* page = m_pages->GetStringPage(s);
  if (!page) {
    InstructionError("CharRef", common::FormatString(StringPageFailure(), s));
    PushWord(0);
    return;
  }
  // The index is passed to GetChar unchecked, and the page's own handling decides what is pushed.
  PushWord(page->GetChar(i));
}

void CJaffaVM::OpCharAssign() {
  if (m_top < 3)
    return OpStackUnderflow("CharAssign");
  int32_t v = 0, i = 0, s = -1;
  PopWord(v);
  PopWord(i);
  PopWord(s);
  // The character value is pushed back as the result before the page is checked, so it stays on
  // the stack even after an error.
  PushWord(v);
  CStringPage* page = m_pages->GetStringPage(s);
  if (!page) {
    InstructionError("CharAssign", common::FormatString(StringPageFailure(), s));
    return;
  }
  // SetChar reports an index outside the text by returning false.
  if (!page->SetChar(i, v))
    InstructionError("CharAssign", common::FormatString(SJIS("範囲外アクセスエラー\n(Page = %d, Index = %d)"), s, i));
}

void CJaffaVM::OpToString(int32_t type) {
  std::string text;
  int32_t v = 0;
  // Only these kinds take an operand off the stack. Any other type pops nothing, reports the error
  // and still pushes an empty string page.
  const bool pops =
      type == kToStringChar || type == kTypeInt || type == kTypeFloat || type == kTypeBool || type == kTypeDelegate;
  if (pops && !PopWord(v))
    return OpStackUnderflow("ToString");
  switch (type) {
    case kToStringChar:
      // The int is formatted through %c, giving a single character.
      text = FormatIntValue("%c", v);
      break;
    case kTypeInt:
      text = FormatIntValue("%d", v);
      break;
    case kTypeFloat:
      text = FormatFloatValue("%f", rules::AsFloat(v));
      break;
    case kTypeBool:
      text = v != 0 ? "true" : "false";
      break;
    case kTypeDelegate: {
      CDelegatePage* d = m_pages->GetDelegatePage(v);
      if (!d) {
        InstructionError("ToString", common::FormatString(DelegatePageFailure(), v));
        break;
      }
      CTextOut out;
      // The delegate writes its function names through the IString interface, which CTextOut
      // collects.
      d->GetFunctionNames(&out);
      text = out.text;
      break;
    }
    default:
      InstructionError("ToString", common::FormatString(SJIS("未対応の型です\n型番号 = %d"), type));
      break;
  }
  // The page is pushed even when CreateString failed.
  PushWord(m_pages->CreateString(text));
}

// ---------------------------------------------------------------------------
// Switches

void CJaffaVM::OpSwitch(int32_t tab) {
  int32_t v = 0;
  if (!PopWord(v))
    return OpStackUnderflow("Switch");
  const SSwitchTable* table = m_image->GetSwitchTable(tab);
  if (!table) {
    InstructionError("Switch", common::FormatString(SJIS("無効なswitchテーブルです\nテーブル番号 = %d"), tab));
    return;
  }
  // A table of the other kind is ignored without a report, and execution goes on after the
  // instruction.
  if (table->caseKind != kSwitchInt)
    return;
  auto it = table->intCases.find(v);
  if (it != table->intCases.end())
    m_ip = m_code + it->second;
  else if (table->defaultOffset != -1)
    m_ip = m_code + table->defaultOffset;
}

void CJaffaVM::OpStringSwitch(int32_t tab) {
  std::string text;
  // Returns only on underflow. A missing string page gives an empty text, which is still looked
  // up.
  if (!TakeString("StringSwitch", text))
    return;
  const SSwitchTable* table = m_image->GetSwitchTable(tab);
  if (!table) {
    InstructionError("StringSwitch", common::FormatString(SJIS("無効なswitchテーブルです\nテーブル番号 = %d"), tab));
    return;
  }
  if (table->caseKind != kSwitchString)
    return;
  auto it = table->textCases.find(text);
  if (it != table->textCases.end())
    m_ip = m_code + it->second;
  else if (table->defaultOffset != -1)
    m_ip = m_code + table->defaultOffset;
}

// ---------------------------------------------------------------------------
// Structs

void CJaffaVM::OpNewStruct(int32_t st, int32_t fn) {
  // A negative fn means there is no constructor, so CreateStruct makes the page and it is pushed
  // directly.
  if (fn < 0) {
    const int32_t page = m_pages->CreateStruct(st, true);
    if (page < 0)
      InstructionError("NewStruct",
                       common::FormatString(SJIS("構造体ページの作成に失敗しました\n構造体番号 = %d"), st));
    PushWord(page);
    return;
  }
  const SFunction* f = m_image->GetFunction(fn);
  if (!f) {
    InstructionError("NewStruct", common::FormatString(FunctionFailure(), fn));
    PushWord(-1);
    return;
  }
  const int32_t count = std::max(f->argumentCount, 0);
  if (m_top < size_t(count))
    return OpStackUnderflow("NewStruct");
  // With a constructor, AllocStruct makes the page and the constructor then runs as a method on
  // it.
  const int32_t page = m_pages->AllocStruct(st);
  if (page < 0) {
    InstructionError(
        "NewStruct",
        common::FormatString(SJIS("構造体ページの作成に失敗しました\n構造体番号 = %d\n関数番号 = %d"), st, fn));
    // The negative page number is pushed, and the constructor's arguments remain on the stack
    // beneath it.
    PushWord(page);
    return;
  }
  std::vector<int32_t> words(static_cast<size_t>(count));
  PopWords(words.data(), count);
  // The new page lies beneath the constructor's frame; the constructor's
  // Return comes back behind this instruction with the page on top.
  PushWord(page);
  if (!EnterFunction(fn, page, words.data(), count, m_calls.Locals().Top(), kFrameMethod)) {
    InstructionError("NewStruct", SJIS("コンストラクタ呼び出しに失敗しました"));
    // If the call cannot start, the page word below is set to -1 so the expression sees a null
    // object.
    m_stack[m_top - 1] = -1;
  }
}

void CJaffaVM::OpStructAssign() {
  if (m_top < 3)
    return OpStackUnderflow("StructAssign");
  int32_t o = -1, i = 0, p = 0;
  PopWord(o);
  PopWord(i);
  PopWord(p);
  // The source object stays on the stack as the result, while p and i are consumed.
  PushWord(o);
  if (!CheckVariable("StructAssign", p, i))
    return;
  int32_t d = -1;
  m_pages->GetPageSlot(p, i, d);
  CStructPage* destination = m_pages->GetStructPage(d);
  if (!destination) {
    InstructionError("StructAssign",
                     common::FormatString(SJIS("構造体ページの取得に失敗しました\nページ番号番号 = %d"), d));
    return;
  }
  CStructPage* source = m_pages->GetStructPage(o);
  if (!source) {
    InstructionError("StructAssign", common::FormatString(StructPageFailure(), o));
    return;
  }
  // The variable's page receives a copy of the source's contents and keeps its page number.
  if (source != destination && !destination->CopyFromPage(source))
    InstructionError("StructAssign",
                     common::FormatString(
                         SJIS("構造体のコピーに失敗しました\nコピー元ページ番号 = %d\nコピー先ページ番号 = %d"), o, d));
}

// Leaves the object word in place and pushes two words: an offset, then a failure flag. The flag
// is 0 on success and 1 on failure, and a failure also sets the object word to -1.
void CJaffaVM::OpAs(int32_t st) {
  if (m_top < 1)
    return OpStackUnderflow("As");
  const int32_t o = m_stack[m_top - 1];
  const auto fail = [&]() {
    m_stack[m_top - 1] = -1;
    PushWord(0);
    PushWord(1);
  };
  CStructPage* page = m_pages->GetStructPage(o);
  if (!page) {
    // A negative number is a null object and fails without a report. Only a non-negative number
    // with no struct page is reported.
    if (o >= 0)
      InstructionError("As", common::FormatString(StructPageFailure(), o));
    return fail();
  }
  const SStruct* record = m_image->GetStruct(page->GetStructIndex());
  if (!record) {
    InstructionError("As", common::FormatString(SJIS("構造体情報の取得に失敗しました\nページ番号 = %d"), o));
    return fail();
  }
  // A cast to the object's own struct succeeds with offset 0.
  if (st == page->GetStructIndex()) {
    PushWord(0);
    PushWord(0);
    return;
  }
  // Otherwise the struct record's interface list gives the offset for st, and the first matching
  // entry wins.
  for (const auto& [type, offset] : record->interfaces) {
    if (type == st) {
      PushWord(offset);
      PushWord(0);
      return;
    }
  }
  fail();
}

// ---------------------------------------------------------------------------
// Arrays

void CJaffaVM::OpArrayAlloc(int32_t mode) {
  if (m_top < 3)
    return OpStackUnderflow("ArrayAlloc");
  // Pops the element count n, then the variable's index and page.
  int32_t n = 0, i = 0, p = 0;
  PopWord(n);
  PopWord(i);
  PopWord(p);
  CVarListPage* holder = m_pages->GetVarListPage(p);
  // The element type comes from the type declared for the holder's slot i, not from anything on
  // the stack.
  const CObjType* type = holder && i >= 0 && i < holder->GetWordCapacity() ? holder->GetVarType(i) : nullptr;
  if (!type) {
    RangeError("ArrayAlloc", p, i);
    PushWord(-1);
    return;
  }
  const std::string typeText = type->ToText();
  if (type->GetCode() != kTypeArray && type->GetCode() != kTypeRefArray) {
    InstructionError("ArrayAlloc",
                     SJIS("配列型でない変数【 ") + typeText + SJIS(" 】を配列として初期化しようとしました"));
    PushWord(-1);
    return;
  }
  const CObjType* element = type->GetFirstSubType();
  const int32_t a = element ? m_pages->CreateArray(*element) : -1;
  if (a < 0) {
    InstructionError("ArrayAlloc", SJIS("配列【 ") + typeText + SJIS(" 】の作成に失敗しました"));
    PushWord(-1);
    return;
  }
  // The array is pushed as soon as it exists, so every later failure still leaves one word.
  PushWord(a);
  CArrayPage* array = m_pages->GetArrayPage(a);
  if (!array) {
    InstructionError("ArrayAlloc", SJIS("配列【 ") + typeText +
                                       common::FormatString(SJIS(" 】の取得に失敗しました\nページ番号 = %d"), a));
    return;
  }
  // Storage-only allocation would leave the element words as they were.
  // They are filled at once: numbers with 0, everything else with -1 ("no
  // page", a null optional), so no word is ever taken for a page it does
  // not own (0 is a valid page number).
  bool allocated = mode != 0 ? array->AllocElements(n, true) : array->AllocRaw(n);
  // Filling bytes with 0 gives numeric zeros, while 0xFF bytes make each 32-bit word -1. element
  // is non-null here, because the array could only be created from it.
  if (allocated && mode == 0 && array->GetWordCapacity() > 0)
    std::memset(array->Words(), IsValueType(element->GetCode()) ? 0 : 0xFF, size_t(array->GetWordCapacity()) * 4);
  if (!allocated) {
    InstructionError("ArrayAlloc",
                     SJIS("配列【 ") + typeText +
                         common::FormatString(SJIS(" 】の確保に失敗しました\nページ番号 = %d\n要素数 = %d"), a, n));
    return;
  }
  // The variable's slot now holds the new array's page number.
  if (!m_pages->SetPageSlot(p, i, a))
    RangeError("ArrayAlloc", p, i);
}

void CJaffaVM::OpArrayNumof() {
  int32_t a = -1;
  if (!PopWord(a))
    return OpStackUnderflow("ArrayNumof");
  CArrayPage* array = m_pages->GetArrayPage(a);
  if (!array) {
    InstructionError("ArrayNumof", common::FormatString(ArrayPageFailure(), a));
    // A bad page yields a count of 0 after its report.
    PushWord(0);
    return;
  }
  PushWord(array->Numof());
}

void CJaffaVM::OpArrayAssign() {
  if (m_top < 3)
    return OpStackUnderflow("ArrayAssign");
  int32_t a = -1, i = 0, p = 0;
  PopWord(a);
  PopWord(i);
  PopWord(p);
  PushWord(a);
  // The source array stays on the stack as the result, while p and i are consumed.
  if (!CheckVariable("ArrayAssign", p, i))
    return;
  int32_t d = -1;
  m_pages->GetPageSlot(p, i, d);
  CArrayPage* destination = m_pages->GetArrayPage(d);
  if (!destination) {
    InstructionError("ArrayAssign", common::FormatString(ArrayPageFailure(), d));
    return;
  }
  CArrayPage* source = m_pages->GetArrayPage(a);
  if (!source) {
    InstructionError("ArrayAssign", common::FormatString(ArrayPageFailure(), a));
    return;
  }
  // CopyFrom copies the source's contents into the variable's existing page.
  if (source != destination && !destination->CopyFrom(source))
    InstructionError("ArrayAssign",
                     common::FormatString(
                         SJIS("配列のコピーに失敗しました\nコピー元ページ番号 = %d\nコピー先ページ番号 = %d"), a, d));
}

// ---------------------------------------------------------------------------
// Delegates

void CJaffaVM::OpNewDelegate() {
  const int32_t d = m_pages->CreateDelegate();
  if (d < 0)
    InstructionError("NewDelegate", SJIS("新しいdelegateページの作成に失敗しました"));
  // The result of CreateDelegate is pushed even when it is negative.
  PushWord(d);
}

void CJaffaVM::OpNewDelegateFromMethod() {
  if (m_top < 2)
    return OpStackUnderflow("NewDelegateFromMethod");
  int32_t f = 0, o = -1;
  // The function number is on top with the object beneath it.
  PopWord(f);
  PopWord(o);
  const int32_t d = m_pages->CreateDelegate();
  // The new delegate is pushed first, so every later failure still leaves one word. That word may
  // be an empty delegate or a negative number.
  PushWord(d);
  if (d < 0) {
    InstructionError("NewDelegateFromMethod", SJIS("新しいdelegateページの作成に失敗しました"));
    return;
  }
  CDelegatePage* page = m_pages->GetDelegatePage(d);
  if (!page) {
    InstructionError("NewDelegateFromMethod", common::FormatString(DelegatePageFailure(), d));
    return;
  }
  if (!page->Add(o, f))
    InstructionError(
        "NewDelegateFromMethod",
        common::FormatString(SJIS("メソッドの追加に失敗しました\n構造体ページ番号 = %d\n関数番号 = %d"), o, f));
}

void CJaffaVM::OpDelegateAssign(int op) {
  // One body serves three opcodes: DelegateAssign replaces, DelegatePlusAssign appends, and any
  // other op erases the source's entries from the destination.
  const char* name = FindOpcode(op)->name;
  if (m_top < 3)
    return OpStackUnderflow(name);
  int32_t d = -1, i = 0, p = 0;
  PopWord(d);
  PopWord(i);
  PopWord(p);
  PushWord(d);
  if (!CheckVariable(name, p, i))
    return;
  int32_t e = -1;
  m_pages->GetPageSlot(p, i, e);
  CDelegatePage* destination = m_pages->GetDelegatePage(e);
  CDelegatePage* source = m_pages->GetDelegatePage(d);
  if (op == DelegateAssign) {
    if (!destination)
      return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), e));
    if (!source)
      return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), d));
    // Clearing a page that is also the source would leave nothing to append, so assigning a
    // delegate to itself does nothing.
    if (source == destination)
      return;
    // Clear runs first, and AppendAll runs only if it succeeds.
    if (!destination->Clear() || !destination->AppendAll(source))
      InstructionError(
          name, common::FormatString(
                    SJIS("delegateのコピーに失敗しました\nコピー元ページ番号 = %d\nコピー先ページ番号 = %d"), d, e));
    return;
  }
  if (!source)
    return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), d));
  if (!destination)
    return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), e));
  if (op == DelegatePlusAssign) {
    if (!destination->AppendAll(source))
      InstructionError(
          name, common::FormatString(
                    SJIS("delegateページの加算に失敗しました\n加算元ページ番号 = %d\n加算先ページ番号 = %d"), d, e));
  } else if (!destination->EraseAll(source)) {
    InstructionError(
        name, common::FormatString(
                  SJIS("delegateページの減算に失敗しました\n減算元ページ番号 = %d\n減算先ページ番号 = %d"), d, e));
  }
}

void CJaffaVM::OpDelegatePlus(int op) {
  const char* name = FindOpcode(op)->name;
  if (m_top < 2)
    return OpStackUnderflow(name);
  int32_t d2 = -1;
  PopWord(d2);
  // The left delegate stays on the stack and is changed in place. The right one has already been
  // popped.
  const int32_t d1 = m_stack[m_top - 1];
  CDelegatePage* right = m_pages->GetDelegatePage(d2);
  if (!right)
    return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), d2));
  CDelegatePage* left = m_pages->GetDelegatePage(d1);
  if (!left)
    return (void)InstructionError(name, common::FormatString(DelegatePageFailure(), d1));
  if (op == DelegatePlus) {
    if (!left->AppendAll(right))
      InstructionError(
          name, common::FormatString(
                    SJIS("delegateページの加算に失敗しました\n加算元ページ番号 = %d\n加算先ページ番号 = %d"), d2, d1));
  } else if (!left->EraseAll(right)) {
    InstructionError(
        name, common::FormatString(
                  SJIS("delegateページの減算に失敗しました\n減算元ページ番号 = %d\n減算先ページ番号 = %d"), d2, d1));
  }
  // The popped right delegate's reference is released once its entries have been added or erased.
  if (!m_pages->PageDec(d2))
    InstructionError(name, common::FormatString(SJIS("delegateページの削除に失敗しました\nページ番号 = %d"), d2));
}

void CJaffaVM::OpStringToMethod(int32_t dt) {
  std::string text;
  if (!TakeString("StringToMethod", text))
    return;
  const SFunction* type = m_image->GetDelegateType(dt);
  if (!type) {
    // 0 is pushed for every failure, and a successful match pushes the function number.
    PushWord(0);
    return;
  }
  std::vector<int32_t> codes;
  for (int32_t w = 0; w < type->argumentCount && size_t(w) < type->variables.size(); ++w)
    codes.push_back(type->variables[size_t(w)].type.GetCode());
  // The signature text of the type's own form, with the method's name.
  SFunction probe = *type;
  probe.name = text;
  int32_t number = -1;
  // The probe has the delegate type's parameters and return type but the given name. The search
  // therefore looks for that name with exactly this signature text.
  if (!m_image->FindFunctionBySignature(BuildSignatureText(probe), number)) {
    PushWord(0);
    return;
  }
  const SFunction* f = m_image->GetFunction(number);
  // A function found by signature text must still match the return type, argument count and each
  // argument type.
  bool matches = f && f->returnType == type->returnType && f->argumentCount == type->argumentCount;
  for (int32_t w = 0; matches && w < type->argumentCount; ++w)
    matches = size_t(w) < f->variables.size() && size_t(w) < type->variables.size() &&
              f->variables[size_t(w)].type == type->variables[size_t(w)].type;
  PushWord(matches ? number : 0);
}

// Pushes a placeholder in the word layout of the type: no word for void, one for values and page
// types, and two for slot references.
bool CJaffaVM::PushDummyValue(const CObjType& type, const char* name) {
  const int32_t code = type.GetCode();
  int32_t page = 0;
  switch (code) {
    case kTypeVoid:
      return true;
    case kTypeInt:
    case kTypeFloat:
    case kTypeBool:
    case kTypeEnum:
      return PushWord(0);
    case kTypeString:
      page = m_pages->CreateEmptyString();
      break;
    case kTypeStruct:
      page = m_pages->CreateStruct(type.GetIndex(), true);
      break;
    case kTypeDelegate:
      page = m_pages->CreateDelegate();
      break;
    case kTypeArray:
      page = type.GetFirstSubType() ? m_pages->CreateArray(*type.GetFirstSubType()) : -1;
      break;
    case kTypeRefInt:
    case kTypeRefFloat:
    case kTypeRefBool:
    case kTypeRefOption:
    case kTypeRefStructSlot:
    case kTypeRefEnum:
      // A slot reference takes two words: a null page of -1 and slot 0.
      return PushWord(-1) && PushWord(0);
    case kTypeRefString:
    case kTypeRefStruct:
    case kTypeRefDelegate:
    case kTypeRefArray:
      return PushWord(-1);
    case kTypeWrap:
      if (!PushWord(-1))
        return false;
      // A wrap pushes -1, plus a 0 only when it spans two words.
      return type.GetWordCount() == 2 ? PushWord(0) : true;
    case kTypeOption: {
      const int32_t words = type.GetWordCount();
      // An optional gets -1 in each value word and 1 in its last, null-level word, so it holds no
      // value. For example, a 2-word optional pushes -1, 1.
      for (int32_t w = 0; w + 1 < words; ++w)
        PushWord(-1);
      return PushWord(1);
    }
    default:
      page = -1;
      break;
  }
  // A page type whose creation failed, or an unknown code, is reported and pushes nothing.
  if (page < 0) {
    InstructionError(name, common::FormatString(
                               SJIS("ダミーの戻り値のプッシュに失敗しました\n型名 = %s\n型番号 = %d\n型補助番号 = %d"),
                               type.ToText().c_str(), code, type.GetIndex()));
    return false;
  }
  return PushWord(page);
}

void CJaffaVM::OpPrepareCallDelegate(int32_t dt) {
  const SFunction* type = m_image->GetDelegateType(dt);
  if (!type) {
    InstructionError("PrepareCallDelegate", common::FormatString(DelegateTypeFailure(), dt));
    return;
  }
  // The stack before this instruction is: delegate, then count argument words. After it, the
  // arguments come first, then the delegate, then a dummy result on top.
  const int32_t count = std::max(type->argumentCount, 0);
  if (m_top < size_t(count) + 1)
    return OpStackUnderflow("PrepareCallDelegate");
  std::vector<int32_t> words(static_cast<size_t>(count));
  PopWords(words.data(), count);
  int32_t d = -1;
  PopWord(d);
  // BeginCall is run on the delegate before any CallDelegate asks it for NextEntry.
  if (CDelegatePage* page = m_pages->GetDelegatePage(d))
    page->BeginCall();
  else
    InstructionError("PrepareCallDelegate", common::FormatString(DelegatePageFailure(), d));
  // PushWordsReversed undoes the top-first order of PopWords, so the arguments return to their
  // original order.
  PushWordsReversed(words.data(), count);
  PushWord(d);
  PushDummyValue(type->returnType, "PrepareCallDelegate");
}

// w counts in signature order, so argument word w sits at wordsTopFirst[count-1-w]. Only owned
// page words that are not negative are released.
bool CJaffaVM::ReleaseArgumentWords(const SFunction& type, const int32_t* wordsTopFirst, int32_t count) {
  bool ok = true;
  for (int32_t w = 0; w < count && size_t(w) < type.variables.size(); ++w) {
    const int32_t word = wordsTopFirst[count - 1 - w];
    if (word >= 0 && IsOwnedArgumentWord(type, w, wordsTopFirst, count))
      ok = m_pages->PageDec(word) && ok;
  }
  return ok;
}

void CJaffaVM::OpCallDelegate(int32_t dt, int32_t end) {
  const SFunction* type = m_image->GetDelegateType(dt);
  if (!type) {
    InstructionError("CallDelegate", common::FormatString(DelegateTypeFailure(), dt));
    return;
  }
  const int32_t resultWords = std::max(type->returnType.GetWordCount(), 0);
  const int32_t count = std::max(type->argumentCount, 0);
  const std::string& typeName = type->name;
  // `held` has room for three words, so a longer return type is refused before anything is popped.
  if (resultWords > 3) {
    InstructionError("CallDelegate",
                     common::FormatString(SJIS("戻り値のポップに失敗しました\n型名 = %s\n型番号 = %d"),
                                          type->returnType.ToText().c_str(), type->returnType.GetCode()));
    return;
  }
  // The stack holds the arguments, then the delegate, then the current result words on top,
  // matching what OpPrepareCallDelegate leaves.
  if (m_top < size_t(resultWords + count + 1))
    return OpStackUnderflow("CallDelegate");
  int32_t held[3] = {0, 0, 0};
  PopWords(held, resultWords);
  int32_t d = -1;
  PopWord(d);
  std::vector<int32_t> words(static_cast<size_t>(count));
  PopWords(words.data(), count);
  CDelegatePage* page = m_pages->GetDelegatePage(d);
  if (!page)
    InstructionError("CallDelegate", common::FormatString(DelegatePageFailure(), d));

  const auto releaseHeld = [&]() {
    // The previous result is released only when it is a single-word owned page. Any other result
    // type is simply dropped.
    if (IsOwnedPageCode(type->returnType.GetCode()) && resultWords == 1 && held[0] >= 0 && !m_pages->PageDec(held[0]))
      InstructionError("CallDelegate",
                       common::FormatString(SJIS("戻り値の削除に失敗しました\n型名 = %s\n型番号 = %d"),
                                            type->returnType.ToText().c_str(), type->returnType.GetCode()));
  };

  SDelegateEntry entry;
  // When the delegate has another entry, the arguments and delegate go back on the stack and that
  // entry is entered with its own copies of the arguments.
  if (page && page->NextEntry(entry)) {
    // Every called function gets its own copies of owned pages, those of
    // optionals that hold a value included.
    std::vector<int32_t> copies(words);
    bool copied = true;
    for (int32_t w = 0; w < count && size_t(w) < type->variables.size(); ++w) {
      int32_t& word = copies[size_t(count - 1 - w)];
      if (word >= 0 && IsOwnedArgumentWord(*type, w, words.data(), count)) {
        // Each owned page is copied, so the called function may release its copy without touching
        // the words kept on the stack.
        word = m_pages->CopyPage(word);
        copied = copied && word >= 0;
      }
    }
    if (!copied)
      InstructionError("CallDelegate", SJIS("引数のコピーに失敗しました\ndelegate型名 = ") + typeName);
    // The original words go back on the stack, not the copies, so the next entry copies from the
    // same values.
    PushWordsReversed(words.data(), count);
    PushWord(d);
    // An entry with function 0 or below is not entered. The held result is restored and execution
    // continues after this instruction.
    if (entry.function > 0) {
      // A real call will leave a new result, so the old one is released before entering.
      releaseHeld();
      const SFunction* f = m_image->GetFunction(entry.function);
      if (!f) {
        InstructionError("CallDelegate", common::FormatString(FunctionFailure(), entry.function));
        PushWordsReversed(held, resultWords);
        return;
      }
      // entry.captured is passed as the frame's local base. An entry without an object (-1) is
      // entered as a plain function, otherwise as a method.
      if (!EnterFunction(entry.function, entry.object, copies.data(), count, entry.captured,
                         entry.object == -1 ? kFrameFunction : kFrameMethod))
        InstructionError("CallDelegate", (entry.object == -1 ? SJIS("関数の呼び出しに失敗しました\n関数名 = ")
                                                             : SJIS("メソッドの呼び出しに失敗しました\n関数名 = ")) +
                                             f->signature);
      return;
    }
    PushWordsReversed(held, resultWords);
    return;
  }
  // With no further entry, the argument pages are released and the last result is pushed back.
  // Execution then jumps to `end`, leaving only the result in place of the arguments, delegate and
  // result.
  if (!ReleaseArgumentWords(*type, words.data(), count))
    InstructionError("CallDelegate", SJIS("引数の削除に失敗しました\ndelegate型名 = ") + typeName);
  if (!PushWordsReversed(held, resultWords))
    InstructionError("CallDelegate",
                     common::FormatString(SJIS("戻り値のプッシュに失敗しました\n型名 = %s\n型番号 = %d"),
                                          type->returnType.ToText().c_str(), type->returnType.GetCode()));
  // `end` counts from the start of the code, as the switch targets do.
  m_ip = m_code + end;
}

// ---------------------------------------------------------------------------
// Assertions

void CJaffaVM::OpAssert() {
  // The stack holds the condition, the expression string, the file string and the line, with the
  // line on top.
  if (m_top < 4)
    return OpStackUnderflow("Assert");
  int32_t line = 0;
  PopWord(line);
  std::string file, expression;
  // Both strings are popped and released even when the condition holds.
  TakeString("Assert", file);
  TakeString("Assert", expression);
  int32_t condition = 0;
  PopWord(condition);
  if (condition != 0)
    return;
  std::string text = SJIS("【 ") + file + "(" + std::to_string(line) + SJIS(") 】\n\n");
  // The expression text is added to the message only in debug mode.
  if (IsDebugMode())
    text += expression + "\n\n";
  text += SJIS("ＶＭを続行しますか？");
  // A false answer from the dialog stops execution after the error. Otherwise the program carries
  // on past the assertion.
  if (!usernotice::ErrorOkCancel(text))
    StopAfterError();
}

}  // namespace qeb43vm
