#pragma once
// Views of lists.
//
// TListBoxView ("Платформа.Представления.ОкноСписка", over a TListBox): "Элементы" = "Items"
// (the items' handle), "ТекстВыбранногоЭлемента" = "SelectedString" (the selected texts in item
// order, joined by ","), "ВыбранныйЭлемент" = "ItemIndex". Events: the first nine of the edit's
// (no "Изменение").
// TComboBoxView ("Платформа.Представления.ОкноВводаСВыбором", over a TComboBox): "Элементы" =
// "Items" (read: the items' handle; set: the texts of the TStrings a handle names),
// "ИндексВыбранногоЭлемента" = "ItemIndex". Events: "Клик" (an item picked),
// "ОтпусканиеКнопки", "НажатиеКнопки", "ПечатьСимвола", "ДвойнойКлик", "ВызовМеню", "Изменение".
// TCheckBoxListView ("Платформа.Представления.ОкноСпискаЧек", over a TCheckListBox): the list
// box's names, and "ItemIndexChecked" (the current item's check mark, 0 without a current item)
// and "ItemIndexState" (0 unchecked, 1 checked, 2 grayed; 0 without a current item). Events:
// the list box's and "КликЧек" (the user changed a check mark).

#include "platform/controls/uListControls.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

class TListBoxView : public ComImplements<TStdEventsView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 protected:
  std::span<const TViewEvent> Events() const override;
  TListBox& Box() const { return ControlAs<TListBox>("TListBox"); }
};

class TCheckBoxListView : public ComImplements<TListBoxView> {
 public:
  using ComImplements::ComImplements;
  Variant Get_PropValue(const std::string& name) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TCheckListBox& Checks() const { return ControlAs<TCheckListBox>("TCheckListBox"); }
  int32_t CurrentState() const;
};

class TComboBoxView : public ComImplements<TStdEventsView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 protected:
  std::span<const TViewEvent> Events() const override;
  std::function<void(TControl&)>* NotifyHandler(std::string_view name) override;

 private:
  TComboBox& Combo() const { return ControlAs<TComboBox>("TComboBox"); }
};

// The selected texts of a list box, in item order, joined by ",".
std::string SelectedTexts(const TListBox& box);

}  // namespace mv
