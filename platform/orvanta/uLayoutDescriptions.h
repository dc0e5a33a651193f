#pragma once
// Layout descriptions built in code: the item list, the items (a plain item, a control item, a
// container item with its own description), the description and its named form. Metadata
// definitions answer the same interfaces (ui/framework); Clone and Assign turn either into these
// independent copies.
//
// Copies of nested descriptions are bounded: a container item whose description leads back to
// one being copied raises "Слишком глубокая вложенность описаний раскладки (более 64)" instead of
// recursing without end.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

// How deep containers may nest in one layout, in copies and in fills.
inline constexpr int kMaxLayoutNesting = 64;

class TLayoutDescriptionItemList : public ComImplements<TBaseObject, ILayoutDescriptionItemList> {
 public:
  int32_t Count() override { return static_cast<int32_t>(items_.size()); }
  ComPtr<ILayoutDescriptionItem> Item(int32_t index) override;
  void Add(ComPtr<ILayoutDescriptionItem> item) override { items_.push_back(std::move(item)); }

 private:
  std::vector<ComPtr<ILayoutDescriptionItem>> items_;
};

class TLayoutDescriptionItem : public ComImplements<TBaseObject, ILayoutDescriptionItem> {
 public:
  ComPtr<IObject> Clone() override;
  void Assign(ILayoutDescriptionItem* source, bool deep) override;
  std::string Get_LayoutProperties() override { return layoutProperties_; }
  int32_t Get_MaxHeight() override { return maxHeight_; }
  int32_t Get_MaxWidth() override { return maxWidth_; }
  int32_t Get_MinHeight() override { return minHeight_; }
  int32_t Get_MinWidth() override { return minWidth_; }
  std::string Get_Name() override { return name_; }
  int32_t Get_PreferredHeight() override { return preferredHeight_; }
  int32_t Get_PreferredWidth() override { return preferredWidth_; }
  double Get_AlignmentX() override { return alignmentX_; }
  double Get_AlignmentY() override { return alignmentY_; }
  void Set_LayoutProperties(const std::string& value) override { layoutProperties_ = value; }
  void Set_MaxHeight(int32_t value) override { maxHeight_ = value; }
  void Set_MaxWidth(int32_t value) override { maxWidth_ = value; }
  void Set_MinHeight(int32_t value) override { minHeight_ = value; }
  void Set_MinWidth(int32_t value) override { minWidth_ = value; }
  void Set_PreferredHeight(int32_t value) override { preferredHeight_ = value; }
  void Set_PreferredWidth(int32_t value) override { preferredWidth_ = value; }
  void Set_Name(const std::string& value) override { name_ = value; }
  void Set_AlignmentX(double value) override { alignmentX_ = value; }
  void Set_AlignmentY(double value) override { alignmentY_ = value; }

 private:
  std::string name_, layoutProperties_;
  int32_t minWidth_ = -1, minHeight_ = -1, maxWidth_ = -1, maxHeight_ = -1, preferredWidth_ = -1,
          preferredHeight_ = -1;
  double alignmentX_ = -1.0, alignmentY_ = -1.0;
};

class TLayoutDescriptionControl : public ComImplements<TLayoutDescriptionItem, ILayoutDescriptionControl> {
 public:
  ComPtr<IObject> Clone() override;
  // The base values, and class and source when the source is a control item.
  void Assign(ILayoutDescriptionItem* source, bool deep) override;
  std::string Get_ControlClass() override { return controlClass_; }
  std::string Get_Source() override { return source_; }
  void Set_ControlClass(const std::string& value) override { controlClass_ = value; }
  void Set_Source(const std::string& value) override { source_ = value; }

 private:
  std::string controlClass_, source_;
};

class TLayoutDescriptionContainer : public ComImplements<TLayoutDescriptionControl, ILayoutDescriptionContainer> {
 public:
  ComPtr<IObject> Clone() override;
  // The control values, and the nested description of a container source: a copy when `deep`,
  // else the same object.
  void Assign(ILayoutDescriptionItem* source, bool deep) override;
  // An empty description (kept) until one is set.
  ComPtr<ILayoutDescription> Get_LayoutDescription() override;
  void Set_LayoutDescription(ComPtr<ILayoutDescription> description) { description_ = std::move(description); }

 private:
  ComPtr<ILayoutDescription> description_;
};

class TLayoutDescription : public ComImplements<TBaseObject, ILayoutDescription> {
 public:
  TLayoutDescription();
  ComPtr<IObject> Clone() override;
  ComPtr<ILayoutDescriptionItemList> Get_Items() override { return items_; }
  std::string Get_LayoutManager() override { return manager_; }
  void Set_LayoutManager(const std::string& name) override { manager_ = name; }
  // Manager name, its parameters and the items: copies of them when `deep`, else the same items.
  void Assign(ILayoutDescription* source, bool deep) override;
  std::string Get_LayoutManagerParams() override { return managerParams_; }
  void Set_LayoutManagerParams(const std::string& text) { managerParams_ = text; }

 private:
  std::string manager_, managerParams_;
  ComPtr<ILayoutDescriptionItemList> items_;
};

class TLayoutStyle : public ComImplements<TLayoutDescription, ILayoutStyle> {
 public:
  ComPtr<IObject> Clone() override;
  // The description's values, and name and version when the source is a style.
  void Assign(ILayoutDescription* source, bool deep) override;
  std::string Get_Name() override { return name_; }
  int32_t Get_StyleVersion() override { return version_; }
  void Set_Name(const std::string& name) override { name_ = name; }
  void Set_StyleVersion(int32_t version) override { version_ = version; }

 private:
  std::string name_;
  int32_t version_ = 100;
};

}  // namespace mv
