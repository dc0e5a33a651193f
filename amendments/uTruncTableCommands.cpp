/*
 * Carries out the tool bar's changes to requests and their operations. A typical command checks
 * its parameters, fetches the layers, turns the focused column into a request id and perhaps an
 * operation id, locates those records, edits them and commits the layer. The helpers pass their
 * results partly through the layers' current records: a binding or request has to be located
 * before its detail is opened or its fields are read. Reordering works on a snapshot of the rows,
 * because edits to the sorting field reshuffle the index. The operation-name asker is the one
 * piece of state kept between commands.
 */
#include "amendments/uTruncTableCommands.h"

#include <algorithm>
#include <vector>

#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uSetScopes.h"
#include "workflow/states/uLayerStatefulDocument.h"

namespace mv {

namespace {

// Also the error source in LocateRequest and LocateOperation, so the delete and move commands
// raise under this name when a record is missing.
constexpr const char* kAppendOperation = "TAppendOperationInTruncTable";
constexpr const char* kTypesAlias = "Платформа.Поправки.Операции.Типы";
constexpr const char* kSourceParameter = "Данные.Источник";
constexpr int32_t kNoteOperationType = 4;

// A function-local static is built on first use, so an asker can be installed even during start-up
// of other static objects. SetOperationNameAsker and TAppendOperationInTruncTable share this one
// instance.
TOperationNameAsker& NameAsker() {
  static TOperationNameAsker asker;
  return asker;
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// The returned reference points into the object held by `keep`, so the caller's `keep` must
// outlive every use of the reference.
ILayerFieldsDescription& FieldsOf(ILayer& table, ComPtr<ILayerFieldsDescription>& keep) {
  keep = table.GetDescription()->Fields();
  return *keep;
}

// The binding's "Данные.Источник" when it has one, else `alias`; `bindings` stands on the binding.
std::string SourceAliasOf(ILayer& bindings, const std::string& alias) {
  // The description is asked first, so the detail is opened only for bindings that declare
  // "Параметры".
  if (!bindings.GetDescription()->Fields()->Find("Параметры")) return alias;
  TStaticSet& parameters = *bindings.GetDetail("Параметры", false, false)->GetData();
  return parameters.Locate("ИмяПараметра", Variant(kSourceParameter))
             ? parameters.FieldByName("ЗначениеПараметра").AsString()
             : alias;
}

// Success leaves `bindings` on the matching record, which SourceAliasOf and AppendOperationRecord
// then read. Type and alias must match together; `ignoreCase` relaxes only the comparison of text.
bool LocateBinding(ILayer& bindings, int32_t type, const std::string& alias, bool ignoreCase) {
  return bindings.GetData()->Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(type), Variant(alias)}),
                                    LocateOptions{ignoreCase, false});
}

// The request of `requestID` made current, or the message `missing` + ID.
void LocateRequest(ILayer& requests, int64_t requestID, const std::string& missing) {
  if (!requests.GetData()->Locate("ИД", Variant(requestID)))
    throw EBaseException(kAppendOperation, missing + std::to_string(requestID));
}

// The operation and its request named by the focused column, unless the column is outside every
// block or its request is closed to new operations (its title column read-only).
struct TColumnOperation {
  // The ids may be filled in while `usable` is false, for example when the title column is
  // read-only, so callers decide by `usable` and not by the ids.
  int64_t operationID = -1;
  int64_t requestID = -1;
  bool usable = false;
};

TColumnOperation OperationOfColumn(ILayer& table, const std::string& field) {
  ComPtr<ILayerFieldsDescription> keep;
  ILayerFieldsDescription& fields = FieldsOf(table, keep);
  TColumnOperation found;
  found.operationID = OperIDOfColumn(fields, field);
  // A column without an operation, such as one of the table's own fields, ends here with
  // `requestID` still -1 and `usable` false.
  if (found.operationID == -1) return found;
  found.requestID = ModifIDOfColumn(fields, field);
  // ModifIDOfColumn leaves the description on the request's title column.
  found.usable = found.requestID != -1 && fields.FieldByName("ReadOnly").AsInteger() == ReadOnlyCode::Editable;
  return found;
}

// The request has to be current before its detail is asked for, otherwise the operations of
// another request could be edited. `missingRequest` is the message text placed before the id.
ComPtr<ILayer> OperationsOfRequest(ILayer& requests, int64_t requestID, const std::string& missingRequest) {
  LocateRequest(requests, requestID, missingRequest);
  return requests.GetDetail("Операции", false, false);
}

// Raises instead of returning a flag, because callers go on to delete or append and must not do so
// from an unrelated current record.
void LocateOperation(ILayer& operations, int64_t operationID) {
  if (!operations.GetData()->Locate("ИД", Variant(operationID)))
    throw EBaseException(kAppendOperation,
                         std::string(kAppendOperation) + ": не найдена операция: ИД=" + std::to_string(operationID));
}

// Type codes of "СписокПоправок": one per line or separated by commas.
std::vector<int32_t> TypeCodes(const std::string& caller, const std::string& list) {
  std::string text = list;
  // Line ends become commas, and the empty pieces this creates are skipped below: "4\r\n2,,3"
  // turns into "4,,2,,3" and gives 4, 2, 3. Order and repeats are kept, and a text with only
  // separators gives an empty list.
  std::replace(text.begin(), text.end(), '\n', ',');
  std::replace(text.begin(), text.end(), '\r', ',');
  std::vector<int32_t> codes;
  for (const std::string& item : SplitText(text, ','))
    if (const std::string code = Trim(item); !code.empty())
      codes.push_back(static_cast<int32_t>(WholeNumberOf(caller, code)));
  return codes;
}

// Walks the visible records and leaves the cursor on the last one visited. With no records, or no
// usable numbers, the answer is 0, so the first request gets number 1. Values "3", "draft" and "5"
// give 5, since the text that does not parse is passed over.
int64_t HighestNumber(TStaticSet& data) {
  int64_t highest = 0;
  for (RecBuf record : data.VisibleRecords()) {
    data.GotoRecord(record);
    TField& number = data.FieldByName("Номер");
    if (number.IsNull()) continue;
    try {
      highest = std::max(highest, WholeNumberOf("TAppendModificationInTruncTable", Trim(number.AsString())));
    } catch (const EBaseException&) {
      // A number somebody typed as text takes no part in the numbering.
    }
  }
  return highest;
}

// Whether the current request has a block in the table: not rejected, with operations on the
// alias other than notes (the preparation's rule).
bool HasBlock(ILayer& requests, const std::string& alias) {
  TStaticSet& data = *requests.GetData();
  if (TField* rejected = data.FindField("RejectDate"); rejected && !rejected->IsNull()) return false;
  ComPtr<ILayer> operations = requests.GetDetail("Операции", false, false);
  // The destructor takes the filter off on every way out, a throw included, so that later readers
  // of this detail see the notes too. The returned value is computed before the destructor runs,
  // hence still under the filter.
  struct FilterOff {
    ILayer& layer;
    ~FilterOff() { layer.SetInnerFilter(""); }
  } off{*operations};
  // The alias is quoted for the expression language, so an alias containing a quote character does
  // not break the filter.
  operations->SetInnerFilter("(Слой_Алиас = " + QuoteExprString(alias) + ") and (ТипОперации <> " +
                             std::to_string(kNoteOperationType) + ")");
  return !operations->GetData()->IsEmpty();
}

// A copy of what the ordering needs, so priorities can be written later without the row order
// shifting underneath the calculation.
struct TRequestRow {
  int64_t id;
  int64_t priority;
  bool block;
};

// The requests in block order (descending priority, then number).
std::vector<TRequestRow> RequestsInBlockOrder(ILayer& requests, const std::string& alias) {
  TStaticSet& data = *requests.GetData();
  const std::string index = data.IndexFieldNames();
  // Restores the caller's index even when reading a row throws. The cursor is not restored: it has
  // been walked to the end of the data.
  struct IndexBack {
    TStaticSet& data;
    std::string index;
    ~IndexBack() { data.SetIndexFieldNames(index); }
  } back{data, index};
  // The minus sorts by priority downwards, so the leftmost block has the highest priority; equal
  // priorities fall back to the rising number.
  data.SetIndexFieldNames("-Приоритет;Номер");
  std::vector<TRequestRow> rows;
  for (data.First(); !data.Eof(); data.Next()) {
    const int64_t id = data.FieldByName("ИД").AsInteger();
    // An empty priority is taken as 0, the value SwapRequestPriority treats as not yet assigned.
    const int64_t priority = data.FieldByName("Приоритет").IsNull() ? 0 : data.FieldByName("Приоритет").AsInteger();
    // HasBlock looks at the current request, so it has to be called inside the walk and not after
    // it.
    rows.push_back({id, priority, HasBlock(requests, alias)});
  }
  return rows;
}

// Moves the cursor to the written request. An id that is no longer in the data is skipped
// silently.
void WritePriority(TStaticSet& data, int64_t requestID, int64_t priority) {
  if (!data.Locate("ИД", Variant(requestID))) return;
  data.Edit();
  data.FieldByName("Приоритет").SetAsInteger(priority);
  data.Post();
}

// Any answer other than Yes counts as a refusal.
bool Confirmed(const std::string& text) {
  TDialogRequest request;
  request.caption = "Подтверждение";
  request.text = text;
  request.icon = TDialogIcon::Question;
  request.buttons = dbYes | dbNo;
  return GetDialogService()->Ask(request) == dbYes;
}

// An absent parameter gives an empty pointer, and the callers then finish without running or
// committing anything.
ComPtr<IAction> ActionParam(IParamValues& params) {
  if (!params.HasValue("ДействиеУтвердить")) return {};
  return QueryAs<IAction>(params.Get_AsItf("ДействиеУтвердить"));
}

}  // namespace

// Handing back the former asker lets a caller install one for a while and put the old one back
// afterwards.
TOperationNameAsker SetOperationNameAsker(TOperationNameAsker asker) {
  TOperationNameAsker previous = std::move(NameAsker());
  NameAsker() = std::move(asker);
  return previous;
}

void AppendOperationRecord(ILayer& operations, ILayer& bindings, const std::string& alias, ILayer& types,
                           int32_t number, int32_t type, const std::string& name) {
  // Checked before Append, so an unbound type leaves no half-filled record. It also puts
  // `bindings` on the record from which the source alias and the bound type are read below.
  if (!LocateBinding(bindings, type, alias, true)) return;
  TStaticSet& data = *operations.GetData();
  data.Append();
  data.FieldByName("НомерОперации").SetAsInteger(number);
  data.FieldByName("ТипОперации").SetAsInteger(type);
  // The source may differ from the table's alias, and it is this name, not `alias`, that is stored
  // and looked up among the type's layers.
  const std::string source = SourceAliasOf(bindings, alias);
  data.FieldByName("Слой_Алиас").SetAsString(source);
  const int64_t boundType = bindings.GetData()->FieldByName("ТипОперации").AsInteger();
  // The type must be current before its "ПривязкаКСлоям" detail is opened. Both lookups come ahead
  // of Post, so an operation is never posted without its description layer.
  if (!types.GetData()->Locate("Код", Variant(boundType)))
    throw EBaseException(kAppendOperation, "TAppendOperationInTruncTable: внутренняя ошибка не могу локализоватся");
  TStaticSet& layersOfType = *types.GetDetail("ПривязкаКСлоям", false, false)->GetData();
  if (!layersOfType.Locate("АлиасСлоя", Variant(source)))
    throw EBaseException(kAppendOperation,
                         "TAppendOperationInTruncTable: внутренняя ошибка не могу локализоваться по слою в описании операции: " +
                             source);
  data.FieldByName("СлойОписания").SetAsString(layersOfType.FieldByName("СлойОписания").AsString());
  data.FieldByName("ИмяОперации").SetAsString(name);
  data.Post();
}

// The caller chooses the target by positioning `layer` beforehand. The action takes a list of
// documents, so the single record is wrapped and passed as a list of one. If the action throws,
// the commit is not reached.
void RunActionOnCurrentRecord(ILayer& layer, IAction& action) {
  auto document = MakeCom<TLayerStatefulDocument>(kDocStateField, ComPtr<ILayer>(&layer));
  auto documents = MakeCom<TArrayList>();
  documents->Add(ComPtr<IUnknown>(ComPtr<IStatefulDocument>(document)));
  action.MakeMultiple(documents.Get());
  layer.CommitUpdates(false);
}

void MoveRecordByNumber(ILayer& operations, int64_t operationID, int32_t shift) {
  TStaticSet* data = operations.GetData();
  if (!data) throw EBaseException("MoveRecordByNumber", "MoveRecordByNumber: в Layer.Data требуется TStaticSet");
  // A move left sorts descending, so that in both directions the neighbours to pass lie ahead in
  // the list and one forward loop serves both.
  data->SetIndexFieldNames(shift < 1 ? "-НомерОперации" : "НомерОперации");
  if (!data->Locate("ИД", Variant(operationID)))
    throw EBaseException("MoveRecordByNumber",
                         "MoveRecordByNumber: не найдена перемещаемая запись: ИД=" + std::to_string(operationID));
  // Numbers are exchanged pairwise, so the set is walked by record, not by position: every edit
  // reorders the index.
  std::vector<RecBuf> order = data->VisibleRecords();
  // Taken right after Locate, while the moved operation is current. The loop keeps returning to it
  // by this handle, which stays usable when its number changes.
  const RecBuf moved = data->CurrentRecord();
  size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), moved) - order.begin());
  const int32_t step = shift < 0 ? -1 : 1;
  // Raised only when not even one step is possible. A shift that is merely too long is cut short
  // by the loop: the second of three operations moved by 5 takes one step and ends last.
  if (shift != 0 && at + 1 >= order.size())
    throw EBaseException("MoveRecordByNumber", std::string("MoveRecordByNumber: операция ИД=") + std::to_string(operationID) +
                                                   (step > 0 ? " уже последняя" : " уже первая") + " в заявке");
  // Each pass trades numbers with the next record of the snapshot. With A=1, B=2, C=3 and A
  // shifted by 2, the first pass gives B=1, A=2 and the second C=2, A=3, so the order becomes B,
  // C, A. Subtracting `step` brings both positive and negative shifts towards 0.
  for (; shift != 0 && at + 1 < order.size(); shift -= step) {
    const RecBuf neighbour = order[++at];
    data->GotoRecord(moved);
    // Read anew in every pass, because the previous exchange gave the moved record a different
    // number.
    const int64_t own = data->FieldByName("НомерОперации").AsInteger();
    data->GotoRecord(neighbour);
    const int64_t theirs = data->FieldByName("НомерОперации").AsInteger();
    data->Edit();
    data->FieldByName("НомерОперации").SetAsInteger(own);
    data->Post();
    data->GotoRecord(moved);
    data->Edit();
    data->FieldByName("НомерОперации").SetAsInteger(theirs);
    data->Post();
  }
  // The last edit or a skipped loop may leave the cursor unclear to the caller, so the moved
  // operation is explicitly made current.
  data->GotoRecord(moved);
}

// Works in two phases: the new priorities are calculated from the snapshot, then written. Only
// requests with a block can be the neighbour, so rejected ones and those without operations on
// `alias` are stepped over.
void SwapRequestPriority(ILayer& requests, int64_t requestID, const std::string& alias) {
  const std::vector<TRequestRow> rows = RequestsInBlockOrder(requests, alias);
  const auto moved = std::find_if(rows.begin(), rows.end(), [&](const TRequestRow& row) { return row.id == requestID; });
  if (moved == rows.end()) return;
  int64_t previousPriority = 0;
  int64_t previousID = 0;
  bool hasPrevious = false;
  std::vector<std::pair<int64_t, int64_t>> writes;
  int64_t remaining = static_cast<int64_t>(rows.size());
  // `remaining` drops for skipped rows as well, so the values handed out keep falling from left to
  // right. Take four blocks P, Q, R, S, all with priority 0, and move R: P gets 4 and Q gets 3,
  // then Q and R swap, leaving P=4, R=3, Q=0, S=0.
  for (auto row = rows.begin(); row != moved; ++row, --remaining) {
    if (!row->block) continue;
    // Overwritten by every block passed, so after the loop these hold the one nearest to the moved
    // request.
    previousPriority = row->priority;
    previousID = row->id;
    hasPrevious = true;
    if (previousPriority == 0) {
      previousPriority = remaining;
      writes.emplace_back(row->id, remaining);
    }
  }
  // The request is already the first block. Since nothing has been written yet, leaving here
  // changes no priority.
  if (!hasPrevious) return;
  TStaticSet& data = *requests.GetData();
  // WritePriority moves the cursor with each Locate; the bookmark returns it to where it stood
  // before the writes, provided it is still valid.
  const TBookmark back = data.GetBookmark();
  // These fill-ins have to precede the swap. The neighbour may be among them, and writing its
  // fill-in last would overwrite the priority it has just received from the moved request.
  for (const auto& [id, priority] : writes) WritePriority(data, id, priority);
  WritePriority(data, previousID, moved->priority);
  WritePriority(data, requestID, previousPriority);
  if (data.BookmarkValid(back)) data.GotoBookmark(back);
}

void TAppendModificationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TAppendModificationInTruncTable";
  CheckRequiredParams(self, params,
                      {"Поправки", "ОписанияОпераций", "Таблица", "СписокПоправок", "ИмяПоправки", "ПроставитьЛС",
                       "ИмяОперации", "ЛСЗаявки"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(self, params, "ОписанияОпераций");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  // Parsed ahead of any change, so a code that is not a number stops the command before a request
  // is appended.
  const std::vector<int32_t> codes = TypeCodes(self, params->Get_AsString("СписокПоправок"));
  const std::string alias = AliasOf(*table);
  TStaticSet& data = TableData(*requests, self + ".Perform", "Поправки.Data");
  // Computed before Append, because HighestNumber moves the cursor from record to record and would
  // leave the new one.
  const int64_t number = HighestNumber(data) + 1;
  data.Append();
  data.FieldByName("Номер").SetAsInteger(number);
  data.FieldByName("Основание").SetAsString(params->Get_AsString("ИмяПоправки"));
  if (TField* created = data.FindField("ДатаСоздания")) created->SetAsInteger(DateEx(Today()));
  // A layer that demands the account gets it regardless of "ПроставитьЛС"; otherwise the flag
  // decides. A layer without the field is left alone.
  if (TField* account = data.FindField("FacialAccCls"); account && (account->Required() || params->Get_AsBoolean("ПроставитьЛС")))
    account->SetAsInteger(params->Get_AsInteger("ЛСЗаявки"));
  data.Post();
  ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
  requests->CommitUpdates(false);
  // With no type codes the request stays without operations, and the types layer is not even
  // created.
  if (codes.empty()) return;
  ComPtr<ILayer> types = RequiredLayersManager(self)->CreateLayer(Variant(kTypesAlias));
  types->Open(nullptr, true);
  const std::string name = params->Get_AsString("ИмяОперации");
  // The number comes from the place in the list, not from the count appended. For codes 2, 9, 5
  // with no binding for 9, the operations are numbered 1 and 3.
  for (size_t i = 0; i < codes.size(); ++i)
    AppendOperationRecord(*operations, *bindings, alias, *types, static_cast<int32_t>(i + 1), codes[i], name);
  // One commit covers the whole batch. An exception in the loop skips it, so none of the
  // operations is committed, while the request itself already is.
  operations->CommitUpdates(false);
}

void TAcceptModificationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TAcceptModificationInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ТекущееПоле", "Значение"});
  ComPtr<ILayer> amendment = RequiredLayerParam(self, params, "Поправки");
  // Only setting the acceptance asks; with "Значение" false the dialog is skipped and the action
  // runs at once.
  if (params->Get_AsBoolean("Значение") &&
      !Confirmed("Перед принятием поправки убедитесь в принятости необходимых заявок на изменение данных!! Продолжить?"))
    return;
  // The column is not consulted here: the action applies to whichever amendment the layer
  // currently stands on.
  if (ComPtr<IAction> action = ActionParam(*params)) RunActionOnCurrentRecord(*amendment, *action);
}

void TAcceptActionModifInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TAcceptActionModifInTruncTable";
  CheckRequiredParams(self, params, {"Заявки", "Таблица", "ТекущееПоле", "Значение"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Заявки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  ComPtr<ILayerFieldsDescription> keep;
  const int64_t requestID = ModifIDOfBlockColumn(FieldsOf(*table, keep), params->Get_AsString("ТекущееПоле"));
  // The Locate is what aims RunActionOnCurrentRecord at the right request. A column outside the
  // blocks, or a request no longer in the layer, ends the command quietly.
  if (requestID == -1 || !requests->GetData()->Locate("ИД", Variant(requestID))) return;
  if (ComPtr<IAction> action = ActionParam(*params)) RunActionOnCurrentRecord(*requests, *action);
}

void TDeleteModificationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TDeleteModificationInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ИмяПоля"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  ComPtr<ILayerFieldsDescription> keep;
  const int64_t requestID = ModifIDOfColumn(FieldsOf(*table, keep), params->Get_AsString("ИмяПоля"));
  if (requestID == -1) return;
  // Delete removes the current record, so a failed Locate must stop the command here or a
  // different request would be lost.
  if (!requests->GetData()->Locate("ИД", Variant(requestID)))
    throw EBaseException(self, self + ": не найдена поправка: ИД=" + std::to_string(requestID));
  requests->GetData()->Delete();
  requests->CommitUpdates(false);
}

void TMoveModificationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TMoveModificationInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ИмяПоля", "Смещение"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  TStaticSet& data = TableData(*requests, self + ".Perform", "Поправки.Data");
  ComPtr<ILayerFieldsDescription> keep;
  const int64_t requestID = ModifIDOfColumn(FieldsOf(*table, keep), params->Get_AsString("ИмяПоля"));
  const int32_t shift = params->Get_AsInteger("Смещение");
  if (shift == 0 || requestID == -1) return;
  const std::string alias = AliasOf(*table);
  // Held until the method returns, so all priority writes and the commit fall inside the bracket.
  TSetUpdateBracket updating(data);
  // Only -1 means left. Any other non-zero value means one block to the right, whatever its size.
  if (shift == -1) {
    SwapRequestPriority(*requests, requestID, alias);
  } else {
    // Moving right is moving the next block left; the next block is found from the column's
    // request, not from wherever the requests layer happens to stand.
    const std::vector<TRequestRow> rows = RequestsInBlockOrder(*requests, alias);
    auto at = std::find_if(rows.begin(), rows.end(), [&](const TRequestRow& row) { return row.id == requestID; });
    if (at == rows.end()) return;
    // Starts after the request itself and skips rows without a block. With blocks A, B, C, moving
    // A right finds B, and swapping B with its nearest earlier block, A, gives B, A, C.
    auto next = std::find_if(at + 1, rows.end(), [](const TRequestRow& row) { return row.block; });
    if (next == rows.end())
      throw EBaseException(self, self + ": заявка ИД=" + std::to_string(requestID) + " уже последняя в таблице");
    SwapRequestPriority(*requests, next->id, alias);
  }
  requests->CommitUpdates(false);
}

void TAppendOperationInTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kAppendOperation, params, {"Поправки", "ОписанияОпераций", "Таблица", "ИмяПоля", "ТипОперации"});
  ComPtr<ILayer> requests = RequiredLayerParam(kAppendOperation, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(kAppendOperation, params, "ОписанияОпераций");
  ComPtr<ILayer> table = RequiredLayerParam(kAppendOperation, params, "Таблица");
  const int32_t type = params->Get_AsInteger("ТипОперации");
  if (!bindings->GetData()) throw EStaticSetExpected("TAppendOperationInTruncTable.Perform", "OpersDef.Data (ОписанияОпераций)");
  std::string alias = AliasOf(*table);
  const TColumnOperation column = OperationOfColumn(*table, params->Get_AsString("ИмяПоля"));
  // Leaves before the name is asked, so the user is not questioned about an operation that cannot
  // be added.
  if (!column.usable) return;
  // Case matters here, unlike in AppendOperationRecord, and a missing binding raises instead of
  // being skipped. The binding found must stay current for SourceAliasOf on the next step.
  if (!LocateBinding(*bindings, type, alias, false))
    throw EBaseException(kAppendOperation, "TAppendOperationInTruncTable: не найдена привязка операций к слою " + alias);
  alias = SourceAliasOf(*bindings, alias);
  const TOperationNameAsker& asker = NameAsker();
  // A missing asker and an empty answer end the same way, in the cancellation below, and at that
  // point no record has been touched.
  const std::string name = asker ? asker() : std::string();
  if (name.empty()) throw EBaseException(kAppendOperation, kOperationNameCancelled);
  ComPtr<ILayer> operations =
      OperationsOfRequest(*requests, column.requestID, "TAppendOperationInTruncTable: не найдена поправка: ИД=");
  // The focused operation only has to exist; the new one still goes to the end. Its presence also
  // guarantees that Last below has a record to read.
  LocateOperation(*operations, column.operationID);
  TStaticSet& data = *operations->GetData();
  data.Last();
  // One above the number of the record Last stops on: after 4 comes 5.
  const int32_t number = static_cast<int32_t>(data.FieldByName("НомерОперации").AsInteger()) + 1;
  RenumberOperations(data, "НомерОперации", number);
  data.Append();
  data.FieldByName("НомерОперации").SetAsInteger(number);
  data.FieldByName("ТипОперации").SetAsInteger(type);
  data.FieldByName("Слой_Алиас").SetAsString(alias);
  data.FieldByName("ИмяОперации").SetAsString(name);
  data.Post();
  operations->CommitUpdates(false);
}

void TDeleteOperationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TDeleteOperationInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ИмяПоля"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  const TColumnOperation column = OperationOfColumn(*table, params->Get_AsString("ИмяПоля"));
  if (!column.usable) return;
  ComPtr<ILayer> operations =
      OperationsOfRequest(*requests, column.requestID, "TAppendOperationInTruncTable: не найдена поправка: ИД=");
  LocateOperation(*operations, column.operationID);
  operations->GetData()->Delete();
  // Runs after Delete, so the removed operation takes no part in the renumbering, and before the
  // commit, so both changes go out together.
  RenumberOperations(*operations->GetData(), "НомерОперации", -1);
  operations->CommitUpdates(false);
}

void TMoveOperationInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TMoveOperationInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ИмяПоля", "Смещение"});
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  const int32_t shift = params->Get_AsInteger("Смещение");
  const TColumnOperation column = OperationOfColumn(*table, params->Get_AsString("ИмяПоля"));
  if (shift == 0 || !column.usable) return;
  ComPtr<ILayer> operations = OperationsOfRequest(*requests, column.requestID, self + ": не найдена поправка: ИД=");
  // An operation already at the edge raises inside this call, which skips the commit.
  MoveRecordByNumber(*operations, column.operationID, shift);
  operations->CommitUpdates(false);
}

void RegisterTruncTableCommands() {
  auto registrator = ControllersFactory()->Registrator();
  // One instance is registered under each name and serves every run of that command, so the
  // controllers keep no fields and take all their input from the parameters.
  const std::pair<const char*, ComPtr<IController>> commands[] = {
      {"РеестрПоправок.ТаблицаПоправок.ДобавитьПоправку", MakeCom<TAppendModificationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.УстановитьПринятиеПоправки", MakeCom<TAcceptModificationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.УстановитьПринятиеЗаявки", MakeCom<TAcceptActionModifInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.УдалитьПоправку", MakeCom<TDeleteModificationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ПереместитьПоправку", MakeCom<TMoveModificationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ДобавитьОперацию", MakeCom<TAppendOperationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.УдалитьОперацию", MakeCom<TDeleteOperationInTruncTable>()},
      {"РеестрПоправок.ТаблицаПоправок.ПереместитьОперацию", MakeCom<TMoveOperationInTruncTable>()},
  };
  for (const auto& [name, controller] : commands) registrator->RegisterInstance(name, controller);
}

}  // namespace mv
