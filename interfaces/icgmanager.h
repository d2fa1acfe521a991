// ICGManager: the CG manager as other components see it.  A CG is an image
// the game names by a string ("bg_room", "ev012", "<save>shot\a.png"); the
// manager finds it, composes it when it is a description file, caches it and
// answers questions about it without decoding.
//
// Surfaces handed out are shared: every holder of one name gets the same
// object, so pixels written by one holder are seen by all.  Callers that
// need a picture of their own copy it.
//
// Threads: every operation may be called from any thread once the manager
// is initialised; start-up and teardown belong to the main thread.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

class ICGInfo;
class ISurface;

class ICGManager : public IInterface {
public:
  // Whether the name can be found (the cache is not asked).
  virtual bool ExistsCG(const char* name) = 0;
  // Width and height from the file's first bytes; both unchanged on false.
  // A cut-out CG answers its scaled size.
  virtual bool GetCGSize(const char* name, int32_t& width, int32_t& height) = 0;
  // The picture (caller's reference), or null.
  virtual ISurface* LoadCG(const char* name) = 0;
  // A placeholder (caller's reference) that reports size 0 until the loader
  // thread has filled it; null only when the manager is not initialised or
  // the loader thread cannot start.
  virtual ISurface* RequestCG(const char* name) = 0;
  // The header information (caller's reference), or null.
  virtual ICGInfo* GetCGInfo(const char* name) = 0;
  // Whether requested loads are still queued or running.
  virtual bool IsLoaderBusy() = 0;

protected:
  ~ICGManager() = default;
};

TAZRE_INTERFACE_ID(ICGManager, "{56D5EE65-7693-4EF2-889F-3C2655F79944}");
