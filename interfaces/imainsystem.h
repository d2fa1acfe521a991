// The main system's public interfaces: what components, plug-in libraries and
// the virtual machine see of it.  None of the service interfaces below is
// reference counted except IComponentSupplier; answers of QueryInterface are
// borrowed pointers that stay valid while the main system lives.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"
#include "interfaces/idebugfile.h"

using SInterfaceId = common::SInterfaceId;

// The main system as every component reaches it.
class IMainSystem {
public:
  // The service for an interface identifier, or null.
  virtual void* QueryInterface(const SInterfaceId* id) = 0;
  // The game's version text (owned by the main system).
  virtual const char* GetVersionText() = 0;
  // Releases every registered finalizer and empties the list.
  virtual void ClearFinalizers() = 0;
  // Asks for a restart (back to the program's start); a second request while
  // one is pending does nothing.
  virtual void RequestRestart() = 0;
  virtual bool IsRestartRequested() = 0;
  virtual void SetSecondFlag(bool value) = 0;
  virtual bool GetSecondFlag() = 0;
  virtual ~IMainSystem() = default;
};

// The engine-side start, called back by the machine once the program is loaded.
class IInitMainSystem {
public:
  virtual bool Init() = 0;

protected:
  ~IInitMainSystem() = default;
};

// What plug-in libraries receive through "SetComponentSupplier".
class IComponentSupplier : public IInterface {
public:
  // The global main-system pointer (borrowed; null outside an engine run).
  virtual IMainSystem* GetMainSystem() = 0;
  // A component by identifier; every answer but the model engine carries one
  // new reference that the caller releases.
  virtual void* GetComponent(const SInterfaceId* id) = 0;
};

class ITimer {
public:
  // Milliseconds since the latest reset.
  virtual int GetTime() = 0;
  virtual ~ITimer() = default;
};

class IGameVersion {
public:
  virtual void SetVersion(int version) = 0;
  virtual int GetVersion() = 0;
  virtual ~IGameVersion() = default;
};

class IIDEWnd {
public:
  // The development environment's window handle; 0 when none was given.
  virtual uintptr_t GetWindow() = 0;
  virtual ~IIDEWnd() = default;
};

class ISetCallback {
public:
  // Takes over the caller's one reference to the object; its final release
  // is the component's end-of-run cleanup.
  virtual void SetCallback(IInterface* object) = 0;
  virtual ~ISetCallback() = default;
};

// Two tables of named text values (Shift-JIS), surviving every restart.
class ISystemVariable {
public:
  virtual bool Exists(const char* name) = 0;
  virtual void Set(const char* name, const char* value) = 0;
  virtual const char* Get(const char* name) = 0;
  virtual int Count() = 0;
  virtual const char* ValueAt(int index) = 0;
  virtual void Erase(const char* name) = 0;
  virtual bool Exists2(const char* name) = 0;
  virtual void Set2(const char* name, const char* value) = 0;
  virtual const char* Get2(const char* name) = 0;
  virtual int Count2() = 0;
  virtual const char* ValueAt2(int index) = 0;
  virtual void Erase2(const char* name) = 0;
  virtual ~ISystemVariable() = default;
};

// Read-only start-up settings.
class IQeb40Ini {
public:
  virtual int GetIniFileVersion() = 0;
  virtual const char* GetGameName() = 0;
  virtual const char* GetRegName() = 0;
  virtual const char* GetCodeName() = 0;
  virtual const char* GetDLLFolderName() = 0;
  // Null when the index is outside the list.
  virtual const char* GetLoadDLL(int index) = 0;
  virtual const char* GetSaveFolder() = 0;
  virtual bool GetUseJoypad() = 0;

protected:
  ~IQeb40Ini() = default;
};

class IQeb40Ini2 : public IQeb40Ini {
public:
  virtual int GetViewWidth() = 0;
  virtual int GetViewHeight() = 0;
  virtual int GetSubViewWidth() = 0;
  virtual int GetSubViewHeight() = 0;
  virtual ~IQeb40Ini2() = default;
};

// The game folder and the save root, each with one trailing backslash.
class IQeb4xPath {
public:
  virtual const char* GetGameFolder() = 0;
  virtual const char* GetGameFolder2() = 0;
  virtual const char* GetSaveRoot() = 0;
  virtual ~IQeb4xPath() = default;
};

TAZRE_INTERFACE_ID(ITimer, "{9FAE069B-74A3-4931-8CB1-5B61D62FE89A}");
TAZRE_INTERFACE_ID(IGameVersion, "{E9642CD4-0016-4768-8631-3B719569C32E}");
TAZRE_INTERFACE_ID(IIDEWnd, "{64502E7C-721E-4B2A-B4CC-F2750CAEFEDF}");
TAZRE_INTERFACE_ID(ISetCallback, "{CE3D9012-0362-450C-8E04-BC9990DD5069}");
TAZRE_INTERFACE_ID(ISystemVariable, "{1B96F63E-7E8D-4A68-AB9B-153E59641FE4}");
TAZRE_INTERFACE_ID(IQeb40Ini, "{E9249BF2-BEB1-4881-9AF4-ACCC143780AE}");
TAZRE_INTERFACE_ID(IQeb40Ini2, "{6219FD92-CC7F-44EA-85ED-C629EA0C15E8}");
TAZRE_INTERFACE_ID(IQeb4xPath, "{9103988B-00F2-4F63-8431-D3916FFC5722}");

namespace mainsystem {

// Other identifiers the main system and its supplier answer.
inline constexpr SInterfaceId kMainWindowId = SInterfaceId::Parse("{860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5}");
inline constexpr SInterfaceId kVMId = SInterfaceId::Parse("{F40C5955-DB84-4024-8A98-DFC301D75C89}");
inline constexpr SInterfaceId kMainEXReaderListId = SInterfaceId::Parse("{7383F8C7-04E0-4AA3-ACB7-2A6F8BF41952}");
inline constexpr SInterfaceId kGameMsgId = SInterfaceId::Parse("{87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81}");

inline constexpr SInterfaceId kDecodeCGId = SInterfaceId::Parse("{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}");
inline constexpr SInterfaceId kDecodeCG2Id = SInterfaceId::Parse("{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}");
inline constexpr SInterfaceId kGraphId = SInterfaceId::Parse("{A3D3E0BE-2B8F-417F-B817-EA5C075DB470}");
inline constexpr SInterfaceId kSurfaceFactoryId = SInterfaceId::Parse("{379EAAEC-3599-4511-8B31-43F3EC8F516D}");
inline constexpr SInterfaceId kPartsEngineId = SInterfaceId::Parse("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}");
inline constexpr SInterfaceId kMarmotModelEngineId = SInterfaceId::Parse("{2B63D887-EBF3-41F7-BCF9-70B88E6651CD}");
inline constexpr SInterfaceId kDecompressorId = SInterfaceId::Parse("{EDC55CD4-613C-43B9-A515-EC5472F5690C}");
inline constexpr SInterfaceId kCompressorDefaultId = SInterfaceId::Parse("{F5AAE46B-53A2-40DF-B6DE-BAD5E407EA57}");
inline constexpr SInterfaceId kCompressorFastestId = SInterfaceId::Parse("{E581A213-2231-48E6-890D-7C536605BE7C}");
inline constexpr SInterfaceId kCompressorBestId = SInterfaceId::Parse("{06B99829-AC15-40B4-BB0A-A5A49846A261}");
inline constexpr SInterfaceId kCompressorStoredId = SInterfaceId::Parse("{4365362D-691A-4819-BEEF-09AF1FF7EEC6}");

// The global main-system pointer: set by the component creation, cleared at
// the end of the component destruction.  Borrowed.
IMainSystem* GetMainSystem();
void SetMainSystem(IMainSystem* mainSystem);

}  // namespace mainsystem
