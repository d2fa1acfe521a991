// Seeds of the activity builder and the parts data loader, written by the
// tests' writers: records of every version, parts in many registry blocks
// and at the largest numbers, a spin box clamped to a bound of -0, a record
// with bytes after its end, and records of one parts alone.
#include <limits>

#include "base/sjis.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/activitydata.h"
#include "parts/core/events.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsnumber.h"
#include "tests/support/pactwriter.h"
#include "tests/support/partsdatawriter.h"
#include "tests/support/textboxrecordwriter.h"

namespace {

fuzzseeds::Bytes PartsDataSeedBytes(const std::vector<int32_t>& words) {
  fuzzseeds::Bytes bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) {
    for (int k = 0; k < 4; ++k)
      bytes[i * 4 + size_t(k)] = uint8_t(uint32_t(words[i]) >> (8 * k));
  }
  return bytes;
}

pactwriter::SDocument PactSeedDocument() {
  pactwriter::SDocument document;
  document.endKeys = {27, 13};
  pactwriter::SParts root;
  root.name = common::SJISFromUTF8Literal("ルートパーツ");
  root.closed = true;
  pactwriter::SParts child;
  child.name = "child \"one\"";
  child.spriteType = 17;
  pactwriter::SParts hidden;
  hidden.name = "hidden";
  hidden.shown = 0;
  hidden.children.push_back({.name = "under hidden"});
  root.children = {child, hidden};
  document.parts = {root, {.name = "second", .locked = true}};
  document.extension = "value = 1";
  document.background = "bg";
  return document;
}

}  // namespace

TAZRE_FUZZ_SEEDS(pact) {
  for (uint8_t flags : {0, 1}) {
    fuzzseeds::Bytes input{flags};
    const fuzzseeds::Bytes document = pactwriter::WriteDocumentBytes(PactSeedDocument());
    input.insert(input.end(), document.begin(), document.end());
    Add(flags ? "document with hidden" : "document", input);
  }
  pactwriter::SDocument old = PactSeedDocument();
  old.version = 3;
  fuzzseeds::Bytes input{0};
  const fuzzseeds::Bytes document = pactwriter::WriteDocumentBytes(old);
  input.insert(input.end(), document.begin(), document.end());
  Add("numeric types", input);

  // A form group's entries and columns, an empty column among them.
  pactwriter::SParts group{.name = "group", .type = partsengine::kPartsTypeFormGroup};
  const std::string unit = "*\t";
  group.typeLines = {common::SJISFromUTF8Literal("テーブルリスト数 = 2"),
                     common::SJISFromUTF8Literal("テーブルリスト0"),
                     unit + common::SJISFromUTF8Literal("画面スナップ = [1, 0, 0, 1]"),
                     unit + common::SJISFromUTF8Literal("縦リスト数 = 2"),
                     unit + common::SJISFromUTF8Literal("縦リスト0"),
                     unit + unit + common::SJISFromUTF8Literal("フォーム番号 = [3, 5, ]"),
                     unit + common::SJISFromUTF8Literal("縦リスト1"),
                     common::SJISFromUTF8Literal("テーブルリスト1"),
                     unit + common::SJISFromUTF8Literal("縦リスト数 = 1"),
                     unit + common::SJISFromUTF8Literal("縦リスト0"),
                     unit + unit + common::SJISFromUTF8Literal("フォーム番号 = [8, ]")};
  pactwriter::SDocument forms;
  forms.parts = {group};
  fuzzseeds::Bytes formInput{0};
  const fuzzseeds::Bytes formDocument = pactwriter::WriteDocumentBytes(forms);
  formInput.insert(formInput.end(), formDocument.begin(), formDocument.end());
  Add("form group", formInput);
}

TAZRE_FUZZ_SEEDS(partsdata) {
  namespace mw = messagelistwriter;
  for (int32_t version : {34, 38, 39, 40, 41, 43, 45}) {
    partsdatawriter::SRecord record = partsdatawriter::MakeMinimalRecord(version);
    record.queue = {{1000010004, 1, 2, partsengine::kEventMouseClick, {mw::Int(3), mw::String("s")}}};
    record.usedNumbers = {5, 9};
    partsdatawriter::SParts parts;
    parts.number = 1000010004;
    parts.model.parentNumber = 1000010003;
    record.parts.push_back(parts);
    record.parts[3].model.childNumbers = {1000010004};
    record.activities = pactwriter::WriteCacheBlock(
        {{"menu", "", {.version = 6, .parts = {{"item", 1000010004}}, .released = {"gone"}, .endKeys = {13}}}});
    const fuzzseeds::Bytes bytes = partsdatawriter::WriteRecord(record);
    Add("version " + std::to_string(version), PartsDataSeedBytes(partsdatawriter::Pack(bytes, version % 2 == 1)));
  }
  // Parts each in a registry block of its own, and at the largest numbers.
  partsdatawriter::SRecord spread = partsdatawriter::MakeMinimalRecord(45);
  for (int32_t block = 1; block <= 200; ++block)
    spread.parts.push_back({.number = block * partsengine::kPartsBlockSize + 1});
  for (int32_t number : {std::numeric_limits<int32_t>::max() - 1, std::numeric_limits<int32_t>::max()})
    spread.parts.push_back({.number = number});
  Add("parts in many blocks", PartsDataSeedBytes(partsdatawriter::Pack(partsdatawriter::WriteRecord(spread), true)));
  // A spin box whose value lies below a minimum of -0 under a maximum of
  // +0: the load clamps it.
  textboxrecordwriter::SSpinBoxRecord spin;
  spin.minimum = -0.0f;
  spin.maximum = 0.0f;
  spin.value = -1.0f;
  partsdatawriter::SRecord spinScene = partsdatawriter::MakeMinimalRecord(45);
  partsdatawriter::SParts spinParts;
  spinParts.number = 20;
  spinParts.viewType = partsengine::kPartsTypeSpinBox;
  spinParts.viewBlock = textboxrecordwriter::WriteSpinBoxRecord(spin);
  spinScene.parts.push_back(spinParts);
  Add("spin box between -0 and +0",
      PartsDataSeedBytes(partsdatawriter::Pack(partsdatawriter::WriteRecord(spinScene), false)));
  // Bytes after the record's end.
  fuzzseeds::Bytes longer = partsdatawriter::WriteRecord(partsdatawriter::MakeMinimalRecord(45));
  longer.resize(longer.size() + 64, 0);
  Add("zeros after the record", PartsDataSeedBytes(partsdatawriter::Pack(longer, true)));
  // One parts alone: a parts view with children at two versions, and the
  // spin box.
  for (int32_t version : {34, 45}) {
    partsdatawriter::SParts alone;
    alone.model.x = 3.0f;
    alone.model.alpha = 99;
    alone.model.childNumbers = {6, 7};
    Add("one parts, version " + std::to_string(version),
        PartsDataSeedBytes(partsdatawriter::Pack(partsdatawriter::WritePartsRecord(alone, version), version == 45)));
  }
  Add("one spin box",
      PartsDataSeedBytes(partsdatawriter::Pack(partsdatawriter::WritePartsRecord(spinParts, 45), true)));
}
