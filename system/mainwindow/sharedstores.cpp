/*
 * Saves the two shared stores one after the other; the first store's result is ignored, so the
 * second is written even if the first fails.
 */
#include "system/mainwindow/sharedstores.h"

#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/msgskip.h"

namespace mainwindow {

void SaveSharedStores() {
  commonsystemdata::SaveToFile();
  msgskip::Save();
}

}  // namespace mainwindow
