// "PartsEngine" parts, layers, frame update and input: removing, numbering
// and testing parts; the main scene's layers; the script's frame update;
// input suspension and enabling; the screen thumbnail; the layer click
// sound; stopping the parts sounds.
//
// A layer is named by its root parts' number.  "The active layer" is the
// marked one, else the top pushed one (a first layer is pushed when none
// is).
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/engine.h"
#include "parts/core/soundlink.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

// The sound engine's channel set the parts sounds play on.
constexpr int32_t kPartsSoundSet = 2;

}  // namespace

// A system-locked parts stays (with the lock's debug line); a number
// without a parts changes nothing.
void RemoveParts(int32_t parts) {
  CGUIControllerStack* stack = MainStack();
  if (!stack || !IsPartsNumber(parts) || stack->CheckAccessLock(parts))
    return;
  // No block is made for a number that has none.
  if (CPartsList* block = stack->Registry().FindList(parts))
    block->RemoveComponent(parts);
}

// The lowest free number of the scene's own range; no parts is made.
int32_t AllocatePartsNumber() {
  CGUIControllerStack* stack = MainStack();
  return stack ? stack->Registry().NumberAllocator().Allocate() : -1;
}

bool ExistsParts(int32_t parts) { return FindParts(parts) != nullptr; }

// A new layer just above the one whose root is afterRoot (else above the
// active one) on two new numbers, the first for the auxiliary parts and the
// second for the root; its root's number.  With every number taken or
// every layer place used, nothing is pushed, the numbers go back and -1
// answers.
int32_t CreateLayer(int32_t afterRoot) {
  CGUIControllerStack* stack = MainStack();
  if (!stack)
    return 0;
  common::CIDManager& numbers = stack->Registry().NumberAllocator();
  const int32_t auxiliary = numbers.Allocate();
  const int32_t root = numbers.Allocate();
  if (auxiliary < 1 || root < 1 || stack->GetPushedCount() >= kMaxPushedLayers) {
    for (int32_t number : {auxiliary, root})
      if (number >= 1)
        numbers.Free(number);
    return -1;
  }
  stack->PushControllerAfter(auxiliary, root, afterRoot);
  return root;
}

// The first script tags of the removed layer's parts into ids (left as it
// was when there are none).
void RemoveLayer(CIntArray ids, int32_t root) {
  CGUIControllerStack* stack = MainStack();
  if (!stack)
    return;
  std::vector<int32_t> tags;
  stack->PopControllerByRoot(tags, root);
  if (!tags.empty())
    ids.Assign(tags);
}

void SetActiveLayer(int32_t root) {
  if (CGUIControllerStack* stack = MainStack())
    stack->SetActiveController(root);
}

int32_t GetActiveLayer() {
  CGUIControllerStack* stack = MainStack();
  CGUIController* active = stack ? stack->GetActiveController() : nullptr;
  return active ? active->GetRootNumber() : 0;
}

void MoveLayer(int32_t root, int32_t position) {
  if (CGUIControllerStack* stack = MainStack())
    stack->MoveController(root, position);
}

int32_t GetLayerIndex(int32_t root) {
  CGUIControllerStack* stack = MainStack();
  return stack ? stack->GetControllerIndex(root) : -1;
}

int32_t GetLayerRootAt(int32_t position) {
  CGUIControllerStack* stack = MainStack();
  return stack ? stack->GetRootNumberAt(position) : -1;
}

int32_t GetLayerCount() {
  CGUIControllerStack* stack = MainStack();
  return stack ? int32_t(stack->GetPushedCount()) : 0;
}

int32_t GetBaseLayerRoot() {
  CGUIControllerStack* stack = MainStack();
  CGUIController* base = stack ? stack->GetBaseController() : nullptr;
  return base ? base->GetRootNumber() : 0;
}

void UpdateFrame(int32_t elapsed, int32_t elapsedSpeedUp, bool messageWindowShown, float effect1, float effect2) {
  if (CGUIEngine* engine = Engine())
    engine->Update(elapsed, elapsedSpeedUp, messageWindowShown, effect1, effect2);
}

// Every layer's parts placed again with these values, no time passing.
void SetMessageWindowState(bool messageWindowShown, float effect1, float effect2) {
  if (CGUIControllerStack* stack = MainStack())
    stack->UpdateTrees(messageWindowShown, effect1, effect2);
}

// Input is on while the suspend count is 0 (see CGUIControllerStack).
void SuspendInput() {
  if (CGUIControllerStack* stack = MainStack())
    stack->SuspendInput();
}

void ResumeInput() {
  if (CGUIControllerStack* stack = MainStack())
    stack->ResumeInput();
}

void SetInputEnabled(bool enabled) {
  if (CGUIControllerStack* stack = MainStack())
    stack->SetInputEnabled(enabled);
}

bool IsInputEnabled() {
  CGUIControllerStack* stack = MainStack();
  return stack && stack->IsInputEnabled();
}

int32_t GetActiveComponent() {
  CGUIControllerStack* stack = MainStack();
  CGUIController* active = stack ? stack->GetActiveController() : nullptr;
  return active ? active->GetActiveComponentNumber() : 0;
}

bool SaveScreenThumbnail(const std::string& fileName, int32_t width) {
  CGUIEngine* engine = Engine();
  return engine && engine->SaveScreenThumbnail(fileName, width);
}

void SetLayerClickSound(const std::string& name) {
  if (CGUIControllerStack* stack = MainStack())
    stack->SetClickSound(name);
}

std::string GetLayerClickSound() {
  CGUIControllerStack* stack = MainStack();
  return stack ? stack->GetClickSound() : std::string();
}

int32_t GetActiveLayerHitParts() {
  CGUIControllerStack* stack = MainStack();
  CGUIController* active = stack ? stack->GetActiveController() : nullptr;
  return active ? active->Input().GetClickedPartsNumber() : 0;
}

void StopPartsSounds() { kiwi::ReleaseMultiChannelSet(kPartsSoundSet); }

}  // namespace partsengine::script
