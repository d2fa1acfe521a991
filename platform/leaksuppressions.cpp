// The leak checker's list of what the system's own libraries lose, one list
// for the whole process (LeakSanitizer reads it through the hook below).
// Only leaks inside outside libraries belong here, each with its reason.
// A file that relies on an entry references LeakSuppressionsLinked(), so the
// list is linked whenever that file is.
#include "platform/leaksuppressions.h"

namespace platform {
bool LeakSuppressionsLinked() { return true; }
}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
#define TAZRE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAZRE_LEAK_CHECKED 1
#endif
#endif

#ifdef TAZRE_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
  // fontconfig's configuration parser loses a few bytes of its rule sets once
  // per process, when the system configuration is first read.  libdbus loses
  // one buffer (about a kilobyte) once per process when SDL's video start
  // under X asks the session bus about the screen saver and input methods.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}

// The list is part of the build, not news for every run.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
