// Seeds for fuzz_format: the kinds of format the engine formats with, plus
// the conversions a format must never get through.
#include <string>

#include "base/sjis.h"
#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes ToBytes(const std::string& text) { return fuzzseeds::Bytes(text.begin(), text.end()); }

}  // namespace

TAZRE_FUZZ_SEEDS(format) {
  const char* const plain[] = {
      "%d",
      "[%d]",
      "<%7d>",
      "%s\r\n",
      "%.5f",
      "%d.%02d",
      " %s(%d)",
      "%*u,%03u,%03u",
      "%.*f",
      "%*d|",
      "100%% of %d",
      "%d%%",
      "%5%x",
      "ab%5",
      "%n%n%n",
      "%s%s%s%s%s%s%s",
      "%*.*f",
      "%ls %lc %lld %hhd %I64d %zu",
      "%99999999999d",
      "%.2147483647f",
      "%%%*d",
      "%p",
  };
  for (const char* format : plain) {
    Add("plain", ToBytes(format));
  }
  Add("sjis_error", ToBytes(SJIS("AFAファイルのオープンに失敗しました。【%s】")));
  Add("sjis_args", ToBytes(SJIS("関数【 %s 】の第%d引数の型が一致しません\n要求型 = %d, 実装型 = %d")));
  Add("sjis_snapshot", ToBytes(SJIS("Snapshot_%04d年%02d月%02d日%02d時%02d分.asd")));
}
