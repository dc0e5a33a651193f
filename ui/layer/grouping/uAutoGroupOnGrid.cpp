/*
 * Controllers that bring grouping to a grid through named parameters. One switches the grid's
 * grouping option on and hands a new manager back in the parameters; the caller keeps it there for
 * sorting and finally for release. The drop-down list controller works without the manager and
 * takes the grid, field and list as object handles. Each checks its required parameters first, and
 * a wrong object raises a cast error instead of being skipped. At the end all four are registered
 * under the names by which they are looked up.
 */
#include "ui/layer/grouping/uAutoGroupOnGrid.h"

#include <map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

// Goes from the view to the control behind it. The error carries the class name of the control
// found, or an empty name if the view has none.
TCoolGrid& GridOfView(IParamValues* params) {
  auto view = params->Get_Value("Грид").AsInterface<IViewControl>();
  if (!view) RaiseInvalidCast("", "IViewControl");
  auto* grid = dynamic_cast<TCoolGrid*>(view->GetControl());
  if (!grid) RaiseInvalidCast(view->GetControl() ? view->GetControl()->ClassName() : "", "TCoolGrid");
  return *grid;
}

ComPtr<IGroupingManager> ManagerParam(IParamValues* params) {
  auto manager = params->Get_Value("МенеджерГруппировки").AsInterface<IGroupingManager>();
  if (!manager) RaiseInvalidCast("", "IGroupingManager");
  return manager;
}

// Takes the number of the bit, not a mask, and leaves the other options as they are.
void SetGridOption(TCoolGrid& grid, int bit, bool on) {
  const uint32_t mask = 1u << bit;
  grid.SetOptions(on ? grid.GetOptions() | mask : grid.GetOptions() & ~mask);
}

// The other columns' filters, joined: what the list's values must also pass.
std::string OtherColumnsFilter(TCoolGrid& grid, const TField& field) {
  std::string filter;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TCoolGridColumn& column = columns.Column(i);
    // The field's own filter is left out, otherwise its list would shrink to the value already
    // chosen and the user could not switch to another.
    if (column.filterText.empty() || SameText(column.FieldName(), field.FieldName())) continue;
    filter += (filter.empty() ? "" : " and ") + column.FieldName() + " = " + QuotedFilterText(column.filterText);
  }
  return filter;
}

// Orders the list by value and not by text, so 5 comes before 10.
struct VariantLess {
  bool operator()(const Variant& a, const Variant& b) const { return a.Compare(b) < 0; }
};

}  // namespace

void TCreateGroupHelper::Execute(IParamValues* params) {
  CheckRequiredParams("TCreateGroupHelper", params, {"Грид"});
  TCoolGrid& grid = GridOfView(params);
  SetGridOption(grid, GridOption::Grouping, true);
  // Fields are added to the open set, so nothing is reloaded: every pending change stays as it was.
  params->Set_Value("МенеджерГруппировки", Variant(ComPtr<IGroupingManager>(MakeCom<TGroupHelperEx>(grid))));
}

// Needs the manager that TCreateGroupHelper stored in the same parameters; Finalize ends its work
// on the grid.
void TFreeGroupHelper::Execute(IParamValues* params) {
  CheckRequiredParams("TFreeGroupHelper", params, {"Грид", "МенеджерГруппировки"});
  SetGridOption(GridOfView(params), GridOption::Grouping, false);
  ManagerParam(params)->Finalize();
}

void TSortByColumnsWithGroup::Execute(IParamValues* params) {
  CheckRequiredParams("TSortByColumnsWithGroup", params, {"Грид", "МенеджерГруппировки", "Индекс"});
  TCoolGrid& grid = GridOfView(params);
  std::string index = params->Get_AsString("Индекс");
  // Field lists may arrive with commas, but the set's index separates fields with semicolons:
  // "Год,Сумма" becomes "Год;Сумма".
  std::replace(index.begin(), index.end(), ',', ';');
  ManagerParam(params)->GetGroupHelper().SortByColumns(grid, index);
  // Hands back the index now in force, which may differ from the one asked for once grouping has
  // had its say.
  if (TStaticSet* set = grid.GetActiveDataSet()) params->Set_AsString("Индекс", set->IndexFieldNames());
}

void TDropDownFilterOnGridWithGrouping::Execute(IParamValues* params) {
  CheckRequiredParams("TDropDownFilterOnGridWithGrouping", params, {"Объект", "Поле", "Список"});
  // A missing handle reads as 0, and any of the three objects that cannot be resolved raises an
  // error below.
  auto* grid = ObjectOfHandle<TCoolGrid>(params->Get_Value("Объект").AsInt64Or(0), "TCoolGrid");
  auto* field = ObjectOfHandle<TField>(params->Get_Value("Поле").AsInt64Or(0), "TField");
  auto* list = ObjectOfHandle<TTextList>(params->Get_Value("Список").AsInt64Or(0), "TTextList");
  if (!grid || !field || !list) RaiseInvalidCast("", "TCoolGrid");
  list->items.clear();
  TStaticSet* set = field->DataSet();
  // With no open set the list stays empty and the result parameter is not set, unlike an open set
  // without records, which still gets the cancel entry.
  if (!set || !set->Active()) return;
  const TCoolGridColumn* column = grid->ColumnByFieldName(field->FieldName());
  const std::string selected = column ? column->filterText : std::string();
  std::map<Variant, std::string, VariantLess> values;
  if (!set->IsEmpty()) {
    // Guards are undone in reverse order: the view comes back first, then the position, which
    // could not be restored while the temporary filter might hide its record.
    TPositionGuard position(*set, true);
    TViewGuard view(*set);
    // Keeps group rows out of the walk; otherwise a group's total of 60 would be offered next to
    // the records' 10, 20 and 30.
    HookGroupDataFilter(*set);
    set->SetFilter(OtherColumnsFilter(*grid, *field));
    set->SetFiltered(true);
    for (RecBuf record : set->VisibleRecords()) {
      // Points the fields at this record without moving the cursor. Each call is paired with
      // DoneTempBuffer, also for skipped records.
      set->InitTempBuffer(record);
      const bool skip = field->IsNull() || field->Text().empty();
      // Equal values are kept once, with the display text of the first record that has them.
      if (!skip) values.emplace(field->Value(), field->DisplayText());
      set->DoneTempBuffer();
    }
  }
  list->items.emplace_back(kCancelColumnFilterText, 0);
  // The mark is set by comparing display texts, as the column stores its filter as text.
  for (const auto& [value, text] : values) list->items.emplace_back(text, text == selected ? 1 : 0);
  params->Set_AsBoolean("результат", true);
}

void RegisterAutoGroupOnGrid() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Представления.Грид.Группировка.СоздатьМенеджерГруппировок",
                                MakeCom<TCreateGroupHelper>());
  registrator->RegisterInstance("Платформа.Представления.Грид.Группировка.УдалитьМенеджерГруппировок",
                                MakeCom<TFreeGroupHelper>());
  registrator->RegisterInstance("Платформа.Представления.Грид.Группировка.СортировкаПоКолонкам",
                                MakeCom<TSortByColumnsWithGroup>());
  registrator->RegisterInstance("Платформа.Представления.Грид.Группировка.ПостроитьСписокЗначенийДляАвтоФильтра",
                                MakeCom<TDropDownFilterOnGridWithGrouping>());
}

}  // namespace mv
