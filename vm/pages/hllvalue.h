// The two records through which native code and the machine exchange script
// values.
//
//   CHLLValue  native -> machine: the result of a native library function,
//              and each argument of a script function that native code runs.
//   CHLLArg    machine -> native: each argument of a native library call, and
//              the result of a script function that native code ran.
//
// Both hold page numbers and manage the counts of the pages they name, so a
// record never outlives the reference it owns:
//   - a CHLLValue owns one reference to its page when its code is
//     page-holding (IsPageRefType); destroying it writes a bound reference
//     back into its host variable first, then drops that reference;
//   - a CHLLArg owns one reference when OwnsPageRef holds; Clear drops it.
//     Reading an argument off the stack takes over the stack's reference of
//     an owned value (string, struct, array, delegate) and adds one for a
//     reference (the stack keeps its own there).
//
// Both reach the page table through the native page table pointer below.
// Without one, constructors that need a page give the none value and
// accessors that need pages fail quietly.  Only the thread that runs the
// machine touches either record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/pages/objtype.h"

class IString;

namespace qeb43vm {

class CPageTable;
class IVMArray;
class IVMDelegate;
class IVMStruct;

// ---------------------------------------------------------------------------
// The page table native code works on: the running machine's.  Borrowed.
CPageTable* GetNativePageTable();
// Returns the previous one.
CPageTable* SetNativePageTable(CPageTable* table);

class CNativePageTableScope {
public:
  explicit CNativePageTableScope(CPageTable* table) : m_previous(SetNativePageTable(table)) {}
  ~CNativePageTableScope() { SetNativePageTable(m_previous); }
  CNativePageTableScope(const CNativePageTableScope&) = delete;
  CNativePageTableScope& operator=(const CNativePageTableScope&) = delete;

private:
  CPageTable* m_previous;
};

// The words a record is read from or flattened onto: the machine's value
// stack, or a plain vector in tests and native-to-script calls.
class IHLLWordStack {
public:
  // False (nothing pushed) when the stack cannot grow.
  virtual bool PushWord(int32_t value) = 0;
  // False (nothing popped) when the stack is empty.
  virtual bool PopWord(int32_t& value) = 0;

protected:
  ~IHLLWordStack() = default;
};

// Generic argument flags (the CallHll kind operand): the low half is the
// value's form, then the reference and option bits.
inline constexpr int32_t kGenericScalar = 1;
inline constexpr int32_t kGenericPage = 2;
inline constexpr int32_t kGenericSlot = 3;
inline constexpr int32_t kGenericRefBit = 0x10000;
inline constexpr int32_t kGenericOptionBit = 0x20000;
inline int32_t GenericKind(int32_t flags) { return flags & 0xFFFF; }
inline bool GenericRef(int32_t flags) { return (flags & kGenericRefBit) != 0; }
inline bool GenericOption(int32_t flags) { return (flags & kGenericOptionBit) != 0; }

// ---------------------------------------------------------------------------
class CHLLValue {
public:
  CHLLValue() = default;  // none
  CHLLValue(CHLLValue&& other) noexcept;
  CHLLValue& operator=(CHLLValue&& other) noexcept;
  CHLLValue(const CHLLValue&) = delete;
  CHLLValue& operator=(const CHLLValue&) = delete;
  ~CHLLValue();

  static CHLLValue ConstructNone();
  static CHLLValue ConstructVoid() { return ConstructTyped(kTypeVoid); }
  static CHLLValue ConstructTyped(int32_t code);
  static CHLLValue ConstructBool(bool flag);
  static CHLLValue ConstructInt(int32_t value);
  static CHLLValue ConstructFloat(float value);
  static CHLLValue ConstructString(const std::string& text);
  static CHLLValue ConstructStringFromText(const char* text);
  // A ref int to slot 0 of a new one-element int array holding *host; the
  // slot is written back into *host when the value is destroyed.
  static CHLLValue ConstructRefIntBound(int32_t* host);
  // Bound forms of the other write-back kinds (float, bool, string, arrays).
  static CHLLValue ConstructRefFloatBound(float* host);
  static CHLLValue ConstructRefBoolBound(bool* host);
  static CHLLValue ConstructRefStringBound(std::string* host);
  static CHLLValue ConstructRefIntArrayBound(std::vector<int32_t>* host);
  static CHLLValue ConstructRefStringArrayBound(std::vector<std::string>* host);
  static CHLLValue ConstructIntArray(const std::vector<int32_t>& values);
  static CHLLValue ConstructStringArray(const std::vector<std::string>& texts);
  static CHLLValue ConstructStructCopy(int32_t page) { return ConstructCopy(kTypeStruct, page); }
  static CHLLValue ConstructArrayCopy(int32_t page) { return ConstructCopy(kTypeArray, page); }
  static CHLLValue ConstructDelegateCopy(int32_t page) { return ConstructCopy(kTypeDelegate, page); }
  // A reference to (page, slot) of a variable whose type has `elementCode`.
  static CHLLValue ConstructReference(int32_t page, int32_t slot, int32_t elementCode);
  static CHLLValue ConstructRefInt(int32_t page, int32_t slot) { return ConstructRef(kTypeRefInt, page, slot); }
  static CHLLValue ConstructRefFloat(int32_t page, int32_t slot) { return ConstructRef(kTypeRefFloat, page, slot); }
  static CHLLValue ConstructRefBool(int32_t page, int32_t slot) { return ConstructRef(kTypeRefBool, page, slot); }
  static CHLLValue ConstructRefOptional(int32_t page, int32_t slot) { return ConstructRef(kTypeRefOption, page, slot); }
  static CHLLValue ConstructRefType89(int32_t page, int32_t slot) {
    return ConstructRef(kTypeRefStructSlot, page, slot);
  }
  static CHLLValue ConstructRefString(int32_t page) { return ConstructRef(kTypeRefString, page, 0); }
  static CHLLValue ConstructRefStruct(int32_t page) { return ConstructRef(kTypeRefStruct, page, 0); }
  static CHLLValue ConstructRefArray(int32_t page) { return ConstructRef(kTypeRefArray, page, 0); }
  static CHLLValue ConstructRefDelegate(int32_t page) { return ConstructRef(kTypeRefDelegate, page, 0); }
  static CHLLValue ConstructEmptyReference(int32_t code) { return ConstructRef(code, -1, 0); }
  // A copy of the listed elements of a one-dimensional array; none otherwise.
  static CHLLValue ConstructArraySelection(int32_t page, const std::vector<int32_t>& indices);
  // An array whose elements refer to the elements of a one-dimensional array.
  static CHLLValue ConstructArrayOfReferences(int32_t page);
  // An option of the given inner code: empty (null level, value words) or
  // holding `inner`.
  static CHLLValue ConstructEmptyOption(int32_t nullLevel, int32_t valueWords);
  static CHLLValue ConstructOption(CHLLValue inner);

  int32_t GetType() const { return m_type; }
  int32_t GetValue() const { return m_value; }
  int32_t GetPage() const { return m_page; }
  int32_t GetSlot() const { return m_slot; }
  float GetFloatValue() const;
  bool IsNone() const { return m_type == kTypeNone; }

  // Writes a bound reference back into its host variable (also done by the
  // destructor); nothing for values without a host.
  void WriteBack();
  // Appends the value's machine words; false for void and unknown codes.
  bool PushWords(std::vector<int32_t>& words) const;
  // Pushes the same words; the stack gains its own reference to an owned
  // page.  Void pushes nothing and succeeds.
  bool PushOntoStack(IHLLWordStack& stack) const;
  std::unique_ptr<CHLLValue> MakeUnique() { return std::make_unique<CHLLValue>(std::move(*this)); }

private:
  enum class EHost : uint8_t { None, Int, Float, Bool, String, IntArray, StringArray };

  static CHLLValue ConstructCopy(int32_t code, int32_t page);
  // A value of the code owning the page just made; none when it was not made.
  static CHLLValue OwningPage(int32_t code, int32_t page);
  static CHLLValue ConstructRef(int32_t code, int32_t page, int32_t slot);
  static CHLLValue ConstructBoundScalar(int32_t code, int32_t word, void* host, EHost kind);
  void Destroy();
  void DeleteNested() { m_nested.reset(); }

  int32_t m_type = kTypeNone;
  int32_t m_value = 0;
  int32_t m_page = 0;
  int32_t m_slot = 0;
  void* m_host = nullptr;
  EHost m_hostKind = EHost::None;
  std::unique_ptr<CHLLValue> m_nested;
};

// ---------------------------------------------------------------------------
class CHLLArg {
public:
  CHLLArg() = default;  // empty: code -1
  CHLLArg(CHLLArg&& other) noexcept;
  CHLLArg& operator=(CHLLArg&& other) noexcept;
  CHLLArg(const CHLLArg&) = delete;
  CHLLArg& operator=(const CHLLArg&) = delete;
  ~CHLLArg() { Clear(); }

  // Reads one argument of `type` off the stack (top = last word pushed).
  // `flags` is the generic kind word for code 74 and ignored otherwise.
  // False when the stack ran short: the record is then empty and what was
  // popped is lost, as the stack words of a failed instruction are.
  bool ConstructFromStack(const CObjType& type, IHLLWordStack& stack, int32_t flags = 0);
  // A record from known words that takes over one reference the caller
  // holds when OwnsPageRef holds (results of native-to-script calls).
  void Adopt(const CObjType& type, int32_t flags, int32_t value, int32_t page, int32_t slot);
  void Clear();

  const CObjType& GetType() const { return m_type; }
  int32_t GetTypeCode() const { return m_type.GetCode(); }
  int32_t GetFlags() const { return m_flags; }
  int32_t GetValue() const { return m_value; }
  int32_t GetPage() const { return m_page; }
  int32_t GetSlot() const { return m_slot; }
  bool IsEmpty() const { return m_type.GetCode() == kTypeNone; }

  bool IsScalarValue() const;
  bool OwnsPageRef() const;
  bool IsSlotRef() const;
  bool IsReference() const;

  // Converting accessors: never fail loudly; 0, 0.0, false or "" when the
  // argument holds nothing readable.
  bool GetBool() const;
  int32_t GetInt() const;
  float GetFloat() const;
  void GetString(std::string& text) const;
  std::string GetString() const;

  // The 32-bit slot a reference argument names, valid until the script runs
  // again; null when the argument is no such reference or names no slot.
  int32_t* GetRefIntPtr() const;
  float* GetRefFloatPtr() const;
  int32_t* GetRefBoolPtr() const;

  // Page views, borrowed; null when the page number names no such page.
  IString* GetStringPage() const;
  IVMArray* GetArrayPage() const;
  IVMArray* GetVarListPage() const { return GetArrayPage(); }
  IVMStruct* GetStructPage() const;
  IVMDelegate* GetDelegatePage() const;

  bool GetPageNumber(int32_t& page) const;
  bool GetSlotIndex(int32_t& slot) const;

  // For a method value (95): runs the function on its object with the given
  // arguments and returns the result; an empty record for anything else.
  CHLLArg InvokeMethod(std::vector<CHLLValue>& arguments) const;

private:
  // What a converting accessor reads: the effective type code and where the
  // scalar lies; false when the argument yields nothing (an empty option).
  struct SRead;
  bool Resolve(SRead& read) const;
  bool ReadScalarWord(const SRead& read, int32_t& word) const;
  bool ReadText(const SRead& read, std::string& text) const;
  int32_t* SlotPointer() const;
  // The code predicates read: option layers followed to the first sub-type.
  const CObjType& Innermost() const;

  CObjType m_type;
  int32_t m_flags = 0;
  int32_t m_value = 0;
  int32_t m_page = 0;
  int32_t m_slot = 0;
};

}  // namespace qeb43vm
