// "PartsEngine" event messages and user ids: the script reads the main
// scene's message queue from its head and removes the messages one by one;
// every message carries the two user ids its parts had when it was raised.
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

CGUIMessageList* MainMessages() {
  CGUIEngine* engine = Engine();
  return engine ? &engine->MainScene().Messages() : nullptr;
}

}  // namespace

// The sub scene's queue and pending messages, then the main scene's.
void ClearMessages() {
  if (CGUIEngine* engine = Engine()) {
    engine->SubScene().Messages().Clear();
    engine->MainScene().Messages().Clear();
  }
}

void PopMessage() {
  if (CGUIMessageList* messages = MainMessages())
    messages->PopHead();
}

// The parts' queue messages, then its pending ones, go to the head; nothing
// while the queue is empty.
void BringMessagesToFront(int32_t parts) {
  if (CGUIMessageList* messages = MainMessages())
    messages->PrioritizeParts(parts);
}

// On an empty queue: 0 for the number, -1 for the ids and the event.
int32_t GetMessagePartsNumber() {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadNumber() : 0;
}
int32_t GetMessageUserID() {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadFirstTag() : -1;
}
int32_t GetMessageUserSubID() {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadSecondTag() : -1;
}
int32_t GetMessageEventID() {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadEventType() : -1;
}

// The asked slot of the head's value, whatever the value's kind; the
// slot's empty value past the values or on an empty queue.
int32_t GetMessageArgInt(int32_t index) {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadInt(index) : 0;
}
float GetMessageArgFloat(int32_t index) {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadFloat(index) : 0.0f;
}
bool GetMessageArgBool(int32_t index) {
  CGUIMessageList* messages = MainMessages();
  return messages && messages->GetHeadBool(index);
}
std::string GetMessageArgString(int32_t index) {
  CGUIMessageList* messages = MainMessages();
  return messages ? messages->GetHeadString(index) : std::string();
}

void SetPartsUserID(int32_t parts, int32_t id, int32_t subId) {
  if (std::shared_ptr<CGUIComponent> p = GetParts(parts)) {
    p->Model().firstTag = id;
    p->Model().secondTag = subId;
  }
}

// Finds only: -1 for a number without a parts.
int32_t GetPartsUserID(int32_t parts) {
  std::shared_ptr<CGUIComponent> p = FindParts(parts);
  return p ? p->Model().firstTag : -1;
}

}  // namespace partsengine::script
