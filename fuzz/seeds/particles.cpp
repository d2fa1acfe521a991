// Seeds for fuzz_particles: EX texts of effects with emitters of every
// kind, key tables, loops, folders and goals.
#include <string>

#include "base/sjis.h"
#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes Text(const std::string& utf8) {
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8);
  return fuzzseeds::Bytes(sjis.begin(), sjis.end());
}

}  // namespace

TAZRE_FUZZ_SEEDS(particles) {
  Add("empty", Text("ループ開始フレーム = 0\nループ終了フレーム = 60\n"));
  Add("emitters", Text(
      "ループ開始フレーム = 0\nループ終了フレーム = 60\n"
      "エミッタリスト * \"0\"\n"
      "** エミッタ名 = \"a\"\n** 個数 = 20\n** 寿命 = [30, 10]\n** 生成位置タイプ = 1\n** 生成範囲 = [2, 1, 1]\n"
      "** 生成乱数タイプ = 2\n** 方向タイプ = 1\n** 方向 = [0, 1, 0]\n** 方向角度 = 30\n** 速度 = [5, 1]\n"
      "** 加速度 = [-2, 0]\n** 移動距離 = [3, 0]\n** 移動カーブ = [2]\n** 自由落下 = 1\n** 質量 = 1\n"
      "** 空気抵抗係数 = 0.5\n** ゴールタイプ = 1\n** ゴールエミッタ名 = \"b\"\n** 生成後インスタンス独立 = 1\n"
      "** ループコピー数 = 2\n** アルファフェードインフレーム = [5, 2]\n** エミッタ連動タイプ = 3\n"
      "** 移動タイプ = 1\n"
      "** 位置リスト(int f, int m, float x, float y, float z, float r, float a)\n{\n"
      "  0, 1, 0, 0, 0, 1, 0\n  10, 1, 5, 0, 0, 0, 90\n  20, 1, 5, 5, 0, 0, 0\n  30, 0, 0, 5, 0, 0, 0\n}\n"
      "** 回転リスト(int f, int m, float x, float y, float z)\n{\n  0, 2, 0, 0, 0\n  30, 0, 0, 180, 0\n}\n"
      "** パーティクル乗算カラーリスト(int f, int m, float r, float g, float b)\n{\n  0, 1, 1, 1, 1\n  20, 0, 0, 0, 0\n}\n"
      "* \"1\"\n** エミッタ名 = \"b\"\n** 種類 = 6\n** 表示フラグ = 0\n"
      "* \"2\"\n** 種類 = 3\n** 参照ボーン = \"hand\"\n** ParentFolderUID = 1\n** 方向タイプ = 5\n"
      "** 生成位置タイプ = 4\n** 個数 = 4\n"
      "* \"3\"\n** 姿勢タイプ = 4\n** ターゲット名 = \"a\"\n** 種類 = 4\n** 生成位置タイプ = 3\n** 方向タイプ = 6\n"));
  // A reload half way through with more entries than the playing effect
  // holds, then one whose name holds no number: it must change nothing.
  fuzzseeds::Bytes reload = Text(
      "エミッタリスト * \"1\"\n** 個数 = 3\n** 寿命 = [20, 0]\n** 速度 = [1, 0]\n"
      "* \"2\"\n** 種類 = 2\n** 個数 = 1\n");
  reload.push_back(0);
  const fuzzseeds::Bytes failing = Text(
      "エミッタリスト * \"4\"\n** 個数 = 1\n* \"5\"\n** 個数 = 2\n* \"6\"\n** 個数 = 1\n"
      "* \"7\"\n** 個数 = 1\n* \"ab\"\n** 個数 = 1\n");
  reload.insert(reload.end(), failing.begin(), failing.end());
  Add("failed_reload", reload);
}
