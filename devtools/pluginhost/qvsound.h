// The sound tool's plug-in ("QVSound"): starts the tool "QV/QVSound" and
// sends it a snapshot of every sound the sound engine holds.
//
// Messages (W, L the record's parameters):
//   0x700 tool   announces its window (L)
//   0x701 both   the tool closed / the engine closes it
//   0x702 both   the sound state, in block "Qeb4xVMSound":
//     int32 record count, then per record: byte 1 for a numbered channel
//     (0 for a channel of a set), int32 number, C string name, int32
//     top-level group, byte playing, float volume, int32 position, int32
//     length in ms, int32 chain length C, C int32 groups of the chain.
//
// The group chain runs from the sound's group up through its parents and
// ends with 0 (MakeGroupChain).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "devtools/pluginhost/toolplugin.h"
#include "interfaces/ijaffadebugplugin.h"

namespace kiwi {
struct SSoundRecord;
}

namespace qvsound {

inline constexpr uint32_t kMessageAnnounce = 0x700;
inline constexpr uint32_t kMessageClose = 0x701;
inline constexpr uint32_t kMessageSoundState = 0x702;
inline constexpr char kToolName[] = "QVSound";
inline constexpr char kSoundBlock[] = "Qeb4xVMSound";
// A chain never grows beyond this (a parent table that never reaches a
// root stops here, closed with 0).
inline constexpr size_t kMaxGroupChain = 256;

// The parent of a group, -1 for none.
using ParentOfGroup = std::function<int32_t(int32_t group)>;

// The chain of groups from `group` to the root, closed with 0, and the
// top-level group: the group itself when it is 5 or below, else its first
// ancestor numbered 5 or below, else the group itself.  Group 0 whose parent
// is itself counts as having none.
void MakeGroupChain(int32_t group, const ParentOfGroup& parentOf, std::vector<int32_t>& chain, int32_t& top);
std::vector<uint8_t> WriteSoundPayload(const std::vector<kiwi::SSoundRecord>& records, const ParentOfGroup& parentOf);

class CQVSound final : public debugplugin::CToolPlugin<IJaffaDebugPlugin> {
public:
  explicit CQVSound(uintptr_t mainWindow);

  bool Close() override;
  const char* GetMenuCaption() override;
  void OnWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
};

}  // namespace qvsound
