// What the interrupted-store test's child writes in each generation, so that
// the test can tell a whole store file of any generation from a damaged one:
// every value of generation g is derived from g.
#pragma once

#include <cstdint>
#include <string>

namespace storecrash {

// Large enough that a write takes a while, so a kill lands inside one.
inline constexpr int32_t kProperties = 20000;
inline constexpr int32_t kNumbers = 100000;
inline constexpr int32_t kMessages = 2000000;
inline constexpr int32_t kValues = 100000;
inline constexpr char kRegisterFile[] = "crash.psr";
inline constexpr char kValueFile[] = "crash.vsf";

inline std::string PropertyKey(int32_t i) { return "key" + std::to_string(i); }
inline int32_t Value(int32_t generation, int32_t i) { return generation * 7919 + i; }
// The one message each generation marks read.
inline int32_t MarkedMessage(int32_t generation) { return generation % kMessages; }

}  // namespace storecrash
