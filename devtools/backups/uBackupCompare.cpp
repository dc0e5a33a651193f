/*
 * Builds the list that compares one backup copy with the current data and, on request, shows it in
 * a modal window. The controller copies the rows of the copy's layers into a new list layer, drops
 * those the caller did not ask for and opens the data details of the rest, counting their marks
 * into the list rows. The opened details stay in the list's context under their aliases, where the
 * later pass over changed details finds them. The settings must be in that context before a detail
 * opens, since the merge reads them from it.
 */
#include "devtools/backups/uBackupCompare.h"

#include <algorithm>

#include "controllers/uControllerParams.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupStorage.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kComparisonView = "Платформа.РезервноеКопирование.Интерфейсы.ИнтерфейсСопоставления";
constexpr const char* kShowModalView = "Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление";
constexpr const char* kSortName = "Платформа.Слои.СортировкаСлоевПоЗависимостям";
constexpr int32_t kDetailFieldType = 14;
constexpr int32_t kDetailByValueFieldType = 19;
constexpr const char* kSender = "TBackupCompareController";
constexpr const char* kConfigureDataDetails = "Платформа.РезервноеКопирование.Интерфейсы.НастроитьДетализацииДанных";
constexpr const char* kDataDetail = "Данные";

// The header row of the copy and its detail "Слои": one row per layer of the copy.
ComPtr<ILayer> LayersOfCopy(ILayersManager& manager, int32_t copyID) {
  ComPtr<ILayer> header = manager.CreateLayerEx(Variant(std::string(kBackupHeaderLayer)), 0);
  if (!header) throw EBaseException(kSender, std::string("Не найдено описание слоя ") + kBackupHeaderLayer, "Execute");
  auto context = MakeCom<TVariables>();
  context->Set("$Layer.ИД", Variant(copyID));
  header->Open(context.Get(), true);
  // Besides proving that the copy exists, Locate makes its header the current row, and the detail
  // taken below belongs to that row.
  if (!header->GetData()->Locate("ID", Variant(copyID)))
    throw EBaseException(kSender, "Не найдена резервная копия с ИД " + std::to_string(copyID), "Execute");
  return header->GetDetail("Слои", false, false);
}

bool IsListed(const std::vector<std::string>& listed, const std::string& alias) {
  return listed.empty() ||
         std::any_of(listed.begin(), listed.end(), [&](const std::string& item) { return SameText(item, alias); });
}

void HideField(ILayer& layer, const char* name) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  // Find also moves the description to the field, so the edit below touches that field; a name the
  // layer lacks is passed over.
  if (!fields->Find(name)) return;
  fields->Edit();
  fields->SetHidden(true);
  fields->Post();
}

void SetIfPresent(TStaticSet& rows, const char* name, const Variant& value) {
  if (TField* field = rows.FindField(name)) field->SetValue(value);
}

// Counts the data layer's marks into the comparison row (in edit).
void CountMarks(ILayer& data, TStaticSet& row, bool caption) {
  // The mark itself is the index, so slot 0 stays unused and 16 is not counted. Marks 1, 1, 3 and
  // 16 give 2 changed, 0 added and 1 deleted.
  int32_t counts[4] = {0, 0, 0, 0};
  TStaticSet& rows = *data.GetData();
  TField& mark = rows.FieldByName(kBackupStatusField);
  for (rows.First(); !rows.Eof(); rows.Next())
    if (const int64_t m = mark.AsInteger(); m >= 1 && m <= 3) ++counts[m];
  rows.First();
  row.FieldByName("Изменено").SetAsInteger(counts[bmChanged]);
  row.FieldByName("Добавлено").SetAsInteger(counts[bmOnlyNow]);
  row.FieldByName("Удалено").SetAsInteger(counts[bmOnlyInCopy]);
  if (counts[1] + counts[2] + counts[3] > 0)
    row.FieldByName(kBackupStatusField).SetAsInteger(caption ? bmChanged : bmDetailsChanged);
}

// The merged data layer the comparison keeps under `alias`, if any.
ComPtr<ILayer> MergedLayer(ILayer& comparison, const std::string& alias) {
  ComPtr<IVariables> merged = comparison.GetContextParams();
  if (alias.empty() || !merged->Has(alias)) return {};
  ComPtr<ILayer> layer = QueryAs<ILayer>(merged->Get(alias).AsUnknown());
  // A layer without the status field was not merged with the copy, for instance because the copy
  // does not hold it, so it counts as absent.
  return layer && layer->GetData()->FindField(kBackupStatusField) ? layer : ComPtr<ILayer>();
}

// The layer the detail `name` of the data layer's current row shows: a fixed alias for a detail
// field, the text of the named field of the row for a detail by value; empty for other fields.
std::string DetailSourceAlias(ILayer& data, ILayerFieldsDescription& fields, const std::string& name) {
  // Find positions the description on the field that the calls below read. A detail by value
  // depends on the data row, so the alias has to be asked for again on each row.
  if (!fields.Find(name)) return {};
  if (fields.Get_FieldType() == kDetailFieldType) return fields.Get_ClsName();
  if (fields.Get_FieldType() == kDetailByValueFieldType)
    if (TField* source = data.GetData()->FindField(fields.Get_ClsName())) return source->AsString();
  return {};
}

// Puts a layer's filter and context back as they were, whatever happens in between.
class TKeptView {
 public:
  // The context is copied because GetContextParams hands out the object the layer goes on using.
  // The layer is held by reference and must outlive the guard.
  explicit TKeptView(ILayer& layer)
      : layer_(layer), filter_(layer.GetInnerFilter()), context_(MakeCom<TVariables>()) {
    context_->Assign(layer.GetContextParams().Get());
  }
  ~TKeptView() {
    layer_.SetInnerFilter(filter_);
    ComPtr<IVariables> context = layer_.GetContextParams();
    // The layer keeps its own context object and only the contents are put back; Clear first
    // removes names added since the copy was taken.
    context->Clear();
    context->Assign(context_.Get());
  }
  TKeptView(const TKeptView&) = delete;
  TKeptView& operator=(const TKeptView&) = delete;

 private:
  ILayer& layer_;
  std::string filter_;
  ComPtr<TVariables> context_;
};

// Whether the merged detail layer holds a marked row under the data layer's current row.
bool HasMarkedDetailRows(ILayer& data, ILayer& detail, const std::string& name) {
  const TKeptView kept(detail);
  // The detail is first narrowed to the rows under the current owner row; the mark condition is
  // then joined to the inner filter in force after that call.
  data.FilterDetailForCaption(&detail, name);
  detail.SetInnerFilter(AddFilterCondition(std::string(kBackupStatusField) + ">0", detail.GetInnerFilter(), "AND"));
  detail.GetData()->First();
  // The answer is worked out while the filter still applies; the guard restores the view only
  // after that.
  return !detail.GetData()->Eof();
}

void ShowComparison(ILayer& comparison, IParamValues& caller) {
  auto viewParams = MakeCom<TParamValues>();
  viewParams->Set_AsItf("Модель", ComPtr<IUnknown>(&comparison));
  ComPtr<IObject> view = CreateObjectAs<IObject>(kComparisonView, viewParams.Get());
  if (!view) throw EBaseException("TBackupCompareController", std::string("Не найден интерфейс ") + kComparisonView, "Execute");
  auto show = MakeCom<TParamValues>();
  show->Set_AsString("ЗаголовокФормы", "Данные резервной копии");
  show->Set_AsString("ИмяФормы", "Платформа.Интерфейсы.ИнтерфейсМодальногоОкна");
  show->Set_AsItf("ОбъектПредставления", ComPtr<IUnknown>(view));
  try {
    CreateController(kShowModalView)->Execute(show.Get());
  } catch (...) {
    view->Finalize();
    throw;
  }
  if (show->HasValue("МодальныйРезультат"))
    caller.Set_AsInteger("МодальныйРезультат", show->Get_AsInteger("МодальныйРезультат"));
  view->Finalize();
}

}  // namespace

// Raises detail changes by one level: from the merged detail layers to the rows of `data`, then to
// that layer's list row. With one row marked 1, one unchanged row over a marked detail row and one
// row without any difference, the count is 2. Deeper levels rely on the caller having processed
// the details first.
void MarkChangedDetails(ILayer& data, ILayer& comparison) {
  std::vector<std::string> names = ReadCommaList(data.GetDetailsNames(0));
  TStaticSet& rows = *data.GetData();
  if (names.empty() || !rows.FindField(kBackupStatusField)) return;
  ComPtr<ILayerFieldsDescription> fields = data.GetDescription()->Fields();
  TField& mark = rows.FieldByName(kBackupStatusField);
  int32_t count = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (mark.AsInteger() != bmSame) {
      ++count;
      continue;
    }
    for (const std::string& name : names) {
      ComPtr<ILayer> detail = MergedLayer(comparison, DetailSourceAlias(data, *fields, name));
      if (!detail || !HasMarkedDetailRows(data, *detail, name)) continue;
      rows.Edit();
      mark.SetAsInteger(bmDetailsChanged);
      rows.Post();
      ++count;
      // One changed detail is enough; going on could count the row again.
      break;
    }
  }
  // The marks are for looking at: the merged layer still has nothing to save.
  rows.CommitUpdates();
  rows.First();
  TStaticSet& list = *comparison.GetData();
  const Variant alias(data.GetDescription()->Get_Alias());
  // A zero count leaves the list row as CountMarks filled it. Locate moves the list's cursor, so a
  // caller must not be looping over its rows.
  if (count == 0 || !list.Locate("LayerAlias", alias, LocateOptions{.caseInsensitive = true})) return;
  list.Edit();
  list.FieldByName("ИзмененоДеталей").SetAsInteger(count);
  // Applies the rule of CountMarks again, because a layer whose own rows were all unchanged got no
  // mark there.
  list.FieldByName(kBackupStatusField)
      .SetAsInteger(list.FieldByName("ЗаголовокВКопии").AsInteger() > 0 ? bmChanged : bmDetailsChanged);
  list.Post();
}

std::vector<std::string> AliasesInDependencyOrder(ILayersManager& manager, ILayer& comparison) {
  std::vector<std::string> aliases;
  TStaticSet& rows = *comparison.GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    if (const std::string alias = rows.FieldByName("LayerAlias").AsString(); manager.HasLayer(alias))
      aliases.push_back(alias);
  // Without the sorting controller the aliases come back in the list's row order, with no promise
  // about dependencies.
  ComPtr<IController> sort = FindController(kSortName);
  if (!sort || aliases.empty()) return aliases;
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Слои", CommaText(aliases));
  sort->Execute(params.Get());
  std::vector<std::string> ordered;
  // The sorter's answer is checked against the aliases passed in, so a name it adds does not get
  // through.
  for (const std::string& alias : ReadCommaList(params->Get_AsString("Слои")))
    if (std::any_of(aliases.begin(), aliases.end(), [&](const std::string& a) { return SameText(a, alias); }))
      ordered.push_back(alias);
  return ordered;
}

void TBackupCompareController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии"});
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  const int32_t copyID = params->Get_AsInteger("ИДКопии");
  const int32_t compareType = OptionalIntParam(*params, "ТипСопоставления", 0);
  const int32_t assembly = OptionalIntParam(*params, "Сборка", 0);
  const bool byNaturalKey = OptionalBoolParam(*params, "ИспользоватьНК", false);
  const bool detailChanges = OptionalBoolParam(*params, "ПросматриватьИзменения", false);
  const bool extensions = OptionalBoolParam(*params, "ПрименитьРасширения", false);
  // An absent parameter becomes an empty vector, which IsListed takes as all layers.
  const std::vector<std::string> listed =
      params->HasValue("АлиасыСлоев") ? ReadCommaList(params->Get_AsString("АлиасыСлоев")) : std::vector<std::string>{};
  if (extensions) RefreshSystemDataExtensions();
  ComPtr<ILayer> layersOfCopy = LayersOfCopy(*manager, copyID);

  ComPtr<ILayer> comparison = manager->CreateLayerEx(Variant(std::string(kBackupComparisonLayer)), 0);
  if (!comparison) throw EBaseException(ClassName(), std::string("Не найдено описание слоя ") + kBackupComparisonLayer, "Execute");
  HideField(*comparison, "ИДКопии");
  if (!detailChanges) HideField(*comparison, "ИзмененоДеталей");
  comparison->OpenEmpty();
  TStaticSet& rows = *comparison->GetData();
  // The pairs after the keys name a list field and the source field or constant that fills it:
  // copy 7 gives ИДКопии=7 in every row. The counts start at 0 and stay so for a layer that is not
  // merged.
  rows.GroupData(layersOfCopy->GetData(), "keys=*;ИДВКопии=ID;LayerAlias=LayerAlias;ИДКопии=" + std::to_string(copyID) +
                                              ";Сборка_Код=" + std::to_string(assembly) +
                                              ";Изменено=0;Добавлено=0;Удалено=0;ИзмененоДеталей=0;Backup_СтатусИД=0;");
  // The loop header has no step: Delete brings the next row under the cursor, so calling Next
  // after it would skip a row.
  for (rows.First(); !rows.Eof();) {
    if (IsListed(listed, rows.FieldByName("LayerAlias").AsString())) rows.Next();
    else rows.Delete();
  }
  // The list is for looking at and saves nothing; its rows count as stored ones, so their data
  // details open with the rows of their layers.
  rows.CommitUpdates();
  ComPtr<IVariables> context = comparison->GetContextParams();
  // These must be set before the loop below opens the details: the merge takes compare type,
  // natural key and extensions from the context of the list it is filling.
  context->Set("Backups_CompareType", Variant(compareType));
  context->Set("Backups_CompareByNK", Variant(byNaturalKey));
  context->Set("Backups_UseExtensions", Variant(extensions));
  context->Set("Backups_Select", Variant(OptionalBoolParam(*params, "Выбор", false)));
  // The metadata makes the data details merge the copy into the current rows.
  auto configure = MakeCom<TParamValues>();
  configure->Set_AsItf("Слой", ComPtr<IUnknown>(comparison));
  CreateController(kConfigureDataDetails)->Execute(configure.Get());

  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string alias = rows.FieldByName("LayerAlias").AsString();
    if (!manager->HasLayer(alias)) {
      ShowWarning("Не найдено описание слоя " + alias, ClassName());
      continue;
    }
    ComPtr<ILayer> data = comparison->GetDetail(kDataDetail, false, false);
    context->Set(alias, Variant(ComPtr<IUnknown>(data)));
    context->Set(alias + "_Данные", Variant(data->GetLayerData()));
    rows.Edit();
    if (ComPtr<IVariables> dataContext = data->GetContextParams(); dataContext && dataContext->Has("$Version.ВерсияДанных"))
      SetIfPresent(rows, "Версия", Variant(dataContext->Get("$Version.ВерсияДанных").AsInt32Or(0)));
    // The merge returns before adding the status field when the copy does not hold the layer, and
    // the counts then stay 0.
    if (data->GetData()->FindField(kBackupStatusField))
      CountMarks(*data, rows, rows.FieldByName("ЗаголовокВКопии").AsInteger() > 0);
    rows.Post();
  }
  rows.SetIndexFieldNames("-ЗаголовокВКопии;ID");
  // Details first: a changed detail marks its owner before the owner's own owner is looked at.
  if (detailChanges) {
    const std::vector<std::string> ordered = AliasesInDependencyOrder(*manager, *comparison);
    // Owners come first in `ordered`, so it is walked backwards. If A owns B and B owns C, the
    // order is C, B, A: a marked row of C marks its owner in B, which then marks its owner in A.
    // The loop runs over aliases because MarkChangedDetails moves the list's cursor.
    for (auto alias = ordered.rbegin(); alias != ordered.rend(); ++alias)
      if (ComPtr<ILayer> data = MergedLayer(*comparison, *alias)) MarkChangedDetails(*data, *comparison);
  }
  // The list is for looking at: it has nothing to save.
  rows.CommitUpdates();
  rows.First();

  // The dialog comes before the answer is set, so an exception in it leaves "результат" unset.
  if (OptionalBoolParam(*params, "ПоказатьДиалог", false)) ShowComparison(*comparison, *params);
  params->Set_AsItf("результат", ComPtr<IUnknown>(comparison));
}

}  // namespace mv
