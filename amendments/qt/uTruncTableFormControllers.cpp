/*
 * Connects the amendments table's form to its layers: column titles and hints, button states,
 * moving between detail levels, and the choice of sum fields. Each controller checks its required
 * parameters, resolves controls and layers from them, and writes its results back to the same set.
 * The two detail controllers work as a pair over a layer cache, where "Модель" is the layer in use
 * and "Уровень0", "Уровень1" and so on keep the layers to return to. The two year controllers
 * share the selector's text and the list in "ПоляСумм". State lives in the parameters, the cache
 * and the controls, not in the controllers' code here.
 */
#include "amendments/qt/uTruncTableFormControllers.h"

#include <string>
#include <vector>

#include "amendments/uTruncTableButtons.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

// Title option bits: 2, 3 and 4 (28), 2 and 3 (12), 4 alone (16); column option 2 (4).
constexpr uint32_t kOperationTitle = 28;
constexpr uint32_t kChangeTitle = 12;
constexpr uint32_t kRequestTitle = 16;
constexpr uint32_t kColumnOption2 = 4;

// A column the grid lacks gives nullptr instead of an error, and SetTitleHint accepts that, so the
// calls can be nested. The title options are replaced as a whole, while in the column options only
// one bit is cleared: 7 would become 3.
TCoolGridColumn* SetTitle(TCoolGrid& grid, const std::string& field, uint32_t titleOptions) {
  TCoolGridColumn* column = grid.ColumnByFieldName(field);
  if (!column) return nullptr;
  column->description.titleOptions = titleOptions;
  column->description.options &= ~kColumnOption2;
  return column;
}

void SetTitleHint(TCoolGridColumn* column, const ComPtr<ILayer>& row) {
  // The hint describes the row that is current in the layer at this moment and is stored as text,
  // so later edits of the row don't reach the title until the columns are prepared again.
  if (column) column->description.titleHint = RecordHintText(*row->GetData());
}

bool HasText(const TField* field) { return field && !field->IsNull() && !field->AsString().empty(); }

// The tool button of a view parameter; nil when the parameter is absent or Null.
TControl* FindToolButton(IParamValues* params, const std::string& name) {
  if (!params->HasValue(name) || params->Get_Value(name).IsNull()) return nullptr;
  return ControlOfView<TToolBarButton>(params, name.c_str(), "TToolButton");
}

ComPtr<IObjectPropsAccessor> LayersCache(IParamValues* params) {
  auto cache = QueryAs<IObjectPropsAccessor>(params->Get_AsItf("КэшСлоев"));
  if (!cache) throw EIllegalArgumentException("TDetailDownTruncTable", "TDetailDownTruncTable.Perform: в КэшСлоев требуется кэш слоёв");
  return cache;
}

ComPtr<ILayer> CachedLayer(IObjectPropsAccessor& cache, const std::string& name) {
  ComPtr<ILayer> layer = cache.GetPropValue(name).AsInterface<ILayer>();
  if (!layer) throw EBaseException("TDetailDownTruncTable", "В кэше слоёв нет слоя " + name);
  return layer;
}

std::string CommaText(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

// Each part adds its own "\r\n", and the final pair is cut off at the end, so a row with nothing
// to tell gives an empty string. Fields are looked up with FindField, so data without some of them
// is accepted.
std::string RecordHintText(TStaticSet& data) {
  std::string text;
  const auto add = [&](const char* label, const char* field) {
    const TField* value = data.FindField(field);
    text += std::string(label) + (value ? value->Text() : std::string()) + "\r\n";
  };
  // The user decides for the date as well: without a creator no creation date is shown, even if
  // one is stored. The user is tested for Null only, while the notes below must also be non-empty.
  const TField* creator = data.FindField("CreaterUser");
  if (creator && !creator->IsNull()) {
    add("Автор: ", "CreaterUser");
    add("Дата создания: ", "CreateDate");
  }
  const TField* updater = data.FindField("UpdaterUser");
  if (updater && !updater->IsNull()) {
    add("Автор последних изменений: ", "UpdaterUser");
    add("Дата последнего изменения: ", "UpdateDate");
  }
  if (HasText(data.FindField("Примечание"))) add("Примечание: ", "Примечание");
  if (HasText(data.FindField("Комментарий"))) add("Комментарий: ", "Комментарий");
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

void TPrepareColumnsInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TPrepareColumnsInTruncTable";
  CheckRequiredParams(self, params, {"Грид", "Таблица", "Поправки", "ОписанияОпераций", "ПолеСуммы"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(self, params, "ОписанияОпераций");
  const std::vector<std::string> sums = ReadSumFieldList(self, params->Get_AsString("ПолеСуммы"));
  // Holds the request of the operation before, with -1 standing for none yet. The request title is
  // therefore set once for each run of neighbouring operations with the same request, not once per
  // operation.
  int64_t previousRequest = -1;
  grid.BeginLayout();
  // The guard ends the layout on every way out, so an exception while the titles are being set
  // cannot leave the grid inside BeginLayout.
  struct EndLayout {
    TCoolGrid& grid;
    ~EndLayout() { grid.EndLayout(); }
  } end{grid};
  for (const auto& operation : TableOperations(table, bindings, requests)) {
    const int64_t requestID = operation->GetModifID();
    for (const std::string& sum : sums) {
      SetTitleHint(SetTitle(grid, OperationDataColumn(sum, operation->GetOperationID()), kOperationTitle),
                   operation->GetOperation());
      // With several operations in one request this sets the same options again on the same
      // column, which changes nothing.
      SetTitle(grid, RequestChangeColumn(sum, requestID), kChangeTitle);
    }
    if (requestID != previousRequest)
      SetTitleHint(SetTitle(grid, RequestTitleColumn(requestID), kRequestTitle), operation->GetModification());
    previousRequest = requestID;
  }
}

void TRefreshButtonsInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TRefreshButtonsInTruncTable";
  CheckRequiredParams(self, params, {"Таблица", "ИмяПоля"});
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  TTruncTableFocus focus;
  focus.field = params->Get_AsString("ИмяПоля");
  focus.level = OptionalIntParam(*params, "Уровень", 0);
  focus.hasDetail = OptionalBoolParam(*params, "ЕстьДетализация", false);
  ComPtr<ILayer> requests;
  // The document version is optional, so an absent or Null value leaves the requests pointer null.
  // The ComPtr declared above keeps the layer alive while the focus carries only a bare pointer to
  // it.
  if (params->HasValue("ВерсияДокумента") && !params->Get_Value("ВерсияДокумента").IsNull())
    requests = RequiredLayerParam(self, params, "ВерсияДокумента");
  focus.requests = requests.Get();
  // The names returned with the states are also the names of the button parameters, so a form
  // passes just the buttons it has and the others are skipped.
  for (const auto& [name, enabled] : TruncTableButtonStates(*table, focus))
    if (TControl* button = FindToolButton(params, name)) button->SetEnabled(enabled);
}

void TDetailDownTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams("TDetailDownTruncTable", params, {"КэшСлоев", "Уровень", "ИмяДетализации"});
  ComPtr<IObjectPropsAccessor> cache = LayersCache(params);
  const int32_t level = params->Get_AsInteger("Уровень");
  const std::string name = params->Get_AsString("ИмяДетализации");
  ComPtr<ILayer> model = CachedLayer(*cache, "Модель");
  ComPtr<ILayer> detail = model->GetDetail(name, true, false);
  const std::string ids = params->HasValue("СписокИДЗаголовков") ? params->Get_AsString("СписокИДЗаголовков") : "";
  // Only the step down from level 0 can gather several lines. The detail is emptied and refilled
  // with the rows of each listed ID, so "5,7" shows the details of both lines together; IDs not
  // found in the model are skipped. Deeper levels, or a blank list, use the detail as it was
  // fetched.
  if (level == 0 && !Trim(ids).empty()) {
    TStaticSet& rows = *detail->GetData();
    rows.Clear();
    TStaticSet& lines = *model->GetData();
    for (const std::string& id : SplitText(ids, ',')) {
      if (!lines.Locate("ID", Variant(Trim(id)))) continue;
      // The detail is fetched again after each Locate, because it has to be the one of the line
      // just found. The rows are added as Unmodified so that gathering them doesn't count as an
      // edit.
      rows.PumpData(*model->GetDetail(name, true, false)->GetData(), UpdateStatus::Unmodified);
    }
  }
  // The cache is changed only after the detail is ready, so an earlier exception leaves the level
  // as it was. Going down from level 0 stores the old model as "Уровень0", makes the detail
  // "Модель" and sets the level to 1.
  cache->SetPropValue("Уровень" + std::to_string(level), Variant(ComPtr<IUnknown>(model)));
  cache->SetPropValue("Модель", Variant(ComPtr<IUnknown>(detail)));
  params->Set_AsInteger("Уровень", level + 1);
}

void TDetailUpTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams("TDetailUpTruncTable", params, {"КэшСлоев", "Уровень"});
  ComPtr<IObjectPropsAccessor> cache = LayersCache(params);
  const int32_t level = params->Get_AsInteger("Уровень");
  // The slot is that of the level being returned to: from level 1 it is "Уровень0", the one filled
  // on the way down.
  const std::string key = "Уровень" + std::to_string(level - 1);
  ComPtr<ILayer> model = CachedLayer(*cache, key);
  // The slot is emptied once its layer is held by the local pointer, so the cache doesn't keep a
  // second reference to a level that is no longer below the current one.
  cache->SetPropValue(key, Variant::Null());
  cache->SetPropValue("Модель", Variant(ComPtr<IUnknown>(model)));
  params->Set_AsInteger("Уровень", level - 1);
}

void TGetIDListForSelectedRecords::Execute(IParamValues* params) {
  CheckRequiredParams("TGetIDListForSelectedRecords", params, {"Грид"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  std::vector<std::string> ids;
  // The IDs are taken in the order the grid visits the rows and joined with commas, the same form
  // TDetailDownTruncTable splits. If no row is visited the list is an empty string.
  grid.ForSelection(true, [&](TStaticSet& rows) { ids.push_back(rows.FieldByName("ID").AsString()); });
  params->Set_AsString("СписокИД", CommaText(ids));
}

void TSetUpYearSelector::Execute(IParamValues* params) {
  const std::string self = "TSetUpYearSelector";
  CheckRequiredParams(self, params,
                      {"БазовыйГод", "КоличествоЛетПланирования", "ГодПланирования", "ОбъектВыбора", "Слой", "ПоляСумм"});
  TButtonEdit& selector = *ControlOfView<TButtonEdit>(params, "ОбъектВыбора", "TButtonEdit");
  ComPtr<ILayerFieldsDescription> fields = RequiredLayerParam(self, params, "Слой")->GetDescription()->Fields();
  TStrings& items = selector.List().Items();
  std::vector<std::string> kept;
  const std::vector<std::string> sums = SplitText(params->Get_AsString("ПоляСумм"), ',');
  for (size_t n = 0; n < sums.size(); ++n) {
    const std::string name = Trim(sums[n]);
    if (!fields->Find(name)) continue;
    // The number is the field's place in the whole "ПоляСумм" list, not among the fields kept. If
    // the second of three is not in the layer, the items end in "=1" and "=3", and the numbering
    // still fits the full list that TSetYear uses.
    items.Add(QString::fromStdString(fields->Get_DisplayLabel() + "=" + std::to_string(n + 1)));
    kept.push_back(name);
  }
  QStringList all;
  for (int i = 0; i < items.Count(); ++i) all << items.Get(i);
  // The selector starts with its whole list as text, joined by commas, which is the form TSetYear
  // splits again.
  selector.SetText(all.join(','));
  params->Set_AsString("ПолеСуммы", CommaText(kept));
}

void TSetYear::Execute(IParamValues* params) {
  CheckRequiredParams("TSetYear", params, {"ОбъектВыбора", "Слой", "ПоляСумм"});
  TButtonEdit& selector = *ControlOfView<TButtonEdit>(params, "ОбъектВыбора", "TButtonEdit");
  std::vector<std::string> chosen;
  // Blank parts are dropped and the others trimmed, so a stray comma in the text adds no choice:
  // "a, ,b" gives a and b. The cleaned list goes back to the caller as "Текст".
  for (const std::string& item : SplitText(selector.Text().toStdString(), ','))
    if (!Trim(item).empty()) chosen.push_back(Trim(item));
  // The choices are resolved against the full field list, not the shortened "ПолеСуммы" written
  // earlier, so a field left out by one choice can be picked again in the next.
  params->Set_AsString("ПолеСуммы", ChosenSumFields(params->Get_AsString("ПоляСумм"), chosen));
  params->Set_AsString("Текст", CommaText(chosen));
  params->Set_AsBoolean("Обработано", true);
}

void RegisterTruncTableFormControllers() {
  auto registrator = ControllersFactory()->Registrator();
  const std::pair<const char*, ComPtr<IController>> controllers[] = {
      {"РеестрПоправок.ТаблицаПоправок.ПодготовитьГрид", MakeCom<TPrepareColumnsInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ОбновитьКнопки", MakeCom<TRefreshButtonsInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ДетализацияВниз", MakeCom<TDetailDownTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ДетализацияВверх", MakeCom<TDetailUpTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ПолучитьИДВыделенныхЗаписей", MakeCom<TGetIDListForSelectedRecords>()},
      {"РеестрПоправок.ТаблицаПоправок.УстановитьСелекторГода", MakeCom<TSetUpYearSelector>()},
      {"РеестрПоправок.ТаблицаПоправок.УстановитьГод", MakeCom<TSetYear>()},
  };
  // One object per name serves the calls. That works because the Execute methods above keep their
  // working data in locals and parameters, and a member added to one of them would carry over
  // between calls.
  for (const auto& [name, controller] : controllers) registrator->RegisterInstance(name, controller);
}

}  // namespace mv
