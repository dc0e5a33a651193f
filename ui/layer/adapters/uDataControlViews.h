#pragma once
// Views of the controls that act on data: the grid tool button and the data navigator.
//
// TGridToolButtonView ("Платформа.Представления.Грид.КнопкаУправления"): "Грид" = "CoolGrid"
// (set from a grid view), "ФункцияКнопки" = "ToolKind", "Датасет" = "Dataset" (an object handle;
// it replaces the first linked set or is added), "ЕстьИзменения" = "UpdatesPending" (read back
// as it was set). Events: "Клик", "ДоСохраненияДанных", "ДоПринятияИзменений",
// "ДоОтменыИзменений", "ПослеОтменыИзменений", "АварийнаяЗагрузка", "АварийноеСохранение"
// ("Объект"), "ПослеСохраненияДанных" ("Объект", "ФлагСбоя").
// TDBNavigatorView ("Платформа.Представления.НавигаторДанных"): "ПлоскиеКнопки" = "Flat",
// "РазрешенПоУмолчанию" = "Enabled", "РазрешенныеКнопки" = "EnabledButtons",
// "ЗапрещенныеКнопки" = "DisabledButtons", "Кнопки" = "VisibleButtons" (comma text of
// "ВНачало", "Предыдущая", "Следующая", "ВКонец", "Вставка", "Удаление", "Редактирование",
// "Сохранение", "Отмена", "Обновление"), and "Dataset" (an object handle; 0 detaches).
//
// Handles that name no live object of the right class raise.

#include <memory>

#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uControlView.h"

namespace mv {

class TGridToolButtonView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TGridToolButton& Button() const { return ControlAs<TGridToolButton>("TGridToolButton"); }
  bool pending_ = false;
};

class TDBNavigatorView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  ~TDBNavigatorView() override;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  TDBNavigatorEx& Navigator() const { return ControlAs<TDBNavigatorEx>("TDBNavigatorEx"); }
  TDataSource& Source();
  std::unique_ptr<TDataSource> source_;
};

// The navigator buttons of a comma text ("вначало,вконец"), as bits 0 to 9.
uint32_t NavigatorButtonsOfText(const std::string& text);

}  // namespace mv
