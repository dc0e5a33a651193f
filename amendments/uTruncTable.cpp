/*
 * Rebuilds a data layer into the amendments table and puts it back if any step throws. Execute
 * validates its parameters, filters out rejected requests and takes a TTableSnapshot; Prepare then
 * closes the dataset, rewrites the fields description, customizes the layer, links the columns and
 * pumps the snapshot's rows back in. While the requests are walked, TBlocks collects the result
 * columns, because each request's chain starts from the last results of the request before it and
 * the links can be set only after Customize. Most helpers move the cursor of the one shared fields
 * description, so the current description row must be found again after calling them. The other
 * functions find the paired assembly and register the controllers.
 */
#include "amendments/uTruncTable.h"

#include <algorithm>
#include <vector>

#include "amendments/uTruncTableCommands.h"
#include "amendments/uTruncTableIndexing.h"
#include "amendments/uTruncTableInsertedLines.h"
#include "amendments/uTruncTableLineImages.h"
#include "amendments/uTruncTableRecalc.h"
#include "amendments/uTruncTableSave.h"
#include "amendments/uTruncTableUnlocks.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uParsers.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

constexpr const char* kPrepare = "TPrepareTruncTable";
constexpr const char* kBindingsAlias = "Платформа.Поправки.Операции.ПривязкаКСлоям";
constexpr int32_t kAddFieldType = 4;
constexpr int32_t kHeaderRole = 5;
constexpr int32_t kLastColumnWidth = 120;

// Both the deletion and the locking below pass over these types, so such a field keeps its
// description even when its position lies in the affected range.
bool IsDetailType(int32_t type) { return type == 13 || type == 14; }

// Removes the generated descriptions of an earlier preparation: positions from 990000000 on,
// details and references spared.
void DeleteModifFields(ILayerFieldsDescription& fields) {
  TStaticSet& data = fields.Data();
  // Names are gathered first and deleted in a second pass, because deleting while walking would
  // move the cursor the loop depends on.
  std::vector<std::string> names;
  for (fields.First(); !fields.Eof(); fields.Next())
    if (fields.Get_FieldPosition() >= kGeneratedPositionBase && !IsDetailType(fields.Get_FieldType()))
      names.push_back(fields.Get_FieldName());
  // Find puts the description on the row it names, and Delete removes that current row.
  for (const std::string& name : names)
    if (fields.Find(name)) data.Delete();
}

// Clears "LinkedField" of the descriptions whose name occurs in "," + list + ",".
void ClearLinksOfListedFields(ILayerFieldsDescription& fields, const std::string& list) {
  const std::string text = "," + list + ",";
  for (fields.First(); !fields.Eof(); fields.Next()) {
    TField& linked = fields.FieldByName("LinkedField");
    const std::string name = fields.Get_FieldName();
    // An empty name has to be excluded explicitly: a search for an empty string succeeds in any
    // text.
    if (linked.IsNull() || name.empty() || text.find(name) == std::string::npos) continue;
    fields.Edit();
    linked.Clear();
    fields.Post();
  }
}

// Runs before the generated columns are added, so it reaches only the descriptions that remain
// after DeleteModifFields. Rows without the flag are not edited at all.
void ClearRequiredFlags(ILayerFieldsDescription& fields) {
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (fields.Get_Required() == 0) continue;
    fields.Edit();
    fields.Set_Required(false);
    fields.Post();
  }
}

// The table's own fields become read-only; details and references are spared.
void LockFieldsInPositionRange(ILayerFieldsDescription& fields, int32_t low, int32_t high) {
  // Both bounds belong to the range. Prepare passes 0 to kGeneratedPositionBase - 1, so a field
  // with a negative position keeps its code, as do the system roles.
  for (fields.First(); !fields.Eof(); fields.Next()) {
    const int32_t role = fields.Get_FieldRole();
    const int32_t position = fields.Get_FieldPosition();
    if (role == FieldRole::System || role == FieldRole::HiddenSystem || IsDetailType(fields.Get_FieldType())) continue;
    if (position >= low && position <= high) SetReadOnlyCode(fields, ReadOnlyCode::Locked);
  }
}

// Fills only the four members each column needs; the rest keep the defaults of TNewColumn until
// the caller sets them.
TNewColumn DataColumn(int32_t id, std::string name, int32_t position, std::string label) {
  TNewColumn column;
  column.id = id;
  column.name = std::move(name);
  column.position = position;
  column.label = std::move(label);
  return column;
}

// Used for the table header, the request titles and the change columns, which differ from data
// columns in role and are given their type explicitly.
TNewColumn HeaderColumn(int32_t id, std::string name, int32_t position, std::string label, int32_t type) {
  TNewColumn column = DataColumn(id, std::move(name), position, std::move(label));
  column.role = kHeaderRole;
  column.type = type;
  return column;
}

// Moves the description's cursor to the field, so call it before positioning on a row to edit. An
// unknown name gives an empty label.
std::string LabelOf(ILayerFieldsDescription& fields, const std::string& name) {
  return fields.Find(name) ? fields.Get_DisplayLabel() : std::string();
}

bool MayModify(ILayer& layer, const std::string& field) {
  return layer.GetCustomizer()->CanModifyField(field, layer.GetData(), false);
}

// The binding of operation type 2 to the table's layer, opened; its "Данные.Источник" names the
// alias the operation rows record instead of the table's own.
std::string OperationsAlias(const std::string& tableAlias) {
  // An exception from the manager and an empty result are treated alike: both leave `bindings`
  // null and end in the one message below, which names the missing layer.
  ComPtr<ILayer> bindings;
  try {
    bindings = RequiredLayersManager(kPrepare)->CreateLayer(Variant(kBindingsAlias));
  } catch (const EBaseException&) {
  }
  if (!bindings)
    throw EBaseException(kPrepare, std::string("TAppendOperationInTruncTable: внутренняя ошибка не могу получить слой: ") +
                                       kBindingsAlias);
  bindings->Open(nullptr, true);
  if (!bindings->GetData()->Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(int32_t{2}), Variant(tableAlias)})))
    throw EBaseException(kPrepare, "TAppendOperationInTruncTable: не удалось обнаружить привязку операций к слою " + tableAlias);
  // The table's own alias stands when the bindings have no parameters detail or this binding has
  // no "Данные.Источник" row. A value that is found is returned as it is.
  if (!bindings->GetDescription()->Fields()->Find("Параметры")) return tableAlias;
  TStaticSet& params = *bindings->GetDetail("Параметры", false, false)->GetData();
  return params.Locate("ИмяПараметра", Variant("Данные.Источник"), LocateOptions{true, false})
             ? params.FieldByName("ЗначениеПараметра").AsString()
             : tableAlias;
}

// The requests' blocks of columns: what the walk over the requests gathers.
struct TBlocks {
  // Holds the request IDs in block order and, for each request and sum, the result column after
  // its last operation. AddRequestBlock reads it to continue the chain, and Prepare hands it to
  // AddChangeLinks.
  ComPtr<TTruncTableSumsHelper> sums = MakeCom<TTruncTableSumsHelper>();
  // Results that are followed by another operation of the same request, each once. Prepare gives
  // them their reverse links; the last result of a request goes to `sums` instead.
  std::vector<std::string> allResults;
  // Number of the latest finished block. Blocks count from 1, and 0 tells Prepare that no header
  // column is needed.
  int32_t count = 0;
};

// The columns of one request, `operations` filtered to its operations on the table.
void AddRequestBlock(ILayerFieldsDescription& fields, ILayer& requests, ILayer& operations,
                     const std::vector<std::string>& chosen, TBlocks& blocks) {
  const int32_t block = blocks.count + 1;
  const int32_t title = BlockTitlePosition(block);
  const int64_t requestID = requests.GetData()->FieldByName("ИД").AsInteger();
  // Must be read before this request's ID is pushed, since the list is never empty afterwards.
  const bool first = blocks.sums->Requests().empty();
  blocks.sums->Requests().push_back(std::to_string(requestID));
  TStaticSet& ops = *operations.GetData();
  // The walk order decides the chain: each operation computes from the result of the one before
  // it, so the rows must come by operation number.
  ops.SetIndexFieldNames("НомерОперации");
  std::vector<std::string> lastColumns;
  for (size_t j = 0; j < chosen.size(); ++j) {
    const std::string& sum = chosen[j];
    const int32_t sumIndex = static_cast<int32_t>(j + 1);
    // The first request starts from the sum field itself. A later one starts from the previous
    // request's last result: this request is already in the list, so with two entries size() - 2
    // is 0, the first request. That request surely has a last column, because requests without
    // operations never get here.
    std::string base = first ? sum : blocks.sums->LastColumn(blocks.sums->Requests().size() - 2, sum);
    int32_t ordinal = 1;
    // Next is called inside the body, because only the Eof after it tells whether the result just
    // made was the request's last. With operations 7 and 9 the sum feeds the result of 7, which
    // feeds the result of 9; the first goes to allResults, the second to lastColumns.
    for (ops.First(); !ops.Eof(); ++ordinal) {
      ComPtr<ILayer> rows = operations.GetDetail("ОписаниеОперации", false, false);
      const std::string result =
          AppendColumnForOperData(fields, operations, OperationDataPosition(block, sumIndex, ordinal), *rows, base, sum);
      base = result;
      ops.Next();
      if (ops.Eof()) {
        blocks.sums->AddLastColumn(requestID, sum, result);
        lastColumns.push_back(result);
      } else if (std::find(blocks.allResults.begin(), blocks.allResults.end(), result) == blocks.allResults.end()) {
        blocks.allResults.push_back(result);
      }
    }
    // One change column per sum and request, placed by block and sum index whatever the number of
    // operations.
    const int32_t change = ChangeColumnPosition(block, sumIndex);
    // Locked to the user (code 2) but not to its linked-field handler, which writes the change.
    TNewColumn changeColumn =
        HeaderColumn(-change - kTruncSumStep, RequestChangeColumn(sum, requestID), change, LabelOf(fields, sum), kAddFieldType);
    changeColumn.readOnly = ReadOnlyCode::RunTimeLocked;
    AppendColumn(fields, changeColumn);
  }
  const std::string number = requests.GetData()->FieldByName("Номер").AsString();
  TStaticSet& request = *requests.GetData();
  // An accepted request numbered 12 reads "Заявка №12 (Утверждена); Основание: ...". The last part
  // appears whenever the field exists, even if its text is empty.
  std::string label = "Заявка №" + number;
  if (TField* accepted = request.FindField("AcceptDate"); accepted && !accepted->IsNull()) label += " (Утверждена)";
  if (TField* reason = request.FindField("Основание")) label += "; Основание: " + reason->AsString();
  TNewColumn titleColumn = HeaderColumn(-title, RequestTitleColumn(requestID), title, label, 1);
  // The title can be edited only while the operations layer accepts new rows.
  titleColumn.readOnly = operations.GetCustomizer()->CanInsert() ? ReadOnlyCode::Editable : ReadOnlyCode::Locked;
  AppendColumn(fields, titleColumn);
  // Result columns are created hidden; only the one after the request's last operation is shown,
  // moved to its place in the block. The index t counts from 0 here, unlike sumIndex, which counts
  // from 1. `lastColumns` has one entry per chosen sum, in the same order.
  for (size_t t = 0; t < lastColumns.size(); ++t) {
    fields.FindByName(lastColumns[t]);
    fields.Edit();
    fields.SetHidden(false);
    fields.Set_FieldPosition(LastColumnPosition(block, static_cast<int32_t>(t)));
    fields.Set_Width(kLastColumnWidth);
    fields.Post();
  }
  blocks.count = block;
}

TBlocks AddRequestBlocks(ILayerFieldsDescription& fields, ILayer& requests, const std::string& alias,
                         const std::vector<std::string>& chosen) {
  TBlocks blocks;
  TStaticSet& data = *requests.GetData();
  // This order numbers the blocks and also fixes the calculation, as every block continues from
  // the last results of the block before it.
  data.SetIndexFieldNames("-Приоритет;Номер");
  const std::string filter = "(Слой_Алиас = " + QuoteExprString(alias) + ") and (ТипОперации <> 4)";
  for (data.First(); !data.Eof(); data.Next()) {
    ComPtr<ILayer> operations = requests.GetDetail("Операции", false, false);
    // The inner filter outlives the loop step on the detail layer, so it is taken off on every way
    // out: the `continue`, the normal end and an exception. The guard is declared after
    // `operations` and is therefore destroyed first, while the layer is still held.
    struct FilterOff {
      ILayer& layer;
      ~FilterOff() { layer.SetInnerFilter(""); }
    } off{*operations};
    operations->SetInnerFilter(filter);
    // A request without matching operations takes no block number and leaves no entry in `sums`,
    // so the blocks stay consecutive and the chain skips it.
    if (operations->GetData()->IsEmpty()) continue;
    AddRequestBlock(fields, requests, *operations, chosen, blocks);
  }
  return blocks;
}

// Takes the first generated position, so the next preparation deletes it with the other generated
// columns. The caption stays empty when the requests have no caption layer or it lacks the name
// field.
void AddHeaderColumn(ILayerFieldsDescription& fields, ILayer& requests) {
  std::string caption;
  if (ComPtr<ILayer> header = requests.GetCaption())
    if (TField* name = header->GetData()->FindField("ИмяПоправки")) caption = name->AsString();
  AppendColumn(fields, HeaderColumn(-kGeneratedPositionBase, kTruncHeaderColumn, kGeneratedPositionBase, caption, 1));
}

void DeleteAuthorshipFields(ILayerFieldsDescription& fields) {
  for (const char* name : {"Author", "CreaterUser", "CreateDate", "UpdaterUser", "UpdateDate"})
    if (fields.Find(name)) fields.Data().Delete();
}

// Gives 0 when the context or the variable is absent; FindPairedAssembly finds no pair for 0.
int32_t AssemblyOf(ILayer& table) {
  ComPtr<IVariables> context = table.GetContextParams();
  return context && context->Has("$Version.Сборка") ? context->Get("$Version.Сборка").AsInt32Or(0) : 0;
}

// The caption kind comes from the paired assembly's context, not from the table's own: anything
// but a need assembly is labelled as distribution.
void AddSummaryColumns(ILayerFieldsDescription& fields, IAssemblyDef& paired) {
  const bool need = paired.Get_Context().find("ТипДанных=Потребность") != std::string::npos;
  const std::string kind = need ? "Потребность" : "Распределение";
  const struct {
    const char* name;
    int32_t position;
    std::string label;
  } columns[] = {
      {"__Сумма", 1000000000, kind},
      {"__СуммаПопр", 2000000000, kind + " c поправками"},
      {"_Сумма", 1010000000, "<Планирование.ПлановыйГод> год"},
      {"_Сумма1", 1020000000, "<Планирование.ПлановыйГод1> год"},
      {"_Сумма2", 1030000000, "<Планирование.ПлановыйГод2> год"},
      {"_СуммаПопр", 2010000000, "<Планирование.ПлановыйГод> год"},
      {"_Сумма1Попр", 2020000000, "<Планирование.ПлановыйГод1> год"},
      {"_Сумма2Попр", 2030000000, "<Планирование.ПлановыйГод2> год"},
  };
  for (const auto& summary : columns) {
    // The ID is derived from the position: 1010000000 gives -1010000001. The largest position,
    // 2030000000, and its ID still fit in int32_t, whose limit is 2147483647, so higher positions
    // have little room left.
    TNewColumn column = DataColumn(-summary.position - 1, summary.name, summary.position, summary.label);
    column.aggregate = "sum";
    AppendColumn(fields, column);
  }
}

// The remembered index names that are fields of the data, joined by ";".
std::string KeepExistingFieldNames(TStaticSet& data, const std::string& names) {
  // Commas and semicolons both separate names. The sign is dropped only for the field lookup and
  // kept in the result: "-A,B;+C" without a field B gives "-A;+C". A lone sign or an empty item
  // disappears.
  std::string kept;
  std::string list = names;
  std::replace(list.begin(), list.end(), ',', ';');
  for (const std::string& item : SplitText(list, ';')) {
    const std::string name = Trim(item);
    const std::string bare = !name.empty() && (name[0] == '-' || name[0] == '+') ? name.substr(1) : name;
    if (!bare.empty() && data.FindField(bare)) kept += (kept.empty() ? "" : ";") + name;
  }
  return kept;
}

// What the table was before a preparation: its description rows and its lines with their
// pending changes. A failed preparation puts both back.
class TTableSnapshot {
 public:
  explicit TTableSnapshot(ILayer& table)
      : table_(table), fields_(table.GetDescription()->Fields()), description_(fields_->CloneFields()) {
    TStaticSet& data = *table.GetData();
    // The index is remembered by name, because the fields it refers to may be gone once the
    // description has been rewritten.
    index_ = data.IndexFieldNames();
    rows_.AssignFields(data);
    rows_.Open();
    // Deleted lines travel too, so that their deletion stays pending.
    rows_.SetUpdateRecordTypes(UpdateKinds::All);
    // With the filter off and all update kinds visible, lines the user had filtered out are copied
    // as well. Prepare refills the table from this copy alone, so a line missed here would be
    // lost.
    TViewGuard view(data);
    data.SetFilter("");
    data.SetFiltered(false);
    data.SetUpdateRecordTypes(UpdateKinds::All);
    PumpChanges(rows_, data);
  }
  TStaticSet& Rows() { return rows_; }
  const std::string& Index() const { return index_; }
  // The order matters: description first, then Customize, which works from it, and only then the
  // rows, which need the fields back in place.
  void Restore() {
    TStaticSet& described = fields_->Data();
    described.Clear();
    // The rows go in as unmodified, so restoring leaves no pending changes in the description.
    described.PumpData(description_->Data(), UpdateStatus::Unmodified);
    table_.Customize(table_.GetLayerOptions());
    TStaticSet& data = *table_.GetData();
    // The failure may have come while Prepare had the dataset closed, or after some rows were
    // already pumped, hence the opening here and the clearing below.
    if (!data.Active()) data.Open();
    data.Clear();
    PumpChanges(data, rows_);
    data.SetIndexFieldNames(KeepExistingFieldNames(data, index_));
  }

 private:
  // Members are initialised in this order, and `description_` is cloned through `fields_`, so
  // `fields_` has to stay ahead of it.
  ILayer& table_;
  ComPtr<ILayerFieldsDescription> fields_;
  ComPtr<ILayerFieldsDescription> description_;
  TStaticSet rows_;
  std::string index_;
};

void Prepare(ILayer& table, ILayer& requests, const std::vector<std::string>& chosen, const std::string& allSums,
             TTableSnapshot& snapshot) {
  ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
  TStaticSet& data = *table.GetData();
  // The dataset stays closed while its description is rewritten and is opened again just before
  // the rows return.
  data.Close();
  // Has to come before new columns are added: AppendColumn keeps a description that already
  // exists, so leftovers would survive with their old position and links.
  DeleteModifFields(*fields);
  ClearLinksOfListedFields(*fields, allSums);
  ClearRequiredFlags(*fields);
  // Locking precedes the generated columns, which set their own read-only codes.
  LockFieldsInPositionRange(*fields, 0, kGeneratedPositionBase - 1);
  const std::string alias = table.GetDescription()->Get_Alias();
  const TBlocks blocks = AddRequestBlocks(*fields, requests, OperationsAlias(alias), chosen);
  if (blocks.count > 0) AddHeaderColumn(*fields, requests);
  DeleteAuthorshipFields(*fields);
  if (ShowsPairedVersion(table))
    if (ComPtr<IAssemblyDef> paired = FindPairedAssembly(AssemblyOf(table))) AddSummaryColumns(*fields, *paired);
  // Applies the finished description to the layer. The links below work on the table and on
  // columns that exist only from here on.
  table.Customize(table.GetLayerOptions());
  // The old index could name deleted fields. It is cleared for the refill, and what is still valid
  // of it is set again once the rows are in.
  data.SetIndexFieldNames("");
  // Chosen sums and intermediate results get their reverse links directly; the last result of each
  // request reaches AddChangeLinks through `sums`.
  for (const std::string& sum : chosen) {
    SetReverseLinkForField(table, sum);
    AddChangeLinks(table, sum, *blocks.sums);
  }
  for (const std::string& result : blocks.allResults) SetReverseLinkForField(table, result);
  if (!data.Active()) data.Open();
  PumpChanges(data, snapshot.Rows());
  data.SetIndexFieldNames(KeepExistingFieldNames(data, snapshot.Index()));
  table.GetCustomizer()->SetEditMode(2);
}

}  // namespace

std::string AppendColumnForOperData(ILayerFieldsDescription& fields, ILayer& operations, int32_t position,
                                    ILayer& operationData, const std::string& baseColumn, const std::string& sum) {
  TStaticSet& operation = *operations.GetData();
  const std::string label = LabelOf(fields, sum);
  const int64_t code = operation.FieldByName("ТипОперации").AsInteger();
  ComPtr<ITruncTableOperationType> type = CreateOperationType(static_cast<int32_t>(code));
  // An unsupported type stops here, before either of the operation's columns is appended.
  if (!type) throw EBaseException("uTruncTable", "В таблице резанья не поддерживается тип операции: " + std::to_string(code));
  std::string baseLink, dataLink, handler;
  type->GetLinkNames(baseLink, dataLink, handler);
  const int64_t operationID = operation.FieldByName("ИД").AsInteger();
  const bool dataEditable = MayModify(operationData, sum);
  const std::string result = OperationResultColumn(sum, operationID);
  // The result's ID is the negated position of the data column, while the result itself stands one
  // further. For position 100 the result has ID -100 at 101 and the data column ID -101 at 100.
  // Both the data column and the base column link to -100, so a change in either reaches the
  // result's handler.
  TNewColumn resultColumn = DataColumn(-position, result, position + 1, label);
  // A locked result stays writable for its handler (code 2), so the chain still follows the sum.
  resultColumn.readOnly = dataEditable ? ReadOnlyCode::DataEditable : ReadOnlyCode::RunTimeLocked;
  resultColumn.hidden = true;
  resultColumn.aggregate = "sum";
  resultColumn.handler = handler;
  AppendColumn(fields, resultColumn);
  // The operation comes first: if its number may not be modified, the data is locked outright.
  // Otherwise the right to modify the sum in the operation's rows decides between the other two
  // codes.
  const int32_t dataReadOnly = !MayModify(operations, "НомерОперации") ? ReadOnlyCode::Locked
                               : !dataEditable                       ? ReadOnlyCode::RunTimeLocked
                                                                     : ReadOnlyCode::DataEditable;
  TNewColumn dataColumn =
      DataColumn(-position - 1, OperationDataColumn(sum, operationID), position, operation.FieldByName("ИмяОперации").AsString());
  dataColumn.type = type->GetDataFieldType();
  dataColumn.readOnly = dataReadOnly;
  dataColumn.aggregate = type->GetDataAggregate();
  dataColumn.linkedField = -position;
  dataColumn.linkedName = dataLink;
  AppendColumn(fields, dataColumn);
  // Looked up only now because appending moves the cursor; the edit below must hit the base
  // column. If it is missing, the two new columns are already in the description, and Execute's
  // snapshot removes them.
  if (!fields.Find(baseColumn))
    throw EBaseException("uTruncTable", "uTruncTable.AppendColumnForOperData: не найдено поле " + baseColumn);
  fields.Edit();
  fields.Set_LinkedField(-position);
  fields.Set_LinkedName(baseLink);
  fields.Post();
  return result;
}

bool ShowsPairedVersion(ILayer& table) {
  return ContextualProperties().Get(kShowPairedVersionProperty, nullptr, "") == "да" &&
         table.GetDescription()->Get_Alias() == kSummaryFormAlias;
}

ComPtr<IAssemblyDef> FindPairedAssembly(int32_t assemblyID) {
  constexpr int32_t kBudgetType = 50000;
  constexpr int32_t kLawType = 40000;
  auto helper = MakeCom<TVersionsHelper>();
  ComPtr<IAssemblyDef> assembly;
  // Integer division drops the last three digits, leaving the type: 50000123 / 1000 is 50000,
  // 40000123 / 1000 is 40000. A budget assembly is used itself, a law assembly through the last of
  // its budget children; other types have no pair.
  if (assemblyID / 1000 == kBudgetType) {
    assembly = helper->FindAssembly(assemblyID);
  } else if (assemblyID / 1000 == kLawType) {
    ComPtr<IList> children = helper->GetChildAssemblies(assemblyID, "", kBudgetType, false);
    if (children && !children->IsEmpty()) assembly = QueryAs<IAssemblyDef>(children->Get(children->Size() - 1).Get());
  }
  if (!assembly) return nullptr;
  const std::string properties = assembly->Get_Context();
  std::string wanted;
  // Distribution is tested first, so a context holding both marks looks for a need assembly. With
  // neither mark there is nothing to pair.
  if (properties.find("ТипДанных=Распределение") != std::string::npos) wanted = "ТипДанных=Потребность";
  else if (properties.find("ТипДанных=Потребность") != std::string::npos) wanted = "ТипДанных=Распределение";
  else return nullptr;
  ComPtr<IAssemblyDef> paired;
  ComPtr<IList> all = helper->GetAssemblies();
  // The loop does not stop at a match, so the last suitable assembly in the list wins. The
  // assembly itself is left out by its code.
  for (int32_t i = 0; all && i < all->Size(); ++i) {
    auto candidate = QueryAs<IAssemblyDef>(all->Get(i).Get());
    if (!candidate || candidate->Get_Code() == assembly->Get_Code()) continue;
    ComPtr<IAssemblyTypeDef> type = candidate->Get_AssemblyType();
    if (type && type->Get_AssemblyType() == kBudgetType && candidate->Get_Context().find(wanted) != std::string::npos)
      paired = candidate;
  }
  return paired;
}

void TPrepareTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kPrepare, params, {"Поправки", "Таблица", "ПолеСуммы", "ПоляСумм"});
  ComPtr<ILayer> requests = RequiredLayerParam(kPrepare, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(kPrepare, params, "Таблица");
  // Called for its check alone: the snapshot dereferences the table's data, so a table without a
  // usable dataset must be refused first.
  TableData(*table, "TPrepareTruncTable.Perform", "Table.Data");
  const std::vector<std::string> chosen = ReadSumFieldList(kPrepare, params->Get_AsString("ПолеСуммы"));
  // Called only for the error it raises when the column scheme has no place for that many sums;
  // the position is discarded. Nothing has been changed at this point.
  if (static_cast<int32_t>(chosen.size()) > kTruncMaxSumIndex) ChangeColumnPosition(1, static_cast<int32_t>(chosen.size()));
  // Takes the filter off the caller's requests layer on return and on any exception, including one
  // from the snapshot.
  struct RequestsFilterOff {
    ILayer& layer;
    ~RequestsFilterOff() { layer.SetInnerFilter(""); }
  } off{*requests};
  requests->SetInnerFilter("RejectDate is null");
  // Has to be taken before Prepare, which closes the dataset and rewrites the description. It
  // stands outside the try because there is nothing to restore until it is complete.
  TTableSnapshot snapshot(*table);
  try {
    Prepare(*table, *requests, chosen, params->Get_AsString("ПоляСумм"), snapshot);
  } catch (...) {
    // Any exception type is caught, the table is put back, and the same exception goes on to the
    // caller.
    snapshot.Restore();
    throw;
  }
  // Lines the user inserts take their operations' rows along when their key is corrected.
  KeepInsertedLineImages(*table->GetData());
}

// Each name gets one instance created here. TPrepareTruncTable has no fields and keeps all its
// state in locals of Execute, so repeated calls on one instance do not affect each other.
void RegisterTruncTableControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой", MakeCom<TPrepareTruncTable>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ПрименитьПоправки", MakeCom<TApplyOperationsInTruncTable>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.СформироватьЗапросНаСохранениеОпераций",
                                MakeCom<TCreateModifyQueryForTruncTable>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ПересчитатьВычислимыеСуммы", MakeCom<TRecalcSummsInTruncTable>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок", MakeCom<TAcceptModifLockEditing>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ДанныеЛинейно.ПересчитатьИтоговыеСуммы", MakeCom<TRecalcSummsInLinearData>());
  RegisterTruncTableCommands();
  RegisterTruncTableUnlocks();
  RegisterTruncTableInsertedLines();
  RegisterTruncTableIndexing();
}

}  // namespace mv
