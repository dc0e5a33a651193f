#pragma once
// The newer parameter panel's inspector control (TParamsObjectInspectorEx, the control of
// "Платформа.Представления.ПанельПараметровНовая"): the parameter inspector whose rows are
// TParamsPropertyEx, 18 pixels high unless the inspector was given a height. A TParamsPropertyEx
// also counts as having children when its panel says so (HasChildParams), before any row is
// nested under it.

#include "platform/zelmar5/qt/uParamsObjectInspector.h"

namespace mv {

class TParamsPropertyEx : public TParamsProperty {
 public:
  using TParamsProperty::TParamsProperty;
  bool HasChildParams() const { return hasChildParams_; }
  void SetHasChildParams(bool has) { hasChildParams_ = has; }
  bool HasChildren() const override { return TParamsProperty::HasChildren() || hasChildParams_; }

 private:
  bool hasChildParams_ = false;
};

class TParamsObjectInspectorEx : public TParamsObjectInspector {
 public:
  explicit TParamsObjectInspectorEx(TWinControl* parent = nullptr);
  // Rebuilds the in-place editor of the current row.
  void RefreshEditor() { UpdateEditor(0); }

 protected:
  std::unique_ptr<TParamsProperty> NewRow() override;
};

}  // namespace mv
