// Component start-up and teardown of the archive factory.
#pragma once

namespace afafactory {

// Replaces the global factory with a new, empty one; true.
bool CreateComponent();
// Drops the global factory; readers handed out live on.
void DestroyComponent();
bool ComponentExists();

}  // namespace afafactory
