// One element of a script array as the Array library sees it: read as a
// number or a text (the element getter), written from a call argument (the
// element setter), copied from another array (the element copier), handed
// to a script callback as a value, and referred to (At).
//
// Every access goes through the array page, one element at a time, so that
// reference counts and element destruction stay with the page.  None of
// these stops the script: a failure shows its message and the operation goes
// on with the getter's failure value (0, 0.0, the empty text) or leaves the
// element as it was.
//
// Element types are the codes of the array's own descriptor: a wrap (82)
// and an optional (86) are handled as such, their target or contained type
// read from the descriptor's sub-types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vm/pages/hllvalue.h"

namespace qeb43vm {
class CArrayPage;
}

namespace arraylib {

// The array page a call argument names; null when it names none.
qeb43vm::CArrayPage* ArrayArg(const qeb43vm::CHLLArg& arg);

// The code of the array's element descriptor (82 and 86 as they stand).
int32_t ElementCode(qeb43vm::CArrayPage& array);
// The type inside every optional layer of an optional element type, or the
// element type itself.
int32_t ContainedCode(qeb43vm::CArrayPage& array);

// ---------------------------------------------------------------------------
// The element getter: the element as int (10, 47, 92), float (11) or text
// (12).  A failed read (index outside the array, or an element of another
// type) shows "配列要素の取得に失敗しました…" and answers 0, 0.0 or "".  The
// text view lasts until the array or the element's string next changes.
int32_t GetIntElement(qeb43vm::CArrayPage& array, int32_t index);
float GetFloatElement(qeb43vm::CArrayPage& array, int32_t index);
std::string_view GetTextElement(qeb43vm::CArrayPage& array, int32_t index);

// The element setter: element `index` takes the argument, by the array's
// element type.
void SetElement(qeb43vm::CArrayPage& array, int32_t index, const qeb43vm::CHLLArg& value);

// The element copier: destination element `di` takes source element `si`,
// by the destination's element type.  An element copied onto itself stays.
void CopyElement(qeb43vm::CArrayPage& destination, int32_t di, qeb43vm::CArrayPage& source, int32_t si);

// The value a callback is handed for element `index`: strings, arrays and
// delegates as new copies, structs and reference elements as references.
// False (with the type's message, or silently for an index outside the
// array) when no value can be handed.
bool MakeElementValue(qeb43vm::CArrayPage& array, int32_t index, qeb43vm::CHLLValue& value);

// The kind of reference to an element of type `code` (18 for 10, 18, 92, 93;
// 19 for 11, 19; 20 for 12, 20 ...); -1 for a type without one.
int32_t ReferenceKind(int32_t code);

// A reference to element `index` (At): an empty reference of the element's
// reference kind for an index outside the array; none, with "配列要素の
// 取得に失敗しました", for an element type without a reference kind.
qeb43vm::CHLLValue ElementReference(qeb43vm::CArrayPage& array, int32_t index);

// Shows a message of the library whose Shift-JIS format holds one %d, filled
// with a type code or a width.
void ShowTypeMessage(const std::string& format, int32_t code);

}  // namespace arraylib
