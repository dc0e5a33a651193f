/*
 * Carries operation amounts in both directions between the amendments table and the detail rows of
 * each operation. Applying merges every operation's rows into its data columns, recalculates the
 * totals, adds the sums of a paired version where the table shows one, and finally completes the
 * lines the merges brought in; each step reads what the earlier ones wrote. Saving builds one
 * modify query per operation that writes the data columns back to the same detail rows. Both
 * directions read the binding's "Маппинг.Ключи" and "Маппинг.Параметры", where the name is the
 * table's field and the value the detail's field, so a change in how one side reads them must be
 * matched on the other.
 */
#include "amendments/uTruncTableSave.h"

#include <algorithm>

#include "amendments/uAmendmentsRegister.h"
#include "amendments/uModificationEntityAdapters.h"
#include "amendments/uTruncTable.h"
#include "amendments/uTruncTableRecalc.h"
#include "controllers/uControllerParams.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

constexpr const char* kApply = "TApplyOperationsInTruncTable";
constexpr const char* kSaveQuery = "TCreateModifyQueryForTruncTable";
// The option strings are appended directly to this prefix, so it has to end with a semicolon.
constexpr const char* kMergeStart = "insert=true;default=false;";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != std::end(names);
}

// Blank items are dropped, so "A, ,B" gives A and B, and an empty text gives an empty list that
// hides nothing.
std::vector<std::string> ReadNameList(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& item : SplitText(text, ','))
    if (std::string name = Trim(item); !name.empty()) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  return names;
}

std::string Replaced(std::string text, const std::string& pattern, const std::string& replacement) {
  ReplaceTextAll(text, pattern, replacement);
  return text;
}

// Writes one line's amounts of an operation and tells which line and operation a failure concerns.
class TOperationSaveProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  TOperationSaveProcessor(ComPtr<IUpdateQueryProcessor> inner, int64_t operationID, ComPtr<IInterfaceMap> keys)
      : inner_(std::move(inner)), operationID_(operationID), keys_(std::move(keys)) {}
  // Either returns true or raises: a refusal by the inner processor and any standard exception
  // from it both become an EBaseException naming the line's keys and the operation.
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override {
    // The check runs before anything is written, since one line's amount must not land in several
    // rows. Only duplicates stop here; a count of 0, which also stands for no target layer or no
    // keys, is left to the inner processor.
    if (RowsOfLine(*query, data) > 1)
      throw EBaseException(kSaveQuery, Failure(data) + ": ключам строки отвечает не одна строка данных операции", "ProcessQuery");
    bool done = false;
    try {
      done = inner_->ProcessQuery(query, data, oldData);
    } catch (const std::exception& e) {
      throw EBaseException(kSaveQuery, Failure(data) + ": " + e.what(), "ProcessQuery");
    }
    if (!done)
      throw EBaseException(kSaveQuery, Failure(data) + ": строка данных операции не записана", "ProcessQuery");
    return true;
  }

 private:
  // The keys appear under the detail's field names, because that is how the key map is filled,
  // with the values taken from the table line being saved.
  std::string Failure(RecBuf data) {
    std::string line;
    for (int32_t i = 0; i < keys_->Count(); ++i)
      if (auto param = keys_->Value(i).As<IQueryParam>())
        line += (line.empty() ? "" : ", ") + keys_->Key(i) + "=" + param->AsString(data);
    return "Не удалось сохранить сумму строки (" + line + ") в операцию " + std::to_string(operationID_);
  }
  // How many rows of the operation's data carry the line's keys (the data is indexed by them).
  int RowsOfLine(IUpdateQuery& query, RecBuf data) {
    ComPtr<IParamValues> bag = query.GetParams();
    ComPtr<ILayer> target = bag && bag->HasValue("Слой") ? bag->Get_AsItf("Слой").As<ILayer>() : ComPtr<ILayer>();
    // Without a layer or keys there is nothing to search by, so the duplicate check is passed
    // over.
    if (!target || keys_->Count() == 0) return 0;
    std::vector<Variant> values;
    for (int32_t i = 0; i < keys_->Count(); ++i) {
      auto param = keys_->Value(i).As<IQueryParam>();
      const std::string text = param ? param->AsString(data) : std::string();
      // An empty key is searched as null and not as an empty string.
      values.push_back(text.empty() ? Variant::Null() : Variant(text));
    }
    TStaticSet& rows = *target->GetData();
    TRangeGuard range(rows);
    // The values follow the order of the key map and are matched against the index by position.
    // CreateOperationSaveQuery builds both from the same mapping pairs; changing the order of one
    // alone would search the wrong fields.
    rows.SetScope(values);
    return rows.RecordCount();
  }
  ComPtr<IUpdateQueryProcessor> inner_;
  int64_t operationID_;
  ComPtr<IInterfaceMap> keys_;
};

void LinkOperationKeys(ILayer& table, ITruncTableOperInfo& operation) {
  for (const TNamePair& pair : ReadMappingPairs(kApply, operation.GetOperationParam("Маппинг.Ключи"))) {
    // The flag has to be set first: RecalcReverseLinkedField finds its handler by the reverse link
    // and does nothing when no handler has one for the field.
    SetReverseLinkForField(table, pair.name);
    RecalcReverseLinkedField(pair.name, table);
  }
}

// The expression handlers of the table calculate every shown line.
void CalculateShownLines(ILayer& table) {
  TStaticSet& data = *table.GetData();
  ComPtr<IStringKeyMap> handlers = table.GetCustomizer()->GetCalcFieldsList();
  // The visible lines are collected once under the filter in force at the call, so every
  // expression handler works on the same set of records. Handlers of other kinds fail the cast and
  // are passed over.
  const std::vector<RecBuf> lines = data.VisibleRecords();
  for (const std::string& key : handlers->Keys())
    if (auto* expression = dynamic_cast<TExpressionListLinkedInfo*>(handlers->Get(key).Get()))
      for (RecBuf line : lines) expression->CalculateRecord(data, line);
}

// The lines the merges added get their linked fields and the keys' links; the view comes back.
void CompleteNewLines(ILayer& table, ITruncTableOperInfo& lastOperation) {
  TStaticSet& data = *table.GetData();
  // The view guard is declared second and so is released first: the cursor is restored only after
  // the original filter is back.
  TPositionGuard position(data, true);
  TViewGuard view(data);
  // The filter text is set here but switched on only after RecalcHandlersOfNewLines, which applies
  // its own filter on "NaturalKey" and then gives this one back. From then on the key links and
  // expressions see only lines without an ID.
  data.SetFilter("ID is null");
  RecalcHandlersOfNewLines(table);
  data.SetFiltered(true);
  LinkOperationKeys(table, lastOperation);
  CalculateShownLines(table);
}

// Gives 0 when the table has no context, the context has no assembly, or its value does not read
// as a number.
int32_t AssemblyOf(ILayer& table) {
  ComPtr<IVariables> context = table.GetContextParams();
  return context && context->Has("$Version.Сборка") ? context->Get("$Version.Сборка").AsInt32Or(0) : 0;
}

// The accepted requests of the law assemblies applied to `target` by the metadata's controller.
void ApplyAcceptedModificationsOfAssemblies(ILayer& amendments, ILayer& target, IList& assemblies) {
  if (assemblies.IsEmpty()) return;
  TStaticSet& data = *amendments.GetData();
  // Puts the range, index and update state back on every way out, including the early return when
  // no request was accepted and any exception. The index name is captured before the function sets
  // its own.
  struct Updates {
    TStaticSet& data;
    std::string index;
    ~Updates() {
      data.CancelRange();
      data.SetIndexFieldNames(index);
      data.EndUpdate();
    }
  } updates{data, data.IndexFieldNames()};
  data.BeginUpdate();
  auto first = QueryAs<IAssemblyDef>(assemblies.Get(0).Get());
  // The project is looked up from the first assembly alone, and the accepted requests of all the
  // assemblies are then applied under that one project ID.
  const int64_t project = GetProjectIdByAssembly(first->Get_Code());
  std::vector<std::string> accepted;
  // The scope set for each assembly below is a value of this index field, so the index must be in
  // place before the loop.
  data.SetIndexFieldNames("Сборка_Код");
  for (int32_t i = 0; i < assemblies.Size(); ++i) {
    auto assembly = QueryAs<IAssemblyDef>(assemblies.Get(i).Get());
    if (!assembly) continue;
    data.SetScope({Variant(assembly->Get_Code())});
    for (data.First(); !data.Eof(); data.Next())
      if (!data.FieldByName("AcceptDate").IsNull()) accepted.push_back(data.FieldByName("ИД").AsString());
    data.CancelRange();
  }
  if (accepted.empty()) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ.ИД", Variant(project));
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(ComPtr<ILayer>(&target))));
  params->Set_Value("Поправки.Список", Variant(JoinText(accepted, ",")));
  CreateController("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки")->Execute(params.Get());
}

// The summary columns from the paired version of the table's data, before and after the accepted
// amendments of its law assemblies.
void FillPairedVersionSums(ILayer& table, const std::vector<std::string>& hidden) {
  ComPtr<IAssemblyDef> paired = FindPairedAssembly(AssemblyOf(table));
  if (!paired) return;
  ComPtr<ILayersManager> manager = RequiredLayersManager(kApply);
  ComPtr<ILayer> version = manager->CreateLayer(Variant(table.GetDescription()->Get_Alias()));
  // The variables are copied so that switching the assembly leaves the table's own context
  // untouched. The data version is dropped from the copy, which then names the paired assembly
  // without the version taken from the table.
  ComPtr<IVariables> context = CoVariables::Create();
  CopyVariables(table.GetContextParams().Get(), context.Get());
  if (context->Has("$Version.ВерсияДанных")) context->Remove("$Version.ВерсияДанных");
  context->Set("$Version.Сборка", Variant(paired->Get_Code()));
  version->Open(context.Get(), true);
  TStaticSet& data = *table.GetData();
  data.GroupData(version->GetData(), kMergeStart + BuildPairedSumsOptions("", hidden));
  // The register's amendments, when it keeps their assemblies, say which requests were accepted.
  ComPtr<ILayer> amendments = manager->CreateLayer(Variant(kAmendmentsRegisterLayer));
  // If the register has no such field, no amendments are applied and the second merge reads the
  // same unamended data as the first.
  if (amendments->GetDescription()->Fields()->Find("Сборка_Код")) {
    amendments->Open(nullptr, true);
    ApplyAcceptedModificationsOfAssemblies(*amendments, *version, *GetLawAssemblyForBAAseembly(paired->Get_Code()));
  }
  data.GroupData(version->GetData(), kMergeStart + BuildPairedSumsOptions("Попр", hidden));
}

}  // namespace

// Example: the mapping "Сумма=S1,Сумма2=S2" with the sums "Сумма" gives "Сумма_opd_%d=Sum(S1)".
// The "%d" stays in the text for the caller to replace with the operation ID, after which the name
// has to equal what OperationDataColumn builds.
std::string BuildOperationDataSums(const std::string& mapping, const std::string& sums) {
  // The commas around the list and around each name make the search match whole names, so "Сумма"
  // is not found inside "Сумма1".
  const std::string list = "," + sums + ",";
  std::string text;
  for (const TNamePair& pair : ReadMappingPairs("BuildOperationDataSums", mapping))
    if (list.find("," + pair.name + ",") != std::string::npos)
      text += pair.name + "_opd_" + "%d=Sum(" + pair.value + ");";
  if (!text.empty()) text.pop_back();
  return text;
}

std::string BuildOperationMergeOptions(ITruncTableOperInfo& operation, const std::string& sums,
                                       const std::vector<std::string>& hidden) {
  const std::string keys = operation.GetOperationParam("Маппинг.Ключи");
  const std::string params = BuildOperationDataSums(operation.GetOperationParam("Маппинг.Параметры"), sums);
  std::vector<std::string> names;
  std::string items;
  for (const TNamePair& pair : ReadMappingPairs("BuildOperationMergeOptions", keys)) {
    // A hidden key is left out of "keys=" but keeps its own item: with "A=X,B=Y" and B hidden the
    // text starts "keys=A;A=X;B=Y;". BuildPairedSumsOptions, in contrast, drops both.
    if (!Contains(hidden, pair.name)) names.push_back(pair.name);
    items += pair.name + "=" + pair.value + ";";
  }
  return (names.empty() ? std::string() : "keys=" + JoinText(names, ",") + ";") + items + params;
}

std::string BuildPairedSumsOptions(const std::string& suffix, const std::vector<std::string>& hidden) {
  ComPtr<IList> bindings =
      CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName)->GetEntityList(kOperationBindingsLayer);
  ComPtr<IOperationBindingRecord> found;
  int32_t count = 0;
  for (int32_t i = 0; bindings && i < bindings->Size(); ++i)
    if (auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(i).Get());
        binding && binding->GetOperationType() == 2 && binding->GetLayerAlias() == kSummaryFormAlias) {
      found = binding;
      ++count;
    }
  // The mapping is used only when exactly one addition binding leads to the summary form. With
  // none or several there is no single mapping to follow, and the options stay empty.
  if (count != 1) return {};
  std::string mapping;
  ComPtr<IList> params = found->GetParams();
  for (int32_t k = 0; params && k < params->Size(); ++k)
    if (auto param = QueryAs<IOperationBindingParamRecord>(params->Get(k).Get()); param && param->GetParamName() == "Маппинг.Ключи")
      mapping = param->GetParamValue();
  if (mapping.empty()) return {};
  std::vector<std::string> names;
  std::string items;
  for (const TNamePair& pair : ReadMappingPairs("BuildPairedSumsOptions", mapping))
    if (!Contains(hidden, pair.name)) {
      names.push_back(pair.name);
      items += pair.name + "=" + pair.value + ";";
    }
  // The suffix goes on the target column only: with "Попр" the first item reads
  // "_СуммаПопр=Sum(Сумма)", so both merges read the same source fields but fill separate columns.
  return (names.empty() ? std::string() : "keys=" + JoinText(names, ",") + ";") + items + "_Сумма" + suffix +
         "=Sum(Сумма);_Сумма1" + suffix + "=Sum(Сумма1);_Сумма2" + suffix + "=Sum(Сумма2)";
}

// The query is addressed by the detail's field names, while its values are bound to the table's
// columns, so each executed line supplies its own keys and amounts. The table's data must exist,
// which the calling controller checks first.
ComPtr<TLayerModifyQuery> CreateOperationSaveQuery(ILayer& table, ITruncTableOperInfo& operation, const std::string& sums) {
  ComPtr<ILayer> target = operation.GetOperation()->GetDetail("ОписаниеОперации", false, false);
  TStaticSet& data = *table.GetData();
  auto query = MakeCom<TLayerModifyQuery>(target->GetDescription()->Get_Alias());
  query->SetFailAction(faRaise);
  query->SetExpectedRowsAffected(1);
  std::string index;
  for (const TNamePair& pair : ReadMappingPairs(kSaveQuery, operation.GetOperationParam("Маппинг.Ключи"))) {
    query->GetKeyFields()->Put(pair.value, MakeCom<TSectorQueryParam>(data, pair.name, false));
    index += (index.empty() ? "" : ";") + pair.value;
  }
  // Each amount goes back into the data field its sum is read from.
  const std::vector<TNamePair> params = ReadMappingPairs(kSaveQuery, operation.GetOperationParam("Маппинг.Параметры"));
  for (const std::string& sum : ReadSumFieldList(kSaveQuery, sums)) {
    const auto mapped = std::find_if(params.begin(), params.end(), [&](const TNamePair& p) { return p.name == sum; });
    // A sum the binding does not map has no place in this operation's detail rows and is not saved
    // for it.
    if (mapped == params.end()) continue;
    // Sets the sum from which GetDataFieldName builds the column name, so it has to come before
    // the parameter is made.
    operation.SetSumName(sum);
    query->GetFields()->Put(mapped->value.empty() ? sum : mapped->value,
                            MakeCom<TSectorQueryParam>(data, operation.GetDataFieldName(), false));
  }
  // A new processor drops the query's parameters: it comes first.
  query->SetProcessor(MakeCom<TOperationSaveProcessor>(
      MakeCom<TCalcLayerToSourceQueryProcessor>(ComPtr<IUnknown>(RequiredLayersManager(kSaveQuery))),
      operation.GetOperationID(), query->GetKeyFields()));
  auto bag = MakeCom<TParamValues>();
  bag->Set_AsItf("Слой", target);
  query->SetParams(bag);
  // RowsOfLine depends on this index: its scope values are matched to these fields in the same
  // order as the mapping pairs, for example "X;Y" for "A=X,B=Y".
  target->GetData()->SetIndexFieldNames(index);
  return query;
}

int64_t GetProjectIdByAssembly(int32_t assemblyCode) {
  ComPtr<ILayer> projects = RequiredLayersManager("GetProjectIdByAssembly")->CreateLayer(Variant("Закон.Данные.ПроектыЗаконов"));
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Сборка_Код", Variant(assemblyCode));
  projects->Open(context.Get(), true);
  TStaticSet& data = *projects->GetData();
  // The assembly has to lead to exactly one project; none and several both raise, so a caller
  // never gets an arbitrary ID.
  if (data.RecordCount() != 1)
    throw EBaseException("uTruncTable", "Не удалось найти ид проекта по коду сборки " + std::to_string(assemblyCode),
                         "GetProjectIdByAssembly");
  data.First();
  return data.FieldByName("ИД").AsInteger();
}

// An empty result raises, so the returned list has at least one assembly and FillPairedVersionSums
// can dereference it directly.
ComPtr<IList> GetLawAssemblyForBAAseembly(int32_t assemblyCode) {
  ComPtr<IList> assemblies = MakeCom<TVersionsHelper>()->GetChildAssemblies(assemblyCode, "", 40000, true);
  if (!assemblies || assemblies->IsEmpty())
    throw EBaseException("uTruncTable", "Не удалось найти сборку закона для сборки БА с кодом: " + std::to_string(assemblyCode),
                         "GetLawAssemblyForBAAseembly");
  return assemblies;
}

void TApplyOperationsInTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kApply, params, {"Поправки", "Таблица", "ОписанияОпераций", "ПолеСуммы", "СкрытыеПоля"});
  ComPtr<ILayer> requests = RequiredLayerParam(kApply, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(kApply, params, "ОписанияОпераций");
  ComPtr<ILayer> table = RequiredLayerParam(kApply, params, "Таблица");
  const std::string sums = params->Get_AsString("ПолеСуммы");
  // Called for its check alone: the names go into option texts below, so a bad one has to raise
  // before the first merge changes the table.
  ReadSumFieldList(kApply, sums);
  const std::vector<std::string> hidden = ReadNameList(params->Get_AsString("СкрытыеПоля"));
  const std::vector<ComPtr<ITruncTableOperInfo>> operations = TableOperations(table, bindings, requests);
  for (const ComPtr<ITruncTableOperInfo>& operation : operations) {
    TStaticSet& data = TableData(*table, "TApplyOperationsInTruncTable.Perform", "Table.Data");
    // The options still contain "%d" in place of the operation ID. Filling it in gives each
    // operation's amounts their own data columns, such as "Сумма_opd_15" for operation 15.
    const std::string options =
        Replaced(BuildOperationMergeOptions(*operation, sums, hidden), "%d", std::to_string(operation->GetOperationID()));
    ComPtr<ILayer> rows = operation->GetOperation()->GetDetail("ОписаниеОперации", false, false);
    data.GroupData(rows->GetData(), kMergeStart + options);
  }
  // Result columns are computed from the data columns, so this has to wait until every operation
  // is merged.
  RecalcAllCalcSumms2(sums, table, requests, 1, bindings);
  if (ShowsPairedVersion(*table)) FillPairedVersionSums(*table, hidden);
  // Comes last so that lines added by the paired version's merges are completed as well. The key
  // links are taken from the last operation's mapping only.
  if (!operations.empty()) CompleteNewLines(*table, *operations.back());
}

void TCreateModifyQueryForTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kSaveQuery, params, {"Слой", "Запросы", "Поправки", "ОписанияОпераций", "ПолеСуммы"});
  ComPtr<ILayer> table = RequiredLayerParam(kSaveQuery, params, "Слой");
  // Raises when the table has no data, before any query is touched; the result itself is not
  // needed here.
  TableData(*table, "TCreateModifyQueryForTruncTable.Perform", "Layer.Data");
  ComPtr<IParamValues> queries = params->Get_AsItf("Запросы").As<IParamValues>();
  if (!queries) throw EIllegalArgumentException(kSaveQuery, "TCreateModifyQueryForTruncTable.Perform: в Запросы требуется коллекция параметров");
  const std::string sums = params->Get_AsString("ПолеСуммы");
  const std::vector<ComPtr<ITruncTableOperInfo>> operations =
      TableOperations(table, RequiredLayerParam(kSaveQuery, params, "ОписанияОпераций"),
                      RequiredLayerParam(kSaveQuery, params, "Поправки"));
  // With operations present, the amounts are written by the queries added below and the main query
  // is emptied. A table without operations keeps its main query as it was.
  if (!operations.empty() && queries->HasValue("Основной")) queries->Set_AsItf("Основной", nullptr);
  for (const ComPtr<ITruncTableOperInfo>& operation : operations)
    queries->Set_AsItf("SaveOperation_" + std::to_string(operation->GetOperationID()),
                       CreateOperationSaveQuery(*table, *operation, sums));
}

}  // namespace mv
