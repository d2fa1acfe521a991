// Seeds of the message window's data: records written by the tests' record
// writer at the versions around the one-byte text position, a window saved
// by its view, and its dump as EX text.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/component.h"
#include "parts/core/partslist.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/messagewindow.h"
#include "tests/support/messagewindowrecordwriter.h"

namespace {

// The form byte (0 record, 1 EX text), the version byte of
// fuzz_messagewindow (34 + byte % 12), then the data.
fuzzseeds::Bytes MessageWindowInput(bool text, int32_t version, const fuzzseeds::Bytes& data) {
  fuzzseeds::Bytes input{uint8_t(text ? 1 : 0), uint8_t(version - 34)};
  input.insert(input.end(), data.begin(), data.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(messagewindow) {
  messagewindowrecordwriter::SMessageWindowRecord record;
  record.cgName = "window";
  record.markCGName = "mark%02d";
  record.markLoopStart = 1;
  record.markLoopCount = 3;
  record.markLoopTime = 100;
  record.text = "A${font r=255}B${/font}\nC";
  record.textPosition = 5;
  record.alreadyRead = 1;
  record.messageNumber = 4;
  for (int32_t version : {38, 39}) {
    Add("written record " + std::to_string(version),
        MessageWindowInput(false, version, messagewindowrecordwriter::WriteMessageWindowRecord(version, record)));
  }

  partsengine::CPartsListTable registry(nullptr, nullptr);
  auto* window = static_cast<partsengine::CGUIMessageWindowView*>(
      registry.GetOrCreateComponent(1)->GetTypedView(partsengine::kPartsTypeMessageWindow));
  window->Model().SetFlatName("flat");
  window->Model().SetKeyWaitMarkFlatName("markflat");
  window->Model().SetKeyWaitMarkPos(10, 20, 3);
  window->Model().SetInactiveMultiplyColor(128, 300, -5);
  window->SetMessage("text", 2, "", 0, 0);
  fileimage::CFileImageMaker saved;
  window->Save(saved);
  Add("saved window", MessageWindowInput(false, partsengine::kPartsDataVersion, saved.GetBytes()));
  std::string dump = "W\r\n";
  window->Dump("*\t", dump, [](int32_t) { return std::string(); });
  Add("dumped window", MessageWindowInput(true, partsengine::kPartsDataVersion, fuzzseeds::Bytes(dump.begin(), dump.end())));
}
