// What the three watching plug-ins (log viewer, parts tool, sound tool)
// share: their tool's link, the tool's window as the tool announced it, and
// the host's poll that hands each record the tool sent to the plug-in whose
// tool sent it.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "devtools/pluginhost/toollink.h"
#include "interfaces/ijaffadebugplugin.h"

namespace debugplugin {

// A plug-in with a tool channel: the host polls it from the main window's
// pump, also while the machine is paused.
class IToolPlugin {
public:
  virtual void PollTool() = 0;

protected:
  ~IToolPlugin() = default;
};

template <class Interface>
class CToolPlugin : public common::SuicideRefCounter<Interface>, public IToolPlugin {
public:
  // `closeMessage`: the tool closed, or the engine closes it; a connection
  // that ends reports it too.
  CToolPlugin(uintptr_t mainWindow, const char* tool, uint32_t closeMessage)
      : m_mainWindow(mainWindow), m_closeMessage(closeMessage), m_link(tool, closeMessage) {}

  bool Initialize() override { return true; }
  bool IsOpen() override { return m_toolWindow != 0; }
  // A missing tool starts nothing and still answers true.
  bool Open() override {
    if (!IsOpen())
      m_link.Start();
    return true;
  }
  void* QueryInterface(const SInterfaceId*) override { return nullptr; }

  void PollTool() override {
    m_link.Poll([this](const platform::SToolRecord& record) {
      this->OnWindowMessage(m_mainWindow, record.message, record.wParam, record.lParam);
    });
  }

  intptr_t ToolWindow() const { return m_toolWindow; }
  CToolLink& Link() { return m_link; }

protected:
  // Sends the close message to a known tool and forgets it.
  void CloseTool() {
    if (m_toolWindow == 0)
      return;
    m_link.Send(m_closeMessage);
    m_toolWindow = 0;
  }

  // Answers reach only a tool that announced its window; before that they
  // are sent to no window, which delivers nothing.
  bool Answer(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0) {
    return m_toolWindow != 0 && m_link.Send(message, wParam, lParam);
  }
  bool AnswerWithBlock(const char* block, uint32_t message, uint32_t wParam, int32_t lParam,
                       const std::vector<uint8_t>& payload) {
    return m_toolWindow != 0 && m_link.SendWithBlock(block, message, wParam, lParam, payload);
  }

  uintptr_t m_mainWindow;
  intptr_t m_toolWindow = 0;
  uint32_t m_closeMessage;
  CToolLink m_link;
};

}  // namespace debugplugin
