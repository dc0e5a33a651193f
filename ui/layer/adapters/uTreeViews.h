#pragma once
// Views of trees.
//
// TBlockTreeView ("Платформа.Представления.ДеревоБлоков", over a TBlockTree): "ВысотаБлоков" =
// "BlockHeight", "ТекущийБлок" = "Selected" (the selected block's handle; set from a handle of a
// block of this tree, 0 selects none). Events: "Клик" ("Объект", "Блок", "ИмяБлока"),
// "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши", "ПеремещениеМыши".
//
// TStdTreeView ("Платформа.Представления.Дерево", over a TTreeView): "РаскрытьВсеУзлы" =
// "AutoExpand", "ЗадержкаПереключения" = "ChangeDelay", "КартинкиДляУзлов" = "Images" and
// "КартинкиСостояний" = "StateImages" (image lists' handles), "Данные" = "Data" (the selected
// node's integer, 0 without one), "РежимБуксировки" = "DragMode" (0 manual, 1 automatic),
// "PopupMenu" (a handle). Events: kStdTreeViewEvents. Node events give "Объект" and "Узел" (the
// node's handle); the asking ones read "РазрешитьДействие" back (one refusing listener refuses),
// "ИменениеТекстаУзла" also gives and reads back "Текст" (the last listener that sets it
// decides), the drawing ones read "РазрешитьДействие" into default drawing.

#include <array>
#include <string_view>

#include "platform/zelmar5/qt/uBlockTree.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uTreeView.h"
#include "ui/layer/adapters/uCopyingDelegate.h"

namespace mv {

inline constexpr std::array<std::string_view, 24> kStdTreeViewEvents = {
    "Клик",           "НажатиеКнопкиМыши",    "ОтпусканиеКнопкиМыши",    "ПеремещениеМыши",
    "ОтпусканиеКнопки", "НажатиеКнопки",       "ПечатьСимвола",           "СменаУзла",
    "ЗапросНаСменуУзла", "ЗакрытиеУзла",        "ЗапросНаЗакрытиеУзла",    "УдалениеУзла",
    "ИменениеТекстаУзла", "ЗапросНаРедактирование", "РаскрытиеУзла",       "ЗапросНаРаскрытиеУзла",
    "ИндексКартинки", "ИндексКартинкиВыделенного", "ДвойнойКлик",          "ВызовМеню",
    "ПрорисовкаДерева", "ПрорисовкаУзлаДерева", "БуксировкаУзла",          "ПарковкаУзла"};

// The block tree's block click: "Объект", "Блок", "ИмяБлока".
class TBlockClickEventWrapper : public ComImplements<TControllerDelegate> {
 public:
  explicit TBlockClickEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Connector(TBlockTree& tree, TBlock& block);
};

// The node events of the tree view.
class TStdTreeViewEventWrapper : public ComImplements<TCopyingDelegate> {
 public:
  explicit TStdTreeViewEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Perform(IParamValues* params) override;
  void NodeConnector(TTreeView& tree, TTreeNode* node);
  void AllowConnector(TTreeView& tree, TTreeNode* node, bool& allow);
  void EditedConnector(TTreeView& tree, TTreeNode& node, QString& text);
  void DrawConnector(TTreeView& tree, const QRect& area, bool& defaultDraw);
};

class TBlockTreeView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TBlockTree& Tree() const { return ControlAs<TBlockTree>("TBlockTree"); }
};

class TStdTreeView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TTreeView& Tree() const { return ControlAs<TTreeView>("TTreeView"); }
  ComPtr<IControllerDelegate> BindNodeEvent(int event, const std::string& name);
};

}  // namespace mv
