// The default link to the "SystemService" library.
#include "system/mainwindow/systemservicelink.h"

#include "system/mainsystem/standins.h"

namespace mainwindow {

namespace {

// Posts to the main system's queue while the library's component exists.
class CDefaultLink final : public ISystemServiceLink {
public:
  bool StateExists() override { return systemservice::ComponentExists(); }
  bool ScriptHandlesClose() override { return false; }
  void PostCode(int code) override { systemservice::PostSystemMessageCode(code); }
  void PostText(const std::string& text) override { systemservice::PostSystemMessageText(text); }
};

CDefaultLink g_defaultLink;
ISystemServiceLink* g_link = &g_defaultLink;

}  // namespace

ISystemServiceLink& SystemServiceLink() { return *g_link; }

ISystemServiceLink* SetSystemServiceLink(ISystemServiceLink* link) {
  ISystemServiceLink* previous = g_link;
  g_link = link != nullptr ? link : &g_defaultLink;
  return previous;
}

}  // namespace mainwindow
