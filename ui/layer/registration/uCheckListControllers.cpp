/*
 * Fills a check list window with items, and toggles or tests one item in a button editor whose
 * text is a comma list. The creator stands alone; the other two share their helpers: ListItem
 * turns an index into an item's text and EditOf finds the editor. The controllers keep nothing
 * between calls, so the editor's text itself is the record of what is checked.
 */
#include "ui/layer/registration/uCheckListControllers.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/controls/uColorNames.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uListControls.h"

namespace mv {

namespace {

// The item texts the event passes under "Список" and the text at "Индекс".
std::string ListItem(IParamValues* params, const char* className) {
  TStrings* list = ObjectOfHandle<TStrings>(LiveHandleOfValue(params->Get_Value("Список")), "TStrings");
  const int32_t index = params->Get_AsInteger("Индекс");
  // Both ends are checked before Get, because the index comes straight from the event's
  // parameters. For a list of 3 items, 0 to 2 pass, while -1 and 3 raise.
  if (index < 0 || index >= list->Count())
    throw EIndexOutOfBoundsException(className, "Индекс вне списка: " + std::to_string(index), "Execute");
  return list->Get(index).toStdString();
}

TButtonEdit& EditOf(IParamValues* params) {
  return *ObjectOfHandle<TButtonEdit>(LiveHandleOfValue(params->Get_Value("Объект")), "TButtonEdit");
}

}  // namespace

void TCreateCheckListController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCreateCheckListController";
  CheckRequiredParams(kClassName, params, {"Строки", "ОкноСпискаЧек"});
  auto view = params->Get_Value("ОкноСпискаЧек").AsInterface<IObjectPropsAccessor>();
  if (!view) throw EBaseException(kClassName, "Параметр \"ОкноСпискаЧек\" не является представлением", "Execute");
  // Blanks would split items: they travel as "$" through the comma list.
  std::string lines = params->Get_AsString("Строки");
  ReplaceTextAll(lines, " ", "$");
  QStringList items;
  for (std::string item : ReadCommaList(lines)) {
    ReplaceTextAll(item, "$", " ");
    items.append(QString::fromStdString(item));
  }
  ObjectOfHandle<TStrings>(LiveHandleOfValue(view->GetPropValue("Элементы")), "TStrings")->Assign(items);
  // Size and colour are set just when given; otherwise the view keeps its own. Width and height
  // pass through unchanged, while the colour is first turned into a Windows colour value.
  if (params->HasValue("Ширина")) view->SetPropValue("Width", params->Get_Value("Ширина"));
  if (params->HasValue("Высота")) view->SetPropValue("Height", params->Get_Value("Высота"));
  if (params->HasValue("Цвет")) view->SetPropValue("Color", Variant(WindowsValueOfColorName(params->Get_AsString("Цвет"))));
}

void TBtnEditSetCheckStateListController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TBtnEditSetCheckStateListController";
  CheckRequiredParams(kClassName, params, {"Объект", "Список", "Индекс", "Состояние"});
  TButtonEdit& edit = EditOf(params);
  const std::string item = ListItem(params, kClassName);
  std::vector<std::string> checked = ReadCommaList(edit.Text().toStdString());
  // Toggles by presence: with "Red,Blue" in the editor and the item "blue", the text becomes
  // "Red"; the next call finds nothing and makes it "Red,blue", in the list's spelling. At most
  // one entry is erased per call.
  const auto found = std::ranges::find_if(checked, [&](const std::string& each) { return SameText(each, item); });
  if (found != checked.end()) checked.erase(found);
  else checked.push_back(item);
  edit.SetText(QString::fromStdString(CommaText(checked)));
}

void TBtnEditGetCheckStateListController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TBtnEditGetCheckStateListController";
  CheckRequiredParams(kClassName, params, {"Объект", "Список", "Индекс"});
  const std::string item = ListItem(params, kClassName);
  if (EditOf(params).Text().toStdString().find(item) != std::string::npos) params->Set_AsInteger("Состояние", 1);
}

}  // namespace mv
