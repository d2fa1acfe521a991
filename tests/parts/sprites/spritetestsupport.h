// Shared pieces of the sprite tests: an in-memory CG archive whose whole-entry
// reads can be held at a gate, the components a CG load goes through, the
// fixture's pictures, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/isurface.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/support/cginfowriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/imagewriters.h"
#include "tests/support/recordinggraphengine.h"

namespace spritestest {

using imagewriters::Bytes;
using imagewriters::SPicture;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

inline SPicture MakePicture(int32_t width, int32_t height, const std::function<Rgba(int32_t, int32_t)>& pixel) {
  SPicture picture{width, height, Bytes(size_t(width) * size_t(height) * 4)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      std::memcpy(picture.At(x, y), p.data(), 4);
    }
  return picture;
}

// A colour that tells the pixel (x, y) of a picture apart from every other
// pixel of pictures up to 256 x 256; opaque.
inline Rgba Marker(int32_t x, int32_t y) { return {uint8_t(x), uint8_t(y), 200, 255}; }

inline Rgba PixelOf(ISurface* surface, int32_t x, int32_t y) {
  Rgba p{};
  std::memcpy(p.data(), surface->GetPixelAddress(x, y), 4);
  return p;
}

// Entries by exact name.  ReadAll (the loader's and the loads' read) waits
// while the gate is shut; Read (header reads) runs onHeaderRead first.
class CMemoryArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  void Put(const std::string& name, const Bytes& bytes) { m_entries[name] = bytes; }
  void Shut() {
    std::lock_guard lock(m_lock);
    m_open = false;
  }
  void Open() {
    {
      std::lock_guard lock(m_lock);
      m_open = true;
    }
    m_changed.notify_all();
  }

  IMemory* Read(const char* name, uint32_t maximum) override {
    if (onHeaderRead && maximum != 0)
      onHeaderRead();
    auto found = m_entries.find(name);
    if (found == m_entries.end())
      return nullptr;
    const size_t size = maximum == 0 ? found->second.size() : std::min<size_t>(maximum, found->second.size());
    return common::CreateMemory(found->second.data(), static_cast<int32_t>(size));
  }
  IMemory* ReadAll(const char* name) override {
    {
      std::unique_lock lock(m_lock);
      m_changed.wait(lock, [&] { return m_open; });
    }
    return Read(name, 0);
  }
  bool Exists(const char* name) override { return m_entries.count(name) > 0; }
  int32_t GetEntryCount() override { return 0; }
  void GetEntryName(IString*, int32_t) override {}
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}

  std::function<void()> onHeaderRead;

private:
  std::map<std::string, Bytes> m_entries;  // fixed before any load
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = true;
};

// Polls until the condition holds (the CG loader's thread); false after a
// minute (a bound on a hang, not on speed).
inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The fixture's CGs:
//   "plain"  100 x 50, pixel (x, y) = Marker(x, y)
//   "abc"    3 x 1: red, green, blue
//   "trim"   trimmed CG: canvas 20 x 16, margins left 3, top 2, right 5,
//            bottom 4; the stored 12 x 10 pixels are Marker(x, y) except a
//            transparent column 0 (stored x = 0)
struct SPictures {
  SPicture plain = MakePicture(100, 50, Marker);
  SPicture abc = MakePicture(3, 1, [](int32_t x, int32_t) { return x == 0 ? kRed : (x == 1 ? kGreen : kBlue); });
  SPicture trim = MakePicture(12, 10, [](int32_t x, int32_t y) { return x == 0 ? kClear : Marker(x, y); });
};
inline constexpr int32_t kTrimLeft = 3, kTrimTop = 2, kTrimRight = 5, kTrimBottom = 4;
inline constexpr int32_t kTrimCanvasWidth = 20, kTrimCanvasHeight = 16;

inline void PutFixtureCGs(CMemoryArchive& archive, const SPictures& p) {
  archive.Put("plain", imagewriters::WriteQNT(p.plain, true, true));
  archive.Put("abc", imagewriters::WriteQNT(p.abc, true, true));
  cginfowriter::SPCF pcf;
  pcf.width = kTrimCanvasWidth, pcf.height = kTrimCanvasHeight, pcf.name = "trim";
  pcf.left = kTrimLeft, pcf.top = kTrimTop, pcf.right = kTrimRight, pcf.bottom = kTrimBottom;
  pcf.image = imagewriters::WriteQNT(p.trim, true, true);
  archive.Put("trim", cginfowriter::WritePCF(pcf));
}

// A parts' drawing state on the global projection's screen: placed at (x,
// y) with the given flips, scales and rotation about Z, origin mode 1.
inline partsengine::SPartsDrawState StateAt(float x, float y, bool flipH = false, bool flipV = false,
                                            float scaleX = 1.0f, float scaleY = 1.0f, float rotationZ = 0.0f) {
  partsengine::SPartsDrawState state;
  const partsengine::CProjection& projection = partsengine::GetGlobalProjection();
  state.transform.halfScreenWidth = projection.halfWidth;
  state.transform.halfScreenHeight = projection.halfHeight;
  state.transform.Compose(x, y, projection, scaleX, scaleY, 0.0f, 0.0f, rotationZ, 0, 0, flipH, flipV);
  return state;
}

// The decoder and the CG manager over an archive, the pixel engine and the
// surface factory unless the caller has them (makeSurfaces false); all gone
// with the object.
class CCGComponents {
public:
  explicit CCGComponents(IAFAFile* archive, bool makeSurfaces = true) : m_makeSurfaces(makeSurfaces) {
    if (makeSurfaces) {
      graph::CreateComponent();
      surfacefactory::CreateComponent();
    }
    decodecg::CreateComponent();
    cgmanager::CreateComponent();
    ready = cgmanager::GetCGManager()->Init(archive, false, nullptr);
  }
  ~CCGComponents() {
    cgmanager::DestroyComponent();
    decodecg::DestroyComponent();
    if (m_makeSurfaces) {
      surfacefactory::DestroyComponent();
      graph::DestroyComponent();
    }
  }
  CCGComponents(const CCGComponents&) = delete;
  CCGComponents& operator=(const CCGComponents&) = delete;

  bool ready = false;

private:
  bool m_makeSurfaces;
};

// A sprite engine over a recording graphics engine (no device): its view's
// current list shows what the sprites pushed.
class CSpriteEngineRun {
public:
  CSpriteEngineRun(int32_t width, int32_t height) {
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = width;
    create.viewHeight = create.backBufferHeight = height;
    m_engine.Attach(new testsupport::CRecordingGraphEngine(create));
    m_window.renderWidth = width;
    m_window.renderHeight = height;
    m_system.Serve<IMainWindow>(&m_window);
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      m_engine->AddRef();
      return static_cast<IGraphEngine*>(m_engine.Get());
    });
    mainsystem::SetMainSystem(&m_system);
    chipmunk::CreateComponent();
    ready = chipmunk::InitSpriteEngine(&m_system) && chipmunk::GetSpriteEngine()->View() != nullptr;
  }
  ~CSpriteEngineRun() {
    chipmunk::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }
  CSpriteEngineRun(const CSpriteEngineRun&) = delete;
  CSpriteEngineRun& operator=(const CSpriteEngineRun&) = delete;

  const std::vector<std::shared_ptr<chipmunk::CSprite>>& Pushed() const {
    return chipmunk::GetSpriteEngine()->View()->current.Sprites();
  }

  bool ready = false;

private:
  class CTimer final : public ITimer {
  public:
    int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
  };

  common::CInterfacePtr<testsupport::CRecordingGraphEngine> m_engine;
  testsupport::CFakeMainWindow m_window;
  CTimer m_timer;
  testsupport::CFakeMainSystem m_system;
};

// The fixture archive with its CGs behind a CG manager; the global
// projection set up for a 64 x 32 screen.
class CGTest : public testing::Test {
protected:
  static constexpr int32_t kScreenWidth = 64;
  static constexpr int32_t kScreenHeight = 32;

  void SetUp() override {
    PutFixtureCGs(*archive.Get(), pictures);
    components = std::make_unique<CCGComponents>(archive.Get());
    ASSERT_TRUE(components->ready);
    partsengine::CreateGlobalProjection(kScreenWidth, kScreenHeight);
  }
  void TearDown() override {
    archive->Open();
    partsengine::DestroyGlobalProjection();
    components.reset();
  }

  SPictures pictures;
  common::CInterfacePtr<CMemoryArchive> archive = common::AdoptInterface(new CMemoryArchive);
  std::unique_ptr<CCGComponents> components;
};

}  // namespace spritestest
