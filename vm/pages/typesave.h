// The save and resume form of a type descriptor: the code, the name of the
// struct, delegate type or enum it refers to (never its index, which another
// build of the program may number differently), and its sub-types.
#pragma once

#include "vm/pages/pageheaphost.h"
#include "vm/save/memorystream.h"

namespace qeb43vm {

bool SaveTypeNamed(memory::CMemoryStream& stream, const CObjType& type, IPageHeapHost* host);
// An unknown name gives index -1.  Nesting and sub-type counts read from the
// stream are bounded before anything is reserved.
bool LoadTypeNamed(memory::CMemoryStream& stream, CObjType& type, IPageHeapHost* host);

}  // namespace qeb43vm
