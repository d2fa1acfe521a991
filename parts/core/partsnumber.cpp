#include "parts/core/partsnumber.h"

#include <algorithm>

#include "base/sjis.h"

namespace partsengine {

namespace {

const std::vector<std::string>& TypeNames() {
  static const std::vector<std::string> names = {
      common::SJISFromUTF8Literal("ボタン"),
      common::SJISFromUTF8Literal("チェックボックス"),
      common::SJISFromUTF8Literal("縦スクロールバー"),
      common::SJISFromUTF8Literal("横スクロールバー"),
      common::SJISFromUTF8Literal("テキストボックス"),
      common::SJISFromUTF8Literal("リストボックス"),
      common::SJISFromUTF8Literal("コンボボックス"),
      common::SJISFromUTF8Literal("マルチラインテキストボックス"),
      common::SJISFromUTF8Literal("レイアウトボックス"),
      common::SJISFromUTF8Literal("ラジオボタンボックス"),
      common::SJISFromUTF8Literal("メッセージウィンドウ"),
      common::SJISFromUTF8Literal("スピンボックス"),
      common::SJISFromUTF8Literal("パネル"),
      common::SJISFromUTF8Literal("フォーム"),
      common::SJISFromUTF8Literal("フォームグループ"),
      common::SJISFromUTF8Literal("ユーザコンポーネント"),
      common::SJISFromUTF8Literal("低レベルパーツ"),
      common::SJISFromUTF8Literal("ＣＧパーツ"),
      common::SJISFromUTF8Literal("ループＣＧパーツ"),
      common::SJISFromUTF8Literal("テキストパーツ"),
      common::SJISFromUTF8Literal("横ゲージパーツ"),
      common::SJISFromUTF8Literal("縦ゲージパーツ"),
      common::SJISFromUTF8Literal("数字パーツ"),
      common::SJISFromUTF8Literal("矩形パーツ"),
      common::SJISFromUTF8Literal("構築パーツ"),
      common::SJISFromUTF8Literal("ＣＧ判定パーツ"),
      common::SJISFromUTF8Literal("フラットパーツ"),
      common::SJISFromUTF8Literal("３Ｄレイヤパーツ"),
      common::SJISFromUTF8Literal("ムービーパーツ"),
  };
  return names;
}

}  // namespace

std::vector<std::string> MakePartsTypeNameList() { return TypeNames(); }

std::string GetPartsTypeName(int32_t code) {
  if (code < 0 || code >= kPartsTypeCount)
    return {};
  return TypeNames()[static_cast<size_t>(code)];
}

int32_t FindPartsTypeCode(const std::string& name) {
  const std::vector<std::string>& names = TypeNames();
  return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace partsengine
