// The "AFAFactory" script library: test for archive files, open archives
// under numbers, list and search their entry names.
//
// Every function that names a number makes an empty reader for a number
// nothing was opened under (so counts are 0 and names "").  Without a global
// factory every function answers its neutral value.  The result list belongs
// to the number's reader: a search replaces the results of the last one.
#include "media/archive/afafactorylib.h"

#include <string>

#include "base/istring.h"
#include "media/archive/afafactory.h"
#include "vm/hll/dispatcher.h"

namespace afafactory {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

IAFAFile* FileArg(HLLArgs args) {
  IAFAFactory* factory = GetAFAFactory();
  return factory ? factory->GetFile(ArgAt(args, 0).GetInt()) : nullptr;
}

CHLLValue Exists(HLLArgs args) {
  IAFAFactory* factory = GetAFAFactory();
  return CHLLValue::ConstructBool(factory && factory->Exists(ArgAt(args, 0).GetString().c_str()));
}

CHLLValue Open(HLLArgs args) {
  IAFAFactory* factory = GetAFAFactory();
  const int32_t number = ArgAt(args, 0).GetInt();
  return CHLLValue::ConstructBool(factory && factory->Open(number, ArgAt(args, 1).GetString().c_str()));
}

CHLLValue GetEntryCount(HLLArgs args) {
  IAFAFile* file = FileArg(args);
  return CHLLValue::ConstructInt(file ? file->GetEntryCount() : 0);
}

CHLLValue GetEntryName(HLLArgs args) {
  common::CStringWrapper name;
  if (IAFAFile* file = FileArg(args))
    file->GetEntryName(&name, ArgAt(args, 1).GetInt());
  return CHLLValue::ConstructString(name.str());
}

// Functions 4 to 6 all search by containment, as game scripts expect of
// them; the reader's prefix and suffix searches serve the engine only.
CHLLValue FindContaining(HLLArgs args) {
  IAFAFile* file = FileArg(args);
  return CHLLValue::ConstructInt(file ? file->FindContaining(ArgAt(args, 1).GetString().c_str()) : 0);
}

CHLLValue GetResultCount(HLLArgs args) {
  IAFAFile* file = FileArg(args);
  return CHLLValue::ConstructInt(file ? file->GetResultCount() : 0);
}

CHLLValue GetResultName(HLLArgs args) {
  common::CStringWrapper name;
  if (IAFAFile* file = FileArg(args))
    file->GetResultName(&name, ArgAt(args, 1).GetInt());
  return CHLLValue::ConstructString(name.str());
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"Exists", Exists},
    {"Open", Open},
    {"GetEntryCount", GetEntryCount},
    {"GetEntryName", GetEntryName},
    {"FindContaining", FindContaining},
    {"FindContaining2", FindContaining},
    {"FindContaining3", FindContaining},
    {"GetResultCount", GetResultCount},
    {"GetResultName", GetResultName},
};

}  // namespace

TAZRE_HLL_LIBRARY(AFAFactory, kRows)


}  // namespace afafactory
