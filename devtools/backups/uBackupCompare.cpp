#include "devtools/backups/uBackupCompare.h"

#include <algorithm>

#include "controllers/uControllerParams.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupStorage.h"
#include "engine/fields/uCommonUtils.h"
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

void RequireHeader(ILayersManager& manager, int32_t copyID) {
  ComPtr<ILayer> header = manager.CreateLayerEx(Variant(std::string(kBackupHeaderLayer)), 0);
  if (!header) throw EBaseException("TBackupCompareController", std::string("Не найдено описание слоя ") + kBackupHeaderLayer);
  auto context = MakeCom<TVariables>();
  context->Set("$Layer.ИД", Variant(copyID));
  header->Open(context.Get(), true);
  if (!header->GetData()->Locate("ID", Variant(copyID)))
    throw EBaseException("TBackupCompareController", "Не найдена резервная копия с ИД " + std::to_string(copyID),
                         "Execute");
}

bool IsListed(const std::vector<std::string>& listed, const std::string& alias) {
  return listed.empty() ||
         std::any_of(listed.begin(), listed.end(), [&](const std::string& item) { return SameText(item, alias); });
}

void SetIfPresent(TStaticSet& rows, const char* name, const Variant& value) {
  if (TField* field = rows.FindField(name)) field->SetValue(value);
}

// Counts the data layer's marks into the comparison row (in edit).
void CountMarks(ILayer& data, TStaticSet& row, bool caption) {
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

void TBackupCompareController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии"});
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  const int32_t copyID = params->Get_AsInteger("ИДКопии");
  const int32_t compareType = OptionalIntParam(*params, "ТипСопоставления", 0);
  const int32_t assembly = OptionalIntParam(*params, "Сборка", 0);
  const std::vector<std::string> listed =
      params->HasValue("АлиасыСлоев") ? ReadCommaList(params->Get_AsString("АлиасыСлоев")) : std::vector<std::string>{};
  RequireHeader(*manager, copyID);

  ComPtr<ILayer> comparison = manager->CreateLayerEx(Variant(std::string(kBackupComparisonLayer)), 0);
  if (!comparison) throw EBaseException(ClassName(), std::string("Не найдено описание слоя ") + kBackupComparisonLayer, "Execute");
  comparison->OpenEmpty();
  ComPtr<IVariables> context = comparison->GetContextParams();
  context->Set("Backups_CompareType", Variant(compareType));
  TStaticSet& rows = *comparison->GetData();
  for (const TLayerInCopy& layer : LayersOfCopy(*manager, copyID)) {
    if (!IsListed(listed, layer.alias)) continue;
    rows.Append();
    SetIfPresent(rows, "LayerAlias", Variant(layer.alias));
    SetIfPresent(rows, "ИДКопии", Variant(copyID));
    SetIfPresent(rows, "Сборка_Код", Variant(assembly));
    SetIfPresent(rows, "ЗаголовокВКопии", Variant(layer.caption ? 1 : 0));
    for (const char* count : {"Изменено", "Добавлено", "Удалено", "ИзмененоДеталей", kBackupStatusField})
      SetIfPresent(rows, count, Variant(0));
    if (!manager->HasLayer(layer.alias)) {
      rows.Post();
      ShowWarning("Не найдено описание слоя " + layer.alias, ClassName());
      continue;
    }
    ComPtr<ILayer> data = manager->CreateLayer(Variant(layer.alias));
    data->Open(nullptr, true);
    MergeBackupIntoLayer(*manager, *data, copyID, compareType);
    context->Set(layer.alias, Variant(ComPtr<IUnknown>(data)));
    if (data->GetData()->FindField(kBackupStatusField)) CountMarks(*data, rows, layer.caption);
    rows.Post();
  }
  // The list is for looking at: it has nothing to save.
  rows.CommitUpdates();
  rows.First();

  if (OptionalBoolParam(*params, "ПоказатьДиалог", false)) ShowComparison(*comparison, *params);
  params->Set_AsItf("результат", ComPtr<IUnknown>(comparison));
}

}  // namespace mv
