/*
 * Turns the grid's callbacks into calls of connected listeners. A connector packs the callback's
 * arguments into a parameter set, Perform runs the listeners on it, and the connector reads the
 * answers back for the grid. Lists travel as handles of local TTextList objects, so such a handle
 * is good only until the connector returns.
 */
#include "ui/layer/adapters/uGridEventWrappers.h"

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "ui/layer/adapters/uCoolGridView.h"

namespace mv {

namespace {

ComPtr<TParamValues> GridParams(TCoolGrid& grid) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(grid.ObjectHandle()));
  return params;
}

}  // namespace

// --- image indexes ---

void TGetImageIndexEventWrapper::Perform(IParamValues* params) {
  // A disabled delegate adds nothing to the list, so Connector then passes the setter no indexes
  // and an empty hint.
  if (Get_Disabled()) return;
  // If the handle gives no list, the listeners still run and their answers are dropped.
  auto* list = ResolveHandleAs<TTextList>(params->Get_Value("СписокИндексов").AsInt64());
  for (const DelegateListener& listener : *Snapshot()) {
    // A set of its own keeps one listener's answer from showing up in the next one's parameters. A
    // listener that sets nothing counts as index -1 with an empty hint.
    auto own = MakeCom<TParamValues>();
    own->Set_Value(ViewParam::Object, params->Get_Value(ViewParam::Object));
    own->Set_AsInteger("Индекс", -1);
    own->Set_AsString("Хинт", "");
    // Below debug level the listeners' calls are not logged either.
    if (static_cast<int>(Log::Level()) < static_cast<int>(LogLevel::Debug)) own->Set_Value("$Платформа.DisableLog", true);
    listener.controller->Execute(own.Get());
    if (list) list->items.emplace_back(own->Get_AsString("Хинт"), own->Get_Value("Индекс").AsInt64());
  }
}

void TGetImageIndexEventWrapper::Connector(TCoolGrid& grid, const TCoolGrid::ImageSetter& setter) {
  // Without listeners the setter is not called at all, which differs from calling it with an empty
  // result.
  if (ListenerCount() == 0) return;
  TTextList list;
  auto params = GridParams(grid);
  params->Set_Value("СписокИндексов", Variant(list.ObjectHandle()));
  Perform(params.Get());
  std::vector<int> indexes;
  std::string hint;
  for (const auto& [text, index] : list.items) {
    indexes.push_back(static_cast<int>(index));
    hint += text + ";";
  }
  // Drops the last separator. Answers (3, "a") and (-1, "") give the indexes 3, -1 and the text
  // "a;;", cut to "a;", so there is still one hint place per index.
  if (!hint.empty()) hint.pop_back();
  setter(indexes, hint);
}

// --- sorting and filters ---

void TStdGridEventWrapper::SortConnector(TCoolGrid& grid, const std::string& indexFieldNames) {
  auto params = GridParams(grid);
  params->Set_AsString("Индекс", indexFieldNames);
  // A refining controller may change "Индекс" before the sorting controllers read it.
  view_->FireEvent("УточнитьИндексДляСортировки", params.Get());
  // Must run on the same set as the event above, or a changed "Индекс" would be lost.
  Perform(params.Get());
}

bool TStdGridEventWrapper::FilterListConnector(TCoolGrid& grid, TCoolGridColumn& column, TField* field,
                                               QStringList& items, const int* index) {
  // Listeners edit this copy through its handle; the grid's items are rebuilt from it afterwards,
  // even when the answer is false. The numbers paired with the texts are not used.
  TTextList list;
  for (const QString& item : items) list.items.emplace_back(item.toStdString(), 0);
  auto params = GridParams(grid);
  params->Set_Value("Колонка", Variant(column.ObjectHandle()));
  params->Set_Value("Поле", Variant(field ? field->ObjectHandle() : 0));
  params->Set_Value("Список", Variant(list.ObjectHandle()));
  // Left out when the grid passes no index, so a listener has to test for the value before reading
  // it.
  if (index) params->Set_AsInteger("Индекс", *index);
  Perform(params.Get());
  items.clear();
  for (const auto& [text, value] : list.items) items << QString::fromStdString(text);
  return params->HasValue("результат") && params->Get_Value("результат").AsBool();
}

void TStdGridEventWrapper::ColumnsFilterConnector(TCoolGrid& grid, const std::string& filter) {
  auto params = GridParams(grid);
  params->Set_AsString("Фильтр", filter);
  Perform(params.Get());
}

// --- row drawing ---

void TGridEventWrapper::DrawRowConnector(TCoolGrid& grid, TRowDrawInfo& info) {
  auto params = GridParams(grid);
  params->Set_AsInteger("Состояние", info.state);
  params->Set_Value("Шрифт", Variant(info.font));
  params->Set_AsInteger("Цвет", info.color);
  params->Set_AsInteger("ЦветПанели", info.panelColor);
  Perform(params.Get());
  // Values no listener touched come back as they were set above. The font is not read back.
  info.state = params->Get_AsInteger("Состояние");
  info.color = params->Get_AsInteger("Цвет");
  info.panelColor = params->Get_AsInteger("ЦветПанели");
}

// --- grid actions ---

void TGridKeyMissionEventWrapper::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  // Cleared first so that a value already in the set cannot pass for a listener's answer.
  params->Set_AsBoolean("Обработано", false);
  RunOnCopies(params, [params](IParamValues& copy) { MergeFlag(*params, copy, "Обработано", true); });
}

bool TGridKeyMissionEventWrapper::Connector(TCoolGrid& grid, int action) {
  auto params = GridParams(grid);
  params->Set_AsInteger("Действие", action);
  Perform(params.Get());
  // The presence test matters when the delegate is disabled: Perform then returns before it sets
  // the flag, and the action counts as not handled.
  return params->HasValue("Обработано") && params->Get_AsBoolean("Обработано");
}

}  // namespace mv
