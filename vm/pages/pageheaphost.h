// What the page heap needs from the machine that owns it.
//
// The heap never reaches the program image or the interpreter directly: the
// machine implements IPageHeapHost over its image (structs, functions,
// globals and the names used by the save form of types), its method call
// from native code (constructors and destructors) and its error report.
// Records handed out stay valid and unchanged while the machine lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/pages/objtype.h"

namespace qeb43vm {

class CFuncPage;

// One variable of a list: a global, an argument or local, a struct member.
struct SHeapVariable {
  std::string name;
  CObjType type;
};

using HeapVariables = std::vector<SHeapVariable>;

struct SHeapStruct {
  std::string name;
  int32_t constructor = -1;  // function number; none when below 1
  int32_t destructor = -1;
  HeapVariables members;
};

struct SHeapFunction {
  std::string name;
  std::string signature;    // the name with its argument types
  bool nested = false;      // a lambda that reads its enclosing call's locals
  HeapVariables variables;  // arguments first
};

// Tables of the program that the save form of a type names by text.
enum class EHeapNameTable { Struct, Delegate, Enum };

class IPageHeapHost {
public:
  virtual int32_t GetStructCount() = 0;
  // Null for an index outside the struct table.
  virtual const SHeapStruct* GetStruct(int32_t index) = 0;
  // Null for a number outside the function table.
  virtual const SHeapFunction* GetFunction(int32_t number) = 0;
  // -1 when no function has that signature text.
  virtual int32_t FindFunctionBySignature(const std::string& signature) = 0;
  // Null before the machine has globals.
  virtual const HeapVariables* GetGlobals() = 0;

  // Name of entry index of a table; false when there is no such entry.
  virtual bool GetTableName(EHeapNameTable table, int32_t index, std::string& name) = 0;
  // -1 for an unknown name.
  virtual int32_t FindTableName(EHeapNameTable table, const std::string& name) = 0;

  // Runs function as a method on the struct page, no arguments (constructor,
  // destructor); false when the call failed.
  virtual bool RunMethod(int32_t function, int32_t structPage) = 0;
  // The function page of the running call, -1 outside any call.
  virtual int32_t GetCurrentLocalPage() = 0;

  // Call frames without a page object (CPageTable::ReserveFrameNumber): the
  // words and function of the frame that holds reserved number `number`
  // (false when the host holds no such frame), and the news that the frame's
  // page now exists, whose words the frame works on from then on.
  virtual bool GetFrameWords(int32_t number, int32_t& function, const int32_t*& words, int32_t& count) {
    (void)number, (void)function, (void)words, (void)count;
    return false;
  }
  virtual void OnFrameMaterialized(int32_t number, CFuncPage* page) { (void)number, (void)page; }
  // Every number such frames hold, and whether there is any (asked first,
  // so it must be cheap).
  virtual void GetFrameNumbers(std::vector<int32_t>& numbers) { numbers.clear(); }
  virtual bool HoldsFrameNumbers() { return false; }

  // Shows a failure to the user; the text is UTF-8 source text that the host
  // converts to Shift-JIS.
  virtual void ReportError(const char* utf8Text) = 0;
  // What the heap itself tells the user (an index out of range, an array
  // that cannot grow, a damaged free list): a user notice, after which the
  // operation fails and the script goes on.  Only the instructions' own
  // failures go to ReportError.  The text is UTF-8 source text; by default
  // it is shown through usernotice::Error.
  virtual void ShowNotice(const char* utf8Text);

protected:
  ~IPageHeapHost() = default;
};

}  // namespace qeb43vm
