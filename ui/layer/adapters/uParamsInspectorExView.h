#pragma once
// The newer parameter panel's inspector as a view, and its rows as property accessors.
//
// TParamsObjectInspectorExView ("Платформа.Представления.ПанельПараметровНовая", over a
// TParamsObjectInspectorEx): "Параметры" = "Properties" reads the rows' accessor (made on first
// use, then kept); it writes no property and binds no event of its own. Focusing a row focuses
// the row's editor.
//
// TPropertiesAccessAdapter: the rows by name (Tab). Reading a name gives a new borrowing
// TPropertyAccessAdapter over that row, or Null when there is none; the listing has one entry per
// row (its name, the row's handle).
//
// TPropertyAccessAdapter: one row's properties and events (newer dialect, uParamsRowEvents.h).
//   "Заголовок"/"Caption", "Имя"/"Name", "Значение"/"Value", "Маска"/"EditMask" (texts),
//   "Уровень"/"Level", "Позиция"/"Position" (integers), "ВыпадающийСписок"/"PickList" (comma
//   text), "Разрешен"/"Enabled", "Установлен"/"Checked", "Свернутый"/"Collapsed" (Booleans) are
//   read and written; "СостояниеМетки"/"CheckState" reads the state's number and is written by
//   its name ("mcsUnchecked" … "mcsCancel", any case; another name gives 0);
//   "СтильРедактирования"/"EditStyle" and "Опции"/"Options" are written as flag lists
//   (",ebsCheck,ebsPickList," adds, "-,ebsEllipsis," removes; a name counts only between
//   commas); "Редактируемость"/"ReadOnly" and "ТипЗначения"/"ValueType" ("ptString" … "ptDate";
//   another name leaves it) are written; "Инспектор"/"Inspector" and "self" read handles;
//   "ХзЧтоЭто!!!"/"MultiCheckSet" and "Себя"/"Self" write nothing.
//   An owning adapter (borrowed false) frees its row when it goes, with the inspector's focus
//   hook held off meanwhile; a borrowing one never frees it. Neither touches a row that is gone.

#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

namespace mv {

class TPropertyAccessAdapter : public ComImplements<TEventedObject> {
 public:
  TPropertyAccessAdapter(TParamsProperty& row, bool borrowed);
  ~TPropertyAccessAdapter() override;

  // The row while it lives; nullptr once it was freed.
  TParamsProperty* Row() const;

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TParamsProperty& LiveRow() const;

  int64_t row_;
  bool borrowed_;
};

class TPropertiesAccessAdapter : public ComImplements<TBaseObject> {
 public:
  explicit TPropertiesAccessAdapter(TParamsObjectInspectorEx& inspector) : inspector_(inspector.ObjectHandle()) {}
  std::string MapPropName(const std::string& name) override { return name; }
  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;

 private:
  // nullptr once the inspector is gone.
  TParamsObjectInspectorEx* Inspector() const;
  int64_t inspector_;
};

class TParamsObjectInspectorExView : public ComImplements<TControlView> {
 public:
  TParamsObjectInspectorExView(TControl* control, bool owns);

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string&, const Variant&) override {}
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string&) override { return {}; }

 private:
  ComPtr<IObjectPropsAccessor> Accessor();
  TParamsObjectInspectorEx& Inspector() const { return ControlAs<TParamsObjectInspectorEx>("TParamsObjectInspectorEx"); }

  ComPtr<IObjectPropsAccessor> accessor_;
};

// The flag bits a flag-list text names (see above) applied to `flags`.
int ApplyFlagList(int flags, const std::string& text, std::span<const std::pair<std::string_view, int>> names);

}  // namespace mv
