/*
 * Hands out the fake machine's four debug views by interface identifier. A null identifier gives
 * null, and so does any identifier not matched below.
 */
#include "tests/support/fakedebugviews.h"

namespace testsupport {

void* CFakeVM::QueryInterface(const SInterfaceId* id) {
  using qeb43vm::CVMDebugViews;
  if (id == nullptr)
    return nullptr;
  if (*id == CVMDebugViews::kDebugId)
    return static_cast<qeb43vm::IVMDebug*>(&debug);
  // Only the first of the page-view identifiers is matched here.
  if (*id == CVMDebugViews::kDebugPageIds[0])
    return static_cast<qeb43vm::IVMDebugPage*>(&pages);
  if (*id == CVMDebugViews::kDebugAinFileId)
    return static_cast<qeb43vm::IVMDebugAinFile*>(&ainFile);
  if (*id == common::InterfaceIdOf<qeb43vm::IVMSetTraceCallback>())
    return static_cast<qeb43vm::IVMSetTraceCallback*>(&trace);
  return nullptr;
}

}  // namespace testsupport
