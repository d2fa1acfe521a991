// The main view's engine maker.
#include "system/mainwindow/graphenginefactory.h"

namespace mainwindow {
namespace {

// Function-local static holding the installed factory; it stays empty until a test sets one.
std::function<IGraphEngine*(const SGraphEngineCreate&)>& EngineFactory() {
  static std::function<IGraphEngine*(const SGraphEngineCreate&)> factory;
  return factory;
}

}  // namespace

// Uses the installed factory when one is set, otherwise the default engine; either way the caller
// receives one reference.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create) {
  if (EngineFactory())
    return EngineFactory()(create);
  return NewDefaultGraphEngine(create);
}

void SetGraphEngineFactory(std::function<IGraphEngine*(const SGraphEngineCreate&)> factory) {
  EngineFactory() = std::move(factory);
}

IGraphEngine* NewDefaultGraphEngine(const SGraphEngineCreate& create) {
  return graphengined3d11::CreateGraphEngine(create);
}

}  // namespace mainwindow
