// Making the graphics engine: the one entry point for its owner (the main
// view) and for tests.  The engine is made without a device; Initialize
// makes one.
#pragma once

#include <cstdint>

class IDXOption;
class IGraphEngine;

namespace graphengined3d11 {

struct SGraphEngineCreate {
  int viewWidth = 0;  // the picture drawing code works in
  int viewHeight = 0;
  int backBufferWidth = 0;  // the window's client area
  int backBufferHeight = 0;
  uintptr_t window = 0;          // the window's handle; 0: no device can be made
  void* nativeWindow = nullptr;  // the platform window; null: a surfaceless context
  uintptr_t instance = 0;
  IDXOption* dxOption = nullptr;  // not owned; option 0 is the anti-aliasing level
  bool debugMode = false;
};

// A new engine with one reference.
IGraphEngine* CreateGraphEngine(const SGraphEngineCreate& create);

}  // namespace graphengined3d11
