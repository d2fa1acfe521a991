// The main view's engine maker.
#include "system/mainwindow/graphenginefactory.h"

namespace mainwindow {
namespace {

std::function<IGraphEngine*(const SGraphEngineCreate&)>& Factory() {
  static std::function<IGraphEngine*(const SGraphEngineCreate&)> factory;
  return factory;
}

}  // namespace

IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create) {
  if (Factory())
    return Factory()(create);
  return NewDefaultGraphEngine(create);
}

void SetGraphEngineFactory(std::function<IGraphEngine*(const SGraphEngineCreate&)> factory) {
  Factory() = std::move(factory);
}

IGraphEngine* NewDefaultGraphEngine(const SGraphEngineCreate& create) {
  return graphengined3d11::CreateGraphEngine(create);
}

}  // namespace mainwindow
