// The value operations by type: how a fresh value is made, released and
// copied, for every type code the machine knows.  A value of n words lies at
// the given address and the n-1 words after it.
//
// Strings, structs, delegates and arrays are copied by contents into the
// destination's own page; references share the page and count it.  The
// operations report nothing: they return false and leave the words as far as
// they got.
#pragma once

#include <cstdint>

#include "vm/pages/pageheaphost.h"

namespace memory {
class CFastMemory;
}

namespace qeb43vm {

class CPageTable;

bool InitValue(int32_t* words, const CObjType& type, CPageTable& table, bool runConstructor);
bool ReleaseValue(const int32_t* words, const CObjType& type, CPageTable& table);
bool CopyValue(int32_t* destination, const int32_t* source, const CObjType& type, CPageTable& table);

// Sizes the buffer to one slot per variable and initialises them in order:
// strings, structs, delegates and arrays start as -1 (no page made).
bool InitLocals(const HeapVariables& variables, memory::CFastMemory& data, CPageTable& table);
// Releases the variables from the last to the first; stops at a failure.
bool ReleaseLocals(memory::CFastMemory& data, const HeapVariables& variables, CPageTable& table);

// Index of the first variable whose name equals text byte for byte; -1 for
// an empty text or no match.
int32_t FindVariable(const HeapVariables& variables, const std::string& text);

}  // namespace qeb43vm
