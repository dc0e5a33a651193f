/*
 * Composes the drill-down text from stored rows. SumDetailText turns a choice into one or more
 * Detail calls. Detail reads the requests, narrows them around the current one, reads their
 * operations, then opens each operation's data layer by the keys of the current basis row and
 * appends a block of text. The basis set must stand on the row to explain. An empty text from
 * Detail means nothing was found for that row, and the callers choose what to show instead.
 * SelectStoredRows turns a layer's description and a list of tests into one query for the plain
 * reads.
 */
#include "amendments/balancing/uSumDetail.h"

#include <algorithm>
#include <compare>
#include <tuple>
#include <map>
#include <optional>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kName = "TGetDetailSummController";
constexpr const char* kOperationsAlias = "РеестрПоправок.ПоправкиКЗакону.Операции";
constexpr const char* kBindingParamsAlias = "Платформа.Поправки.Операции.ПараметрыПоСлоям";
constexpr const char* kOperationDataField = "ОписаниеОперации";
// Has no closing bracket, because a one-character suffix may stand before it; FillPlanYearLabel
// finds where the placeholder ends.
constexpr const char* kYearPlaceholder = "<Планирование.ПлановыйГод";
constexpr const char* kGap = "     ";
constexpr const char* kBreak = "\r\n";

// Source takes the approved requests of the other amendments; the remaining kinds take requests of
// the request's own amendment, approved or not. Source and BeforeAndAfter select alike in
// RequestsOfKind and differ in the amendments passed, the approval test and the line of source
// sums.
enum class TDetailKind { Source, Before, After, BeforeAndAfter, Current };

// The defaulted comparison goes through the members as declared, so their order is the sort rule:
// text first, then value, then raw. The numbers 9, 10 and 10a become {false, 9}, {false, 10} and
// {true, 0, 10a} and sort in that order, where plain text would put 10 before 9.
struct TNumberOrder {
  bool text;
  int64_t value;
  std::string raw;
  auto operator<=>(const TNumberOrder&) const = default;
};

struct TStoredRequest {
  int64_t id;
  std::string number;
  int64_t amendmentID;
  TNumberOrder order;
};

struct TStoredOperation {
  int64_t id;
  std::string number;
  int64_t requestID;
  std::string basisAlias;
  TNumberOrder order;
};

int64_t WholeOr0(const Variant& value) { return value.IsNullOrEmpty() ? 0 : value.AsInt64(); }
std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// Table and column names cannot be bound as query parameters and go into the SQL as text, so a
// name from a layer description has to pass this test first.
std::string CheckedIdentifier(const std::string& name, const std::string& alias) {
  if (!IsPlainIdentifier(name))
    throw EIllegalArgumentException(kName, "недопустимое имя в описании хранения слоя " + alias + ": " + name);
  return name;
}

std::vector<Variant> Numbers(const std::vector<int64_t>& ids) {
  std::vector<Variant> values;
  for (int64_t id : ids) values.emplace_back(id);
  return values;
}

// Where a request or operation number sorts: whole numbers by value, before any other text, and
// texts among themselves as texts (a strict order whatever the stored numbers hold).
TNumberOrder NumberOrder(const std::string& number) {
  try {
    return {false, WholeNumberOf(kName, Trim(number)), {}};
  } catch (const EIllegalArgumentException&) {
    return {true, 0, number};
  }
}

std::vector<TStoredRequest> ReadRequests(const std::vector<int64_t>& amendments, std::optional<int64_t> assembly,
                                         bool approvedOnly) {
  std::vector<TStoredTest> tests = {{"Поправка_ИД", TStoredTest::Kind::In, Numbers(amendments)},
                                    {"RejectDate", TStoredTest::Kind::Empty, {}}};
  // No assembly in the scope means the requests whose assembly is empty, not the requests of every
  // assembly.
  if (assembly)
    tests.push_back({"Сборка_Код", TStoredTest::Kind::Equal, {Variant(*assembly)}});
  else
    tests.push_back({"Сборка_Код", TStoredTest::Kind::Empty, {}});
  if (approvedOnly) tests.push_back({"AcceptDate", TStoredTest::Kind::Filled, {}});
  std::vector<TStoredRequest> requests;
  for (const auto& row : SelectStoredRows(kRequestsAlias, {"ИД", "Номер", "Поправка_ИД"}, tests))
    requests.push_back({WholeOr0(row[0]), TextOf(row[1]), WholeOr0(row[2]), NumberOrder(TextOf(row[1]))});
  // Before and After are cut from this order. The id decides between equal numbers, so the cut
  // falls in the same place on each call.
  std::sort(requests.begin(), requests.end(), [](const TStoredRequest& a, const TStoredRequest& b) {
    return std::tie(a.order, a.id) < std::tie(b.order, b.id);
  });
  return requests;
}

// The requests of a kind among `requests` (in request-number order).
std::vector<TStoredRequest> RequestsOfKind(const std::vector<TStoredRequest>& requests, TDetailKind kind, int64_t current) {
  // With ids 5, 8, 11 in order and 8 current, Before gives 5, After gives 11 and BeforeAndAfter
  // gives 5 and 11. When the current request is not in the list, for example because it was
  // rejected, Before, After and Current give nothing, while the other kinds give the whole list.
  const auto at = std::find_if(requests.begin(), requests.end(), [&](const TStoredRequest& r) { return r.id == current; });
  switch (kind) {
    case TDetailKind::Current:
      return at == requests.end() ? std::vector<TStoredRequest>{} : std::vector<TStoredRequest>{*at};
    case TDetailKind::Before:
      return at == requests.end() ? std::vector<TStoredRequest>{} : std::vector<TStoredRequest>(requests.begin(), at);
    case TDetailKind::After:
      return at == requests.end() ? std::vector<TStoredRequest>{} : std::vector<TStoredRequest>(at + 1, requests.end());
    case TDetailKind::BeforeAndAfter:
    case TDetailKind::Source: {
      std::vector<TStoredRequest> others;
      for (const TStoredRequest& request : requests)
        if (request.id != current) others.push_back(request);
      return others;
    }
  }
  return {};
}

// The operations of the requests, request by request (in their order), each by its number.
std::vector<TStoredOperation> ReadOperations(const std::vector<TStoredRequest>& requests) {
  // Keeps the order of the requests, so the position of an id in it serves as the request's rank
  // below.
  std::vector<int64_t> ids;
  for (const TStoredRequest& request : requests) ids.push_back(request.id);
  std::vector<TStoredOperation> operations;
  for (const auto& row : SelectStoredRows(kOperationsAlias, {"ИД", "НомерОперации", "Заявка_ИД", "Слой_Алиас"},
                                          {{"Заявка_ИД", TStoredTest::Kind::In, Numbers(ids)},
                                           {"RejectDate", TStoredTest::Kind::Empty, {}}}))
    operations.push_back({WholeOr0(row[0]), TextOf(row[1]), WholeOr0(row[2]), TextOf(row[3]), NumberOrder(TextOf(row[1]))});
  const auto rank = [&](int64_t requestID) {
    return std::find(ids.begin(), ids.end(), requestID) - ids.begin();
  };
  std::sort(operations.begin(), operations.end(), [&](const TStoredOperation& a, const TStoredOperation& b) {
    const auto first = rank(a.requestID), second = rank(b.requestID);
    return std::tie(first, a.order, a.id) < std::tie(second, b.order, b.id);
  });
  return operations;
}

// The numbers of the amendments; an amendment without one reads its id.
std::map<int64_t, std::string> ReadAmendmentNumbers(const std::vector<int64_t>& amendments) {
  std::map<int64_t, std::string> numbers;
  // Each amendment starts with its id as its number, and the rows read then overwrite it where a
  // number is filled: id 42 without a number prints as 42.
  for (int64_t id : amendments) numbers[id] = std::to_string(id);
  for (const auto& row : SelectStoredRows(kAmendmentsAlias, {"ИД", "НомерПоправки"},
                                          {{"ИД", TStoredTest::Kind::In, Numbers(amendments)}}))
    if (!row[1].IsNullOrEmpty()) numbers[WholeOr0(row[0])] = row[1].AsString();
  return numbers;
}

// The data layer of the operations and the field that ties its rows to an operation.
struct TOperationDataLink {
  std::string alias;
  std::string operationField;
};

// The layer is created only for its description and is not opened. Find places the description on
// the field, and Get_LinkedName and Get_ClsName then read that field, so Find has to come first.
// Only the first pair of the link is used.
TOperationDataLink OperationDataLink() {
  ComPtr<ILayer> operations = RequiredLayersManager(kName)->CreateLayer(Variant(kOperationsAlias));
  ComPtr<ILayerFieldsDescription> fields = operations->GetDescription()->Fields();
  if (!fields->Find(kOperationDataField))
    throw EBaseException(kName, std::string("в слое ") + kOperationsAlias + " нет детализации " + kOperationDataField);
  const std::vector<TNamePair> link = ReadKeyPairs(fields->Get_LinkedName());
  if (link.empty()) throw EBaseException(kName, std::string("у детализации ") + kOperationDataField + " не задана связь");
  return {fields->Get_ClsName(), link.front().name};
}

// The key and sum mappings of the bindings of type 2, by basis alias.
class TBindingMappings {
 public:
  // Reads the bindings once, so each later Value call is a Locate in the loaded rows and runs for
  // every operation without another opening.
  TBindingMappings() {
    layer_ = RequiredLayersManager(kName)->CreateLayer(Variant(kBindingParamsAlias));
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$Layer.Привязка_ТипОперации", Variant(int32_t{2}));
    layer_->Open(context.Get(), true);
  }
  // Empty when the binding lacks the parameter.
  std::string Value(const std::string& name, const std::string& basisAlias) {
    TStaticSet& rows = *layer_->GetData();
    if (!rows.Locate("ИмяПараметра;Привязка_АлиасСлоя", Variant::MakeArray({Variant(name), Variant(basisAlias)})))
      return {};
    return Trim(rows.FieldByName("ЗначениеПараметра").AsString());
  }

 private:
  ComPtr<ILayer> layer_;
};

// Closes the host's progress however the drill-down ends.
class TDetailProgress {
 public:
  explicit TDetailProgress(size_t steps) : progress_(GetServerService()), steps_(steps) {
    if (!progress_) return;
    progress_->SetText("Детализация исходной суммы");
    progress_->SetPosition(0, 100);
    progress_->Begin(0);
  }
  ~TDetailProgress() {
    if (progress_) progress_->Close();
  }
  // Multiplying first keeps the whole-number division useful: step 3 of 8 gives 300 / 8 = 37,
  // whereas 3 / 8 would give 0.
  void Done(size_t step) {
    if (progress_ && steps_ > 0) progress_->SetPosition(static_cast<int32_t>(step * 100 / steps_), 100);
  }
  TDetailProgress(const TDetailProgress&) = delete;
  TDetailProgress& operator=(const TDetailProgress&) = delete;

 private:
  ComPtr<IServerProgress> progress_;
  size_t steps_;
};

std::string ValueText(const TField& field) {
  const std::string text = field.IsNull() ? std::string() : field.AsString();
  return text.empty() ? "0" : text;
}

// "label1 = value1     label2 = value2     label3 = value3" for the first three of `names` in
// the current row of the layer.
std::string AmountsLine(ILayer& layer, const std::vector<std::string>& names) {
  TStaticSet& rows = *layer.GetData();
  std::string line;
  for (size_t i = 0; i < names.size() && i < 3; ++i) {
    const TField& field = rows.FieldByName(names[i]);
    if (i > 0) line += kGap;
    line += FillPlanYearLabel(field.DisplayLabel(), static_cast<IUnknown*>(&layer)) + " = " + ValueText(field);
  }
  return line;
}

ComPtr<ILayer> OpenedLayer(const std::string& alias, IVariables* context) {
  ComPtr<ILayer> layer = RequiredLayersManager(kName)->CreateLayer(Variant(alias));
  layer->Open(context, true);
  return layer;
}

// Returns an empty string when no operation contributes, at whatever step that turns out. The
// caption and the source sums are written once, ahead of the first operation that has rows, so a
// heading never stands without detail under it.
std::string Detail(TDetailKind kind, const std::vector<int64_t>& amendments, TStaticSet& basis,
                   const TSumDetailScope& scope, const std::string& caption) {
  if (amendments.empty()) return {};
  const std::vector<TStoredRequest> requests =
      RequestsOfKind(ReadRequests(amendments, scope.assemblyCode, kind == TDetailKind::Source), kind, scope.requestID);
  if (requests.empty()) return {};
  const std::vector<TStoredOperation> operations = ReadOperations(requests);
  if (operations.empty()) return {};
  std::map<int64_t, const TStoredRequest*> requestByID;
  for (const TStoredRequest& request : requests) requestByID[request.id] = &request;
  const std::map<int64_t, std::string> amendmentNumbers = ReadAmendmentNumbers(amendments);
  const TOperationDataLink link = OperationDataLink();
  TBindingMappings bindings;

  TDetailProgress progress(operations.size());
  std::string text;
  bool headed = false;
  for (size_t i = 0; i < operations.size(); ++i) {
    const TStoredOperation& operation = operations[i];
    // Reported before the checks below, so operations that are passed over move the progress too.
    progress.Done(i);
    const std::string keysMapping = bindings.Value("Маппинг.Ключи", operation.basisAlias);
    const std::vector<TNamePair> sums = ReadSumPairs(bindings.Value("Маппинг.Параметры", operation.basisAlias));
    const std::vector<TNamePair> keys = ReadKeyPairs(keysMapping);
    if (keys.empty() || sums.empty()) continue;
    if (std::any_of(keys.begin(), keys.end(), [&](const TNamePair& key) { return !basis.FindField(key.name); })) continue;

    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$Layer." + link.operationField, Variant(operation.id));
    if (scope.assemblyCode) context->Set("$Version.Сборка", Variant(*scope.assemblyCode));
    // A mapping pair joins two layers: name is the field of the basis, value the field of the
    // operation's data. A pair of A and B sets $Layer.B to the value of A in the basis row.
    for (const TNamePair& key : keys) context->Set("$Layer." + key.value, basis.FieldByName(key.name).Value());
    ComPtr<ILayer> data = OpenedLayer(link.alias, context.Get());
    // Tested before the heading is written, since an operation without rows for this key must
    // leave no trace in the text.
    if (data->GetData()->IsEmpty()) continue;
    data->GetData()->First();

    if (!headed) {
      headed = true;
      if (kind == TDetailKind::Source) {
        ComPtr<IVariables> basisContext = CoVariables::Create();
        if (scope.assemblyCode) basisContext->Set("$Version.Сборка", Variant(*scope.assemblyCode));
        // The basis layer is opened by its own field names, so key.name is used here, not
        // key.value as for the operation's data.
        for (const TNamePair& key : keys) basisContext->Set("$Layer." + key.name, basis.FieldByName(key.name).Value());
        ComPtr<ILayer> stored = OpenedLayer(operation.basisAlias, basisContext.Get());
        stored->GetData()->First();
        std::vector<std::string> targets;
        for (const TNamePair& sum : sums) targets.push_back(sum.name);
        text += "Исходные суммы: " + AmountsLine(*stored, targets) + kBreak;
      }
      if (!caption.empty()) text += kBreak + caption + ":" + kBreak;
    }
    const TStoredRequest& request = *requestByID.at(operation.requestID);
    const auto amendment = amendmentNumbers.find(request.amendmentID);
    std::vector<std::string> sources;
    for (const TNamePair& sum : sums) sources.push_back(sum.value);
    text += kBreak + std::string("Поправка №") +
            (amendment == amendmentNumbers.end() ? std::to_string(request.amendmentID) : amendment->second) +
            ":Заявка №" + request.number + ":Операция №" + operation.number + kBreak + AmountsLine(*data, sources);
  }
  progress.Done(operations.size());
  return text;
}

std::string ZeroText(const std::string& caption) { return kBreak + caption + " равна нулю" + kBreak; }

// The detail of the requests of the request's own amendment, or its "равна нулю" text.
std::string RequestsDetail(TDetailKind kind, const std::string& caption, TStaticSet& basis, const TSumDetailScope& scope) {
  const std::string detail = Detail(kind, {scope.amendmentID}, basis, scope, caption);
  return detail.empty() ? ZeroText(caption) : detail;
}

}  // namespace

// The list "3, 5,,7" gives 3, 5 and 7: each item is trimmed, and blank ones are dropped before
// conversion.
std::vector<int64_t> ReadIDList(const std::string& caller, const std::string& list) {
  std::vector<int64_t> ids;
  for (const std::string& item : SplitText(list, ',')) {
    const std::string text = Trim(item);
    if (!text.empty()) ids.push_back(WholeNumberOf(caller, text));
  }
  return ids;
}

std::vector<std::string> SumDetailChoices(bool beforeAndAfter) {
  if (beforeAndAfter) return {kSourceSumChoice, kBeforeAndAfterSumChoice, kFinalSumChoice};
  return {kSourceSumChoice, kBeforeSumChoice, kAfterSumChoice, kFinalSumChoice};
}

// The choice doubles as the caption of its section, so the heading reads like the item picked. The
// final sum strings the sections together: the source sums, the requests before and after or both
// at once, then the current request. The source choice may come back empty, whereas the request
// sections put a zero line in place of missing detail.
std::string SumDetailText(const std::string& choice, TStaticSet& basis, const TSumDetailScope& scope) {
  if (choice == kSourceSumChoice) return Detail(TDetailKind::Source, scope.otherAmendments, basis, scope, "");
  if (choice == kBeforeSumChoice) return kBreak + RequestsDetail(TDetailKind::Before, choice, basis, scope);
  if (choice == kAfterSumChoice) return kBreak + RequestsDetail(TDetailKind::After, choice, basis, scope);
  if (choice == kBeforeAndAfterSumChoice) return kBreak + RequestsDetail(TDetailKind::BeforeAndAfter, choice, basis, scope);
  if (choice != kFinalSumChoice) return {};
  std::string text = Detail(TDetailKind::Source, scope.otherAmendments, basis, scope, "");
  if (text.empty()) text = "Исходные суммы равны нулю";
  if (scope.beforeAndAfter) {
    text += kBreak + RequestsDetail(TDetailKind::BeforeAndAfter, kBeforeAndAfterSumChoice, basis, scope);
  } else {
    text += kBreak + RequestsDetail(TDetailKind::Before, kBeforeSumChoice, basis, scope);
    text += kBreak + RequestsDetail(TDetailKind::After, kAfterSumChoice, basis, scope);
  }
  return text + kBreak + RequestsDetail(TDetailKind::Current, "Сумма текущей заявки", basis, scope);
}

// Tests and their values are collected in one pass, so the question marks in the condition and the
// bound values keep the same order. A test that cannot hold ends the call with no rows before any
// query runs.
std::vector<std::vector<Variant>> SelectStoredRows(const std::string& alias, const std::vector<std::string>& fields,
                                                   const std::vector<TStoredTest>& tests) {
  ComPtr<ILayer> layer = RequiredLayersManager(kName)->CreateLayer(Variant(alias));
  ComPtr<ILayerDescription> description = layer->GetDescription();
  ComPtr<ILayerFieldsDescription> described = description->Fields();
  const auto column = [&](const std::string& field) -> std::string {
    return described->Find(field) ? CheckedIdentifier(described->Get_DBName(), alias) : std::string();
  };

  std::string condition;
  std::vector<Variant> values;
  for (const TStoredTest& test : tests) {
    const std::string name = column(test.field);
    if (name.empty()) {
      // A layer without the field cannot have it filled, so the test passes and adds no condition.
      if (test.kind == TStoredTest::Kind::Empty) continue;
      return {};
    }
    condition += "and(" + name;
    switch (test.kind) {
      case TStoredTest::Kind::In: {
        // An empty list would give "in ()", which is not valid SQL.
        if (test.values.empty()) return {};
        std::string marks;
        for (const Variant& value : test.values) {
          // Ids 4 and 7 on column C build "and(C in (?,?))".
          marks += marks.empty() ? "?" : ",?";
          values.emplace_back(value.AsInt64());
        }
        condition += " in (" + marks + "))";
        break;
      }
      case TStoredTest::Kind::Equal:
        condition += " = ?)";
        values.push_back(test.values.at(0));
        break;
      case TStoredTest::Kind::Empty:
        condition += " is null)";
        break;
      case TStoredTest::Kind::Filled:
        condition += " is not null)";
        break;
    }
  }
  std::vector<std::string> columns;
  // ID always leads the column list, so the select stays valid even when the layer lacks all the
  // fields asked for.
  std::string selected = "ID";
  for (const std::string& field : fields) {
    columns.push_back(column(field));
    if (!columns.back().empty()) selected += "," + columns.back();
  }

  TStaticSet rows;
  TQueryManagerLease lease(rows, layer->GetCustomizer()->GetLayerQueryManager());
  // The condition is appended right behind the layer test, which is why each part of it opens with
  // "and(".
  rows.SetSQL("[PumpData] {select @pColumns from @pTable where (LayerRef = (select ID from Layers where Alias = @pAlias))@pCondition}");
  rows.SetMacro("pColumns", selected);
  rows.SetMacro("pTable", CheckedIdentifier(description->GetTableName(), alias));
  rows.SetMacro("pCondition", condition, values);
  rows.SetParam("pAlias", alias);
  rows.Open();

  std::vector<std::vector<Variant>> result;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::vector<Variant> row;
    // The counter at follows the columns really selected and starts at 1 to step over ID. For
    // fields A, B, C with B missing, the query returns ID, A, C: A reads column 1, B gives a null
    // and C reads column 2.
    for (size_t i = 0, at = 1; i < fields.size(); ++i)
      row.push_back(columns[i].empty() ? Variant() : rows.Fields(static_cast<int>(at++)).Value());
    result.push_back(std::move(row));
  }
  return result;
}

std::string FillPlanYearLabel(const std::string& label, IUnknown* context) {
  const size_t at = label.find(kYearPlaceholder);
  if (at == std::string::npos) return label;
  const size_t tail = at + std::string(kYearPlaceholder).size();
  size_t end = std::string::npos;
  // The placeholder ends right here or after one single-byte character. A byte of 0x80 or more
  // belongs to a multibyte character in UTF-8 and must not be taken for a whole one.
  if (tail < label.size() && label[tail] == '>') end = tail;
  else if (tail + 1 < label.size() && static_cast<unsigned char>(label[tail]) < 0x80 && label[tail + 1] == '>') end = tail + 1;
  if (end == std::string::npos) return label;
  const std::string placeholder = label.substr(at, end - at + 1);
  const std::string property = placeholder.substr(1, placeholder.size() - 2);
  const std::string year = ContextualProperties().Get(property, context, "");
  std::string filled = label;
  // The search resumes behind the inserted year, so a year text that itself held the placeholder
  // could not loop forever.
  for (size_t from = filled.find(placeholder); from != std::string::npos; from = filled.find(placeholder, from + year.size()))
    filled.replace(from, placeholder.size(), year);
  return filled;
}

}  // namespace mv
