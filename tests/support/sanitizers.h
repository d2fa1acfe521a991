// Whether this test code is built with AddressSanitizer (clang and gcc
// announce it differently): TAZRE_TEST_ASAN is 1 then, undefined otherwise.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TAZRE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAZRE_TEST_ASAN 1
#endif
#endif
