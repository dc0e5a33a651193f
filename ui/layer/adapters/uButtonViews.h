#pragma once
// Views of buttons, tool buttons, tool bars and the status bar.
//
// TButtonView ("Платформа.Представления.Кнопка"): "МодальныйРезультат" = "ModalResult" is set
// from the texts "ОК" (Cyrillic), "Отмена", "Прервать", "Повторить", "Игнорировать", "Да",
// "Нет" (1 to 7; another text raises) or a number; it reads as the number and is listed as text
// ("OK" in Latin letters for 1).
// TToolButtonView ("…ПанельИнструментов.Кнопка"): "СтильКнопки" = "Style", "Нажата" = "Down",
// "ИндексКартинки" = "ImageIndex". A click fires "Клик"; on a check button it is wrapped in
// "ДоПереключенияСостояния" and "ПослеПереключенияСостояния" with "Состояние.Нажата" and
// "Состояние.НеНажата".
// TToolBarView ("…ПанельИнструментов"): "ВнутренниеБордюры" = "EdgeBorders" (comma text of
// "Вверху", "Внизу", "Слева", "Справа"), "СтильВнутреннихБордюров" = "EdgeStyle", "ПлоскиеКнопки"
// = "Flat", "ШиринаКнопок" = "ButtonWidth", "КартинкиДляКнопок" = "Images", "ВЛинию" = "List",
// "ПоказыватьПодписиКнопок" = "ShowCaptions", "ПоказыватьПодсказки" = "ShowHint", "АвтоРазмер" =
// "AutoSize" (an integer text: 0 false).
// TStatusBarView ("…ПанельСтатуса"): "ЧислоПанелей" = "PanelsCount", "ТекстПанелей" =
// "PanelsText", "РазмерыПанелей" = "PanelsSize": name=value lists by panel number, merged into
// what was set before; texts of items are quoted in the lists' comma text, so a text with blanks
// or commas reads back whole.
//
// Events of buttons, tool bars and status bars: "Клик", "ВызовМеню", "НажатиеКнопкиМыши",
// "ОтпусканиеКнопкиМыши", "ПеремещениеМыши" (and the tool button's two toggle events).

#include <map>
#include <optional>

#include "platform/controls/uControlView.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"

namespace mv {

// The common events of button-like views, bound to the control's handlers.
class TButtonLikeView : public ComImplements<TControlCompositeView> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 protected:
  virtual std::span<const std::string_view> EventNames() const;
  // Binds "Клик" to the control's click; false when the control has none.
  virtual bool BindClick(TDelegateStdEventWrapper& wrapper);
};

class TButtonView : public ComImplements<TButtonLikeView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 protected:
  bool BindClick(TDelegateStdEventWrapper& wrapper) override;
};

class TToolButtonView : public ComImplements<TButtonLikeView> {
 public:
  TToolButtonView(TControl* control, bool owns);
  ~TToolButtonView() override;
  std::string MapPropName(const std::string& name) override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;

 protected:
  std::span<const std::string_view> EventNames() const override;

 private:
  void ButtonClick(TToolBarButton& button);
};

class TToolBarView : public ComImplements<TButtonLikeView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
};

class TStatusBarView : public ComImplements<TButtonLikeView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  using TNamedValues = std::vector<std::pair<std::string, std::string>>;
  TStatusBar& Bar() const { return ControlAs<TStatusBar>("TStatusBar"); }
  void ApplyTexts();
  void ApplySizes();
  std::optional<TNamedValues> texts_, sizes_;
};

// The items of comma text: separated by commas or blanks; an item in double quotes may hold
// blanks and commas, a quote inside doubled.
std::vector<std::string> ParseCommaText(const std::string& text);
// name=value items of comma text (an item in double quotes may hold blanks and commas, a quote
// inside doubled), and back.
std::vector<std::pair<std::string, std::string>> ParseNamedCommaText(const std::string& text);
std::string NamedCommaText(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace mv
