#pragma once
// The host's in-memory parameter collection (IParamsCollection): what a panel of the host holds
// before it is shown. The host publishes it through its project (IHostItemInterfaces), so the
// objects bound to the project find it there. Besides the collection's contract it offers what the panel's screen does
// for the user: typing a value, pressing a parameter's edit button, ticking its check box; each
// fires the parameter's events to its connected sinks by dispatch ID, in the order they were
// connected. A sink's failure reaches the caller as EComError with the sink's message.
//
// Scripts reach both by name (IDispatch, names without regard to case): a parameter's members are
// the contract's operations under their names here (Caption, Value, Tag, Property(Name), …; Index,
// Keep, ResultText, Owner and the pick list's PickListCount and PickListItem(I) read-only), the
// collection's likewise (Insert(I), Delete(Name), BeginUpdate, EndUpdate, Exists(Name),
// ParamByName(Name), ParamValue(Name)); a parameter or collection comes back as an object.
//
// The host may give a parameter a number of its own (SetNumber); forms that know the panel's
// parameters by number reach them through ISharedParamsPanel: the value and check mark, the
// highlight that marks a parameter a list used, and whether the user may change it.
//
// The collection holds its parameters, a parameter holds its sinks; a deleted parameter forgets
// its collection. Host thread.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uDispatchTable.h"
#include "platform/com/uComObject.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/host/uSharedParamsPanelItf.h"

namespace mv {

class THostParamsCollection;

class THostParam : public ComImplements<TDispatchable<THostParam, ComObjectRoot>, IParam> {
 public:
  explicit THostParam(THostParamsCollection* owner) : owner_(owner) {}

  static const TDispatchTable<THostParam>& DispatchMembers();

  // IParam
  int32_t Index() override;
  std::string Caption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Value() override { return value_; }
  void SetValue(const std::string& value) override { value_ = value; }
  bool Marked() override { return marked_; }
  void SetMarked(bool marked) override { marked_ = marked; }
  int32_t Tag() override { return tag_; }
  void SetTag(int32_t tag) override { tag_ = tag; }
  std::string Name() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  void SetListOnly(bool listOnly) override { listOnly_ = listOnly; }
  bool Visible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void SetLevel(int32_t level) override { level_ = level; }
  int32_t EditorKind() override { return editorKind_; }
  void SetEditorKind(int32_t kind) override { editorKind_ = kind; }
  int32_t PickListCount() override { return static_cast<int32_t>(pickList_.size()); }
  std::string PickListItem(int32_t index) override;
  void ClearPickList() override { pickList_.clear(); }
  void AddPickListItem(const std::string& item) override { pickList_.push_back(item); }
  int32_t ValueMode() override { return valueMode_; }
  void SetValueMode(int32_t mode) override { valueMode_ = mode; }
  std::string Mask() override { return mask_; }
  void SetMask(const std::string& mask) override { mask_ = mask; }
  ComPtr<IParamsCollection> Owner() override;
  bool Keep() override { return keep_; }
  // The value text, as the sinks answer event 4 (in connection order).
  std::string ResultText() override;
  Variant Property(const std::string& name) override;
  void SetProperty(const std::string& name, const Variant& value) override { properties_[name] = value; }
  void ConnectEvents(IUnknown* sink) override;

  // What the screen does for the user.
  // Types `text`: event 1 lets the sinks change it, then it becomes the value.
  void Enter(const std::string& text);
  void PressEditButton();
  // Ticks (or clears) the check box: event 6 with the state, and the mark follows it.
  void Check(bool checked);
  // The check state the sinks report (event 7, starting from 0).
  int32_t CheckState();

  // What the screen reads besides the contract.
  int32_t Level() const { return level_; }
  bool ListOnly() const { return listOnly_; }
  std::vector<std::string> PickList() const { return pickList_; }
  void SetKeep(bool keep) { keep_ = keep; }
  // The host's number of the parameter; 0 for one it gave none.
  int32_t Number() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // Whether the user may change the parameter (a new parameter may).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  const std::vector<ComPtr<IDispatchParams>>& Sinks() const { return sinks_; }

  void Detach() { owner_ = nullptr; }

 private:
  // Fires `dispid` with the arguments in declaration order (sent last first).
  void Fire(int32_t dispid, std::vector<TDispArg>& args);

  THostParamsCollection* owner_;
  std::string caption_, value_, name_, mask_;
  bool marked_ = false, listOnly_ = false, visible_ = true, keep_ = false, highlighted_ = false, enabled_ = true;
  int32_t number_ = 0, tag_ = 0, level_ = 0, editorKind_ = 0, valueMode_ = 0;
  std::vector<std::string> pickList_;
  std::unordered_map<std::string, Variant> properties_;
  std::vector<ComPtr<IDispatchParams>> sinks_;
};

class THostParamsCollection
    : public ComImplements<TDispatchable<THostParamsCollection, ComObjectRoot>, IParamsCollection, ISharedParamsPanel> {
 public:
  ~THostParamsCollection() override;

  static const TDispatchTable<THostParamsCollection>& DispatchMembers();

  // IParamsCollection
  ComPtr<IParam> Insert(int32_t index) override;
  void Delete(const std::string& name) override;
  void BeginUpdate() override { ++updates_; }
  void EndUpdate() override;
  bool Exists(const std::string& name) override { return Find(name) != nullptr; }
  ComPtr<IParam> ParamByName(const std::string& name) override;
  Variant ParamValue(const std::string& name) override;

  // ISharedParamsPanel: the parameters by the host's number (the first of that number).
  std::string ParamValue(int32_t number) override;
  bool ParamCheck(int32_t number) override;
  void HighlightParam(int32_t number) override;
  void ResetColors() override;
  void SetEnabledParams(const std::vector<int32_t>& numbers, bool enabled) override;

  int32_t Count() const { return static_cast<int32_t>(params_.size()); }
  THostParam& At(int32_t index) const;
  // The parameter of `name`, or null.
  THostParam* Find(const std::string& name) const;
  // The parameter of the host's number `number`, or null (0 is no number).
  THostParam* FindNumber(int32_t number) const;
  int32_t IndexOf(const THostParam* param) const;
  // Deletes every parameter (the screen closing the panel).
  void Clear();
  // Nesting depth of BeginUpdate; 0 outside bulk changes.
  int32_t UpdateDepth() const { return updates_; }

 private:
  std::vector<ComPtr<THostParam>> params_;
  int32_t updates_ = 0;
};

}  // namespace mv
