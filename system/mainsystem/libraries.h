// The built-in script libraries: every library the engine serves itself,
// listed once (system/mainsystem/libraries.cpp).
#pragma once

#include <span>

#include "vm/hll/hlltable.h"

namespace mainsystem {

using HLLLibraryFunction = const qeb43vm::SHLLTable& (*)();

// Every built library's table function, in the order they are registered.
std::span<const HLLLibraryFunction> BuiltinLibraries();

// Registers every listed library for the programs loaded from now on (once
// per process; later calls change nothing).  False when a listed library's
// name is not one of the machine's built-in names or is served otherwise.
bool RegisterBuiltinLibraries();

}  // namespace mainsystem
