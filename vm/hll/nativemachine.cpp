/*
 * Keeps one process-wide machine pointer; SetNativeMachine swaps it and returns the old one, so
 * nested scopes restore it.
 */
#include "vm/hll/nativemachine.h"

namespace qeb43vm {

namespace {
INativeMachine* g_nativeMachine = nullptr;
}  // namespace

INativeMachine* GetNativeMachine() { return g_nativeMachine; }

INativeMachine* SetNativeMachine(INativeMachine* machine) {
  INativeMachine* previous = g_nativeMachine;
  g_nativeMachine = machine;
  return previous;
}

}  // namespace qeb43vm
