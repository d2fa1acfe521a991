// Keeps the font tests and benchmarks off the user's own font settings:
// fontconfig reads the system's configuration file alone, and HOME and the
// XDG folders point into a temporary folder (removed at exit), so neither a
// user's fonts.conf nor their font cache takes part.
//
// Call before the process first asks fontconfig anything; later calls do
// nothing.  The settings are the process's environment: they stay for the
// rest of the process.
#pragma once

namespace fontenv {

void UseSystemFontConfig();

}  // namespace fontenv
