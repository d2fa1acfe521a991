// The "HashMap" script library and its component: the process's one store
// of maps from text keys to ints (hashmapstore.h), which scripts address by
// handle and can save into an int array and load back, so that it travels
// inside the script's own save data.
//
// The component makes the store empty at every start and restart; it is not
// part of the machine's save data.  Only the machine's thread touches it.
#pragma once

#include "vm/hll/hlltable.h"

namespace hashmap {

class CHashMapStore;

// Destroys every map and slot; always true.
bool ResetHashMapStore();
// The store itself, for the component and for tests.
CHashMapStore& GetHashMapStore();

bool CreateComponent();
void DestroyComponent();
bool ComponentExists();

TAZRE_HLL_LIBRARY_DECL(HashMap);

}  // namespace hashmap
