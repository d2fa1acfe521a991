// Seeds for fuzz_extextwriter: texts the writer itself wrote, from sets
// built by path, so that mutations start from its own forms.
#include <string>

#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/text/textwriter.h"
#include "fuzz/seeds/registry.h"

namespace {

// Every seed is the writer's own output for a set, turned into bytes.
fuzzseeds::Bytes Written(const exfile::CDefineDataFactory& set) {
  const std::string text = exfile::WriteEXText(set);
  return fuzzseeds::Bytes(text.begin(), text.end());
}

}  // namespace

TAZRE_FUZZ_SEEDS(extextwriter) {
  // The setters' results are discarded with (void); only the set they build matters here.
  exfile::CDefineDataFactory values;
  (void)values.SetIntValue("Count", -7);
  (void)values.SetFloatValue("Rate", 0.1f);
  (void)values.SetFloatValue("Tiny", 1e-30f);
  (void)values.SetStringValue("\"a b\"", "say \"hi\"\n\\" + SJIS("表"));
  (void)values.AppendArrayInt("db", 1);
  (void)values.AppendArrayString("List", "x");
  (void)values.AppendArrayFloat("List", 2.5f);
  Add("values", Written(values));

  // The second column is named "int", a type word used as a name. Each row is filled cell by cell
  // in column order: id, int, then w.
  exfile::CDefineDataFactory tables;
  (void)tables.AddIntColumn("T", "id", true);
  (void)tables.AddStringColumn("T", "int", false);
  (void)tables.AddFloatColumn("T", "w");
  for (int row = 0; row < 3; ++row) {
    (void)tables.AppendTableInt("T", row);
    (void)tables.AppendTableString("T", "r" + std::to_string(row));
    (void)tables.AppendTableFloat("T", row * 0.5f);
  }
  (void)tables.AddIntColumn("Empty", "a", false);
  // T is marked partial only after its three rows are in. "Empty" keeps a column but gets no rows.
  tables.Find("T")->SetPartial(true);
  Add("tables", Written(tables));

  // Dotted paths build the tree. The quoted segment "x.y" holds a dot that is part of the name,
  // not a split.
  exfile::CDefineDataFactory trees;
  (void)trees.SetIntValue("R.a", 1);
  (void)trees.SetStringValue("R.g.\"x.y\"", SJIS("名前"));
  (void)trees.AppendArrayInt("R.g.list", 3);
  (void)trees.AddIntColumn("R.t", "v", false);
  (void)trees.AppendTableInt("R.t", 5);
  (void)trees.SetIntValue("M.x", 2);
  trees.Find("M")->SetPartial(true);
  Add("trees", Written(trees));
}
