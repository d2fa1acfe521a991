// Where the build put the programs tests start: the engine, the helper
// programs of tests/helpers and the plug-ins of tests/plugins.
//
// The paths are compiled into one generated source of the build tree, not
// into every test, so the compiler cache serves the tests of a clone in any
// folder.  The macros keep the names tests have always used.
#pragma once

namespace testsupport {

const char* TazrerunPath();  // the tazrerun executable
const char* HelperDir();     // folder of tazre_helper_<name>
const char* PluginDir();     // folder of the test plug-ins (<name>.so)

}  // namespace testsupport

#define TAZRE_TAZRERUN (::testsupport::TazrerunPath())
#define TAZRE_HELPER_DIR (::testsupport::HelperDir())
#define TAZRE_PLUGIN_DIR (::testsupport::PluginDir())
