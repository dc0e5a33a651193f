#pragma once
// Views of text controls and of the office-document frame.
//
// TEditView ("Платформа.Представления.ОкноВвода", over a TEdit): no names of its own ("Text" is
// the edit's). Events: kEditEvents.
// TMemoView ("Платформа.Представления.РедакторТекста", over a TMemo): "ПанелиПрокрутки" =
// "ScrollBars" (set from "Вертикальная", "Горизонтальная", "Обе", "Нет", or a number),
// "РазрешитьПереносСтроки" = "WantReturns", "РазрешитьТабуляцию" = "WantTabs",
// "ПереноситьДлинныеСтроки" = "WordWrap", "Текст" = "Text" (the lines joined by line breaks;
// setting replaces them), "PopupMenu" (a handle). Events: those of the edit.
// TFramerView ("Платформа.Представления.ОффисныйБраузер", over a TFramerControl):
// "ПоказыватьЗаголовок" = "Titlebar", "ПоказыватьМеню" = "Menubar",
// "ПоказыватьПанельИнструментов" = "Toolbars". No events of its own.

#include "platform/controls/uEditControls.h"
#include "platform/controls/uFramerControl.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

// "Клик", "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши", "ПеремещениеМыши", "ОтпусканиеКнопки",
// "НажатиеКнопки", "ПечатьСимвола", "ДвойнойКлик", "ВызовМеню", "Изменение" (the text changed).
extern const std::span<const TViewEvent> kEditEvents;

class TEditView : public ComImplements<TStdEventsView> {
 public:
  using ComImplements::ComImplements;

 protected:
  std::span<const TViewEvent> Events() const override { return kEditEvents; }
  std::function<void(TControl&)>* NotifyHandler(std::string_view) override;
};

class TMemoView : public ComImplements<TStdEventsView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 protected:
  std::span<const TViewEvent> Events() const override { return kEditEvents; }
  std::function<void(TControl&)>* NotifyHandler(std::string_view) override;

 private:
  TMemo& Memo() const { return ControlAs<TMemo>("TMemo"); }
};

class TFramerView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
};

}  // namespace mv
