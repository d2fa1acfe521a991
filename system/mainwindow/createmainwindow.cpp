/*
 * Makes the main window through the installed factory when one is set, otherwise through
 * NewMainWindow; installing an empty function restores the default.
 */
#include "system/mainwindow/mainwindow.h"

namespace mainwindow {
namespace {

std::function<IMainWindow*(uintptr_t)>& Factory() {
  static std::function<IMainWindow*(uintptr_t)> factory;
  return factory;
}

}  // namespace

IMainWindow* CreateMainWindow(uintptr_t instance) {
  if (Factory())
    return Factory()(instance);
  return NewMainWindow(instance);
}

void SetMainWindowFactory(std::function<IMainWindow*(uintptr_t)> factory) { Factory() = std::move(factory); }

}  // namespace mainwindow
