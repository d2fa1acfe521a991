// The user component (parts type 15): a name and a map of named string
// values that scripts read and write; it draws nothing, makes no sub-parts
// and takes its size from its first child parts (the inner component),
// which also takes the user component's origin mode at every update.
//
// Save block: the name (zero-ended), the pair count (int32), then each key
// and value (zero-ended).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

template <class Model>
struct SWidgetKey;

class CGUIUserComponentModel {
public:
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  // Adds the key when absent; its value becomes the given one.
  void SetData(const std::string& key, const std::string& value) { m_data[key] = value; }
  // Empty for an absent key (which is not added).
  std::string GetData(const std::string& key) const;
  const std::map<std::string, std::string>& GetAllData() const { return m_data; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // A count of 0 reads no data; a negative one or a short record fails,
  // keeping the name and the pairs read so far.  A repeated key keeps its
  // first value.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Fails, leaving no data, for an odd element count of "データ".
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  std::string m_name;
  std::map<std::string, std::string> m_data;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIUserComponentModel>>& Keys();
};

class CGUIUserComponentView final : public CGUIWidgetView {
public:
  CGUIUserComponentView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }

  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // 200 by 200, or the inner component's size when it has a view.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool IsFocused() const override { return false; }
  void SetFocus(bool) override {}
  void CollectControllers(PartsControllerList&, PartsControllerList&, bool) override {}
  void CollectDrawParts(LLPartsList&, bool) override {}
  bool HitTest(int32_t, int32_t, int32_t) override { return false; }
  bool IsMouseOver() const override { return false; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }

  // The first child parts (number not 0, existing); null otherwise.
  CGUIComponent* GetInnerComponent() const;
  CGUIUserComponentModel& Model() { return m_model; }
  const CGUIUserComponentModel& Model() const { return m_model; }

private:
  ~CGUIUserComponentView() override = default;

  CGUIUserComponentModel m_model;
};

// A new user component view; the pointer holds its one reference.
CGUIView* CreateUserComponentView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
