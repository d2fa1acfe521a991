/*
 * Builds a page table over the fuzz fixture's host and saves it at three stages: empty, with a
 * bound global page, and with a struct holding a string, arrays and delegates plus pages given
 * PageDec. Each step uses pages made by earlier ones, so the order matters. The table is cleared
 * once the last seed is taken.
 */
#include "fuzz/pageheapfixture.h"
#include "fuzz/seeds/registry.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"
#include "vm/save/memorystream.h"

namespace {

fuzzseeds::Bytes Saved(qeb43vm::CPageTable& table) {
  memory::CMemoryStream stream;
  table.Save(stream);
  // Only the bytes up to the write position are kept, not the stream's whole buffer.
  return fuzzseeds::Bytes(stream.Data(), stream.Data() + stream.GetPosition());
}

}  // namespace

TAZRE_FUZZ_SEEDS(pageheap) {
  pageheapfixture::CHost host;
  qeb43vm::CPageTable table(&host);
  Add("empty", Saved(table));
  const int32_t g = table.CreateGlobalPage();
  qeb43vm::CGlobalPage* globals = table.GetGlobalPage(g);
  globals->BindVariables(host.GetGlobals());
  qeb43vm::InitLocals(host.globals, globals->Buffer(), table);
  Add("globals", Saved(table));
  const int32_t player = table.CreateStruct(host.item, false);
  globals->SetDataWord(0, player);
  globals->SetDataWord(1, table.CreateString("title"));
  qeb43vm::CStructPage* p = table.GetStructPage(player);
  p->SetString(0, "sword");
  p->GetArray(2)->Alloc(3);
  p->GetArray(2)->SetInt(1, -7);
  p->GetArray(5)->Alloc(2);  // "target" is a two-word reference
  table.GetDelegatePage(p->GetData()[1])->Add(player, host.method);
  const int32_t call = table.CreateFuncPage(host.main);
  host.currentLocalPage = call;
  table.GetDelegatePage(p->GetData()[1])->Add(-1, host.lambda);
  // The call page and the "freed" string get PageDec, so the last save covers pages lowered after
  // use.
  table.PageDec(call);
  table.PageDec(table.CreateString("freed"));
  Add("everything", Saved(table));
  table.Clear();
}
