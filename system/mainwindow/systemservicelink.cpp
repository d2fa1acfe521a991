// The current link to the "SystemService" library.
#include "system/mainwindow/systemservicelink.h"

namespace mainwindow {

namespace {

ISystemServiceLink* g_link = nullptr;

}  // namespace

ISystemServiceLink& SystemServiceLink() { return g_link != nullptr ? *g_link : DefaultSystemServiceLink(); }

ISystemServiceLink* SetSystemServiceLink(ISystemServiceLink* link) {
  ISystemServiceLink* previous = g_link != nullptr ? g_link : &DefaultSystemServiceLink();
  g_link = link;
  return previous;
}

}  // namespace mainwindow
