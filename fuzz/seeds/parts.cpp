// Seeds of the parts engine's readers, written by the tests' writers.
#include "fuzz/seeds/registry.h"
#include "parts/core/events.h"
#include "parts/core/messagelist.h"
#include "parts/core/model.h"
#include "tests/support/messagelistwriter.h"
#include "tests/support/modelwriter.h"

namespace {

namespace mw = messagelistwriter;

// The version byte of fuzz_messagelist (34 + byte % 12), then the list.
fuzzseeds::Bytes WithVersion(int32_t version, const fuzzseeds::Bytes& list) {
  // The version is stored less 34, so version 45 becomes byte 11 and version 38 becomes byte 4.
  fuzzseeds::Bytes input{uint8_t(version - 34)};
  input.insert(input.end(), list.begin(), list.end());
  return input;
}

// Three messages: a click with three ints, a focus with no values, and a swipe mixing float, bool,
// string and other-kind values, one bool holding 2.
std::vector<mw::SMessage> Messages() {
  using namespace partsengine;
  return {
      {120, 7, 8, kEventMouseClick, {mw::Int(10), mw::Int(20), mw::Int(1)}},
      {0, -1, -1, kEventFocus, {}},
      {5, 1, 2, kEventSwiping, {mw::Float(-0.5f), mw::Bool(1), mw::String("abc"), mw::OtherKind(9), mw::Bool(2)}},
  };
}

}  // namespace

TAZRE_FUZZ_SEEDS(messagelist) {
  for (int32_t version : {38, 40, 41, 45})
    Add("version " + std::to_string(version), WithVersion(version, mw::WriteMessageList(Messages(), version)));
  // An empty list at the newest version written here.
  Add("empty", WithVersion(45, mw::WriteMessageList({}, 45)));
  std::vector<mw::SMessage> overclaimed = Messages();
  // The focus message claims 0x7FFFFFFF values while only its written values, none, follow.
  overclaimed[1].valueCount = 0x7FFFFFFF;
  Add("overclaimed values", WithVersion(45, mw::WriteMessageList(overclaimed, 45)));
  // One value more than any event carries.
  std::vector<mw::SMessage> crowded = Messages();
  crowded[1].values.assign(partsengine::kMaxMessageValues + 1, mw::OtherKind(9));
  Add("one value too many", WithVersion(45, mw::WriteMessageList(crowded, 45)));
}

TAZRE_FUZZ_SEEDS(partsmodel) {
  partsengine::SetDebugNamesEnabled(true);
  partsengine::CGUIModel model;
  model.firstTag = 3;
  model.secondTag = 4;
  model.childNumbers = {5, 6};
  model.soundNames[2] = "se";
  model.comment = "name";
  model.originMode = 5;
  model.subtractColor = true;
  // The same model is written at each listed version.
  for (int32_t version : {34, 35, 36, 38, 40, 42, 45})
    Add("version " + std::to_string(version), WithVersion(version, modelwriter::WriteModelBlock(model, version)));
  // The extra argument 0x7FFFFFFF goes with the label "overclaimed children", far beyond the two
  // child numbers the model holds.
  Add("overclaimed children", WithVersion(45, modelwriter::WriteModelBlock(model, 45, 0x7FFFFFFF)));
}
