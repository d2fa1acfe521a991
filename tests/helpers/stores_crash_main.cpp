// Child process for the interrupted-store test: writes the CommonSystemData
// store, a pass register, the message-skip store and a value file, one
// generation after another, until it is killed.
//
//   tazre_helper_stores_crash <save folder (host path)>
//
// "saved N" goes to standard output once all four files of generation N are
// written.
#include <cstdio>
#include <string>

#include "base/file.h"
#include "base/globals/globals.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/stores/passregister.h"
#include "tests/support/storecrash.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  std::string folder;
  if (!filesystem::FromNativePath(argv[1], folder))
    return 3;
  globals::SaveFolder() = folder + "\\";
  using namespace storecrash;
  for (int32_t generation = 1;; ++generation) {
    commonsystemdata::CStore store;
    commonsystemdata::SProperty property;
    for (int32_t i = 0; i < kProperties; ++i) {
      property.intValue = Value(generation, i);
      store.Set(PropertyKey(i), property);
    }
    if (!store.SaveToFile())
      return 4;

    {
      passregister::CRegister entry;
      entry.SetFileName(kRegisterFile);
      if (!entry.EnsureLoaded() || !entry.Clear())
        return 5;
      for (int32_t i = 0; i < kNumbers; ++i)
        entry.Add(Value(generation, i));
    }  // written as the register goes

    msgskip::CMsgSkip skip;
    skip.Init(kMessages, "");
    skip.MarkRead(MarkedMessage(generation));
    skip.SetReadPosition("generation", generation, generation);
    if (!skip.Save())
      return 6;

    vsfile::CVSFile values;
    values.OpenWrite(kValueFile);
    for (int32_t i = 0; i < kValues; ++i)
      values.WriteInt(Value(generation, i));
    if (!values.Close())
      return 7;

    std::printf("saved %d\n", generation);
    std::fflush(stdout);
  }
}
