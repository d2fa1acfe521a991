/*
 * One shared empty argument record, which ArgAt answers for any index beyond the vector.
 */
#include "vm/hll/dispatcher.h"

namespace qeb43vm {

const CHLLArg& EmptyHLLArg() {
  static const CHLLArg empty;
  return empty;
}

}  // namespace qeb43vm
