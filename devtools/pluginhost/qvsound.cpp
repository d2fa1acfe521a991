/*
 * Serves the sound tool a snapshot of every sound record. On 0x702 it rebuilds the engine's record
 * list and, when the sound engine is started, makes a group tree over the EX readers. Each record
 * is then written with its group chain through WriteSoundPayload. MakeGroupChain walks parents
 * only through the ParentOfGroup callback, so the payload writer never touches the tree itself.
 */
#include "devtools/pluginhost/qvsound.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreader.h"
#include "interfaces/imainsystem.h"
#include "sound/soundchannel.h"
#include "sound/soundengine.h"
#include "sound/soundvolume.h"

namespace qvsound {

namespace {

// A negative parent is a root, and so is group 0 whose parent is 0.
bool HasNoParent(int32_t group, int32_t parent) { return parent < 0 || (group == 0 && parent == 0); }

}  // namespace

// Example with parents 12→7, 7→3, 3→-1: the chain becomes [12, 7, 3, 0]. Top starts at 12, stays
// when the parent is 7, and becomes 3 when the walk reaches 7 with parent 3.
void MakeGroupChain(int32_t group, const ParentOfGroup& parentOf, std::vector<int32_t>& chain, int32_t& top) {
  chain.clear();
  top = group;
  int32_t current = group;
  for (;;) {
    // A group seen before (a cycle), or a chain already at the limit, is closed with 0 and the
    // walk stops.
    if (chain.size() >= kMaxGroupChain || std::find(chain.begin(), chain.end(), current) != chain.end()) {
      chain.push_back(0);
      return;
    }
    const int32_t parent = parentOf ? parentOf(current) : -1;
    // Group 0 is pushed once. A second 0 follows only when group 0 has no parent, so a root 0
    // gives [0, 0]. A group 0 with a parent ends the chain there without following it.
    if (current == 0) {
      chain.push_back(0);
      if (HasNoParent(0, parent))
        chain.push_back(0);
      return;
    }
    if (HasNoParent(current, parent)) {
      chain.push_back(current);
      chain.push_back(0);
      return;
    }
    chain.push_back(current);
    // Top can change only while it is above 5, so the first ancestor at 5 or below is kept.
    if (top > 5 && parent <= 5)
      top = parent;
    current = parent;
  }
}

std::vector<uint8_t> WriteSoundPayload(const std::vector<kiwi::SSoundRecord>& records, const ParentOfGroup& parentOf) {
  fileimage::CFileImageMaker maker;
  maker.WriteInt32(static_cast<int32_t>(records.size()));
  std::vector<int32_t> chain;
  for (const kiwi::SSoundRecord& record : records) {
    int32_t top = 0;
    MakeGroupChain(record.group, parentOf, chain, top);
    // Any nonzero kind is written as 1.
    maker.WriteU8(record.kind != 0 ? 1 : 0);
    maker.WriteInt32(record.number);
    maker.WriteCString(record.name);
    maker.WriteInt32(top);
    maker.WriteU8(record.playing ? 1 : 0);
    maker.WriteFloat(record.volume);
    maker.WriteInt32(record.position);
    maker.WriteInt32(record.length);
    // The chain's length goes first so the tool knows how many group ints follow.
    maker.WriteInt32(static_cast<int32_t>(chain.size()));
    for (int32_t link : chain)
      maker.WriteInt32(link);
  }
  return maker.GetBytes();
}

CQVSound::CQVSound(uintptr_t mainWindow) : CToolPlugin(mainWindow, kToolName, kMessageClose) {}

bool CQVSound::Close() {
  CloseTool();
  return true;
}

const char* CQVSound::GetMenuCaption() { return SJIS("サウンド(&S)").c_str(); }

void CQVSound::OnWindowMessage(uintptr_t, uint32_t message, uintptr_t, intptr_t lParam) {
  switch (message) {
    case kMessageAnnounce:
      m_toolWindow = lParam;
      return;
    case kMessageClose:
      m_toolWindow = 0;
      return;
    case kMessageSoundState: {
      // Rebuilt before reading, so the snapshot reflects the sounds as they are at this request.
      kiwi::RebuildSoundRecordList();
      // The parents come from the same EX group settings the started engine
      // reads; without a started engine there are none.
      kiwi::CGroupTree tree;
      const bool started = kiwi::GetSoundManager() != nullptr;
      IMainSystem* mainSystem = mainsystem::GetMainSystem();
      auto* reader = started ? common::Query<IEXReaderList>(mainSystem) : nullptr;
      tree.SetReader(reader);
      // The lambda captures the tree by reference, which is valid because the payload is written
      // before this case returns.
      const ParentOfGroup parentOf = [&tree, reader](int32_t group) {
        return reader != nullptr ? tree.GetParentGroup(group) : -1;
      };
      const std::vector<kiwi::SSoundRecord> none;
      // Without a started engine zero records are sent, but the tool still gets an answer.
      const std::vector<kiwi::SSoundRecord>& records = started ? kiwi::GetSoundRecordList() : none;
      AnswerWithBlock(kSoundBlock, kMessageSoundState, 0, 0, WriteSoundPayload(records, parentOf));
      return;
    }
    default:
      return;
  }
}

}  // namespace qvsound
