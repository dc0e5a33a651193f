/*
 * Defines how the amendments table's generated columns are named and placed, and reads requests
 * and operations back out of those names and positions. Each request owns a block of positions, in
 * which sums and operations take smaller steps; the iterator probes the field descriptions at
 * these positions and makes one descriptor per operation. A descriptor holds only identifiers and
 * shared layers, and finds its rows anew on each request for them. The rest parses mapping texts,
 * traces a column back to its request or operation, and renumbers operations. Builders and readers
 * must agree on prefixes and steps, so change them together.
 */
#include "amendments/uTruncTableModel.h"

#include <algorithm>
#include <charconv>

#include "amendments/uModificationEntityAdapters.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kOperInfo = "TTruncTableOperInfo";

// Both ends are allowed. Positions are sums of steps, so an index out of range could land on a
// position that belongs to another column.
void CheckLimit(int32_t value, int32_t low, int32_t high, const char* what) {
  if (value < low || value > high)
    throw EIllegalArgumentException("uTruncTable", std::string("Таблица поправок: ") + what + " " + std::to_string(value) +
                                                       " вне допустимых пределов " + std::to_string(low) + "…" +
                                                       std::to_string(high));
}

// The integer after the first `marker` in `name`.
int64_t NumberAfter(const std::string& caller, const std::string& name, const std::string& marker) {
  // The name must contain the marker; the callers test for it first. "S_opd_57" with "_opd_" gives
  // 57.
  return WholeNumberOf(caller, name.substr(name.find(marker) + marker.size()));
}

}  // namespace

EStaticSetExpected::EStaticSetExpected(const std::string& method, const std::string& dataName)
    : EBaseException("uTruncTable", method + ": в " + dataName + " требуется TStaticSet", method) {}

// For callers that cannot go on without a set: they get a reference, or an error naming the method
// and the data, and need no null test.
TStaticSet& TableData(ILayer& table, const std::string& method, const std::string& dataName) {
  TStaticSet* data = table.GetData();
  if (!data) throw EStaticSetExpected(method, dataName);
  return *data;
}

// Request 12 gives "_mod12". HasNext and RequestOfBlock cut off exactly four characters to get the
// number back, so the prefix must keep that length.
std::string RequestTitleColumn(int64_t requestID) { return "_mod" + std::to_string(requestID); }
std::string RequestChangeColumn(const std::string& sum, int64_t requestID) {
  return "_oper_title" + sum + "_" + std::to_string(requestID);
}
// The "_opd_" part is how the iterator and OperIDOfColumn tell a data column from the others and
// find its operation number.
std::string OperationDataColumn(const std::string& sum, int64_t operationID) {
  return sum + "_opd_" + std::to_string(operationID);
}
std::string OperationResultColumn(const std::string& sum, int64_t operationID) {
  return "_op_sum" + sum + "_" + std::to_string(operationID);
}

int32_t BlockTitlePosition(int32_t block) {
  CheckLimit(block, 1, kTruncMaxBlocks, "номер блока заявки");
  // Blocks count from 1. The title stands on the block's first position, which RequestOfBlock
  // relies on when it rounds a position down.
  return kGeneratedPositionBase + block * kTruncBlockStep;
}

int32_t ChangeColumnPosition(int32_t block, int32_t sumIndex) {
  CheckLimit(sumIndex, 1, kTruncMaxSumIndex, "номер поля суммы");
  return BlockTitlePosition(block) + sumIndex * kTruncSumStep;
}

int32_t OperationDataPosition(int32_t block, int32_t sumIndex, int32_t operation) {
  CheckLimit(operation, 1, kTruncMaxOperations, "номер операции в заявке");
  // The operation's column is offset from the change column of the same sum, so block and sum
  // index are checked by the calls below this one.
  return ChangeColumnPosition(block, sumIndex) + operation * kTruncOperationStep;
}

int32_t LastColumnPosition(int32_t block, int32_t lastIndex) {
  // Unlike blocks, sums and operations, the last columns count from 0, hence the upper limit of
  // one less than their number.
  CheckLimit(lastIndex, 0, kTruncMaxLastColumns - 1, "номер итоговой колонки заявки");
  return BlockTitlePosition(block) + kTruncLastColumnsOffset + lastIndex * kTruncSumStep;
}

void CheckSumFieldName(const std::string& caller, const std::string& name) {
  // The dot is refused separately, so a dotted name fails whatever the identifier test accepts.
  if (name.empty() || name.find('.') != std::string::npos || !IsPlainIdentifier(name))
    throw EIllegalArgumentException(caller, caller + ": недопустимое имя поля суммы \"" + name + "\"");
}

std::vector<std::string> ReadSumFieldList(const std::string& caller, const std::string& list) {
  std::vector<std::string> sums;
  for (const std::string& item : SplitText(list, ',')) {
    const std::string name = Trim(item);
    // Blank items are dropped, order and duplicates are kept: "A, ,B,A" gives A, B, A.
    if (name.empty()) continue;
    CheckSumFieldName(caller, name);
    sums.push_back(name);
  }
  return sums;
}

// Accepts the whole text or nothing: "12" and "-3" pass, while "", " 12", "+12", "12a" and numbers
// beyond 64 bits raise the error. Spaces are not skipped, so callers trim first.
int64_t WholeNumberOf(const std::string& caller, const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end)
    throw EIllegalArgumentException(caller, caller + ": \"" + text + "\" не является целым числом");
  return value;
}

// --- Operation types ----------------------------------------------------------------------------

void TAddOperationType::GetLinkNames(std::string& baseLink, std::string& dataLink, std::string& handler) {
  baseLink = "Value1";
  dataLink = "Value2";
  handler = "ActiveSum";
}

void TPercentOperationType::GetLinkNames(std::string& baseLink, std::string& dataLink, std::string& handler) {
  baseLink = "Value";
  dataLink = "Percent";
  handler = "PercentValueWithNull";
}

ComPtr<ITruncTableOperationType> CreateOperationType(int32_t code) {
  if (code == 1) return MakeCom<TPercentOperationType>();
  if (code == 2) return MakeCom<TAddOperationType>();
  // An unknown code is no error here; GetOperationType passes the null on, so its callers have to
  // test for it.
  return nullptr;
}

// --- Operation descriptor -------------------------------------------------------------------------

TTruncTableOperInfo::TTruncTableOperInfo(ComPtr<ILayer> table, ComPtr<ILayer> requests, ComPtr<ILayer> bindings,
                                         int64_t requestID, int64_t operationID)
    : table_(std::move(table)), requests_(std::move(requests)), bindings_(std::move(bindings)), requestID_(requestID),
      operationID_(operationID) {}

ComPtr<ILayer> TTruncTableOperInfo::GetModification() {
  if (!requests_) throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetModification: не задан слой поправок");
  // Returns the shared requests layer itself, moved to this request's row. Asking another
  // descriptor for its request moves the same layer, so read what is needed before that.
  if (!requests_->GetData()->Locate("ИД", Variant(requestID_)))
    throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetModification: не найдена поправка ИД=" + std::to_string(requestID_));
  return requests_;
}

ComPtr<ILayer> TTruncTableOperInfo::GetOperation() {
  // Going through GetModification puts the requests on the right row before their operations
  // detail is taken.
  ComPtr<ILayer> operations = GetModification()->GetDetail("Операции", false, false);
  if (!operations->GetData()->Locate("ИД", Variant(operationID_)))
    throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetOperation: не найдена операция ИД=" + std::to_string(operationID_));
  return operations;
}

ComPtr<ILayer> TTruncTableOperInfo::GetOperationDef() {
  if (!bindings_) throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetOperationDef: не задан слой описаний операций");
  // The type is stored in the operation's row, so this call moves the requests, the operations and
  // the bindings. Type and alias are both needed, as one type can be bound to several layers.
  const int64_t type = GetOperation()->GetData()->FieldByName("ТипОперации").AsInteger();
  const std::string alias = table_->GetDescription()->Get_Alias();
  if (!bindings_->GetData()->Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(type), Variant(alias)}),
                                    LocateOptions{true, false}))
    throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetOperationDef: не найдено описание операции для слоя");
  return bindings_;
}

// Gives null for a null pointer and for a handler of another class, so callers can test the result
// and skip foreign handlers.
TLinkedFieldInfo* AsLinkedFieldInfo(IUnknown* handler) { return dynamic_cast<TLinkedFieldInfo*>(handler); }

ComPtr<ILinkedFieldHandler> TTruncTableOperInfo::GetSummaCalculator() {
  if (!table_) throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetSummaCalculator: не задан слой таблицы");
  const std::string name = GetResultFieldName();
  ComPtr<IStringKeyMap> handlers = table_->GetCustomizer()->LinkedFieldsList();
  // An entry with the right name that is not a linked field handler is passed over, and the search
  // goes on to the error below.
  for (const std::string& key : handlers->Keys())
    if (SameText(key, name))
      if (auto handler = QueryAs<ILinkedFieldHandler>(handlers->Get(key).Get())) return handler;
  throw EBaseException(kOperInfo, "TTruncTableOperInfo.GetSummaCalculator: нет обработчика поля " + name);
}

std::string TTruncTableOperInfo::GetOperationParam(const std::string& name) {
  // GetOperationDef leaves the bindings on this operation's row, so the parameters detail and the
  // type in the error text both belong to it.
  ComPtr<ILayer> binding = GetOperationDef();
  ComPtr<ILayer> params = binding->GetDetail("Параметры", false, false);
  TStaticSet& data = *params->GetData();
  if (!data.Locate("ИмяПараметра", Variant(name), LocateOptions{true, false})) {
    const int64_t type = binding->GetData()->FieldByName("ТипОперации").AsInteger();
    throw EBaseException(kOperInfo, "В описании операции " + std::to_string(type) + " для слоя \"" +
                                        table_->GetDescription()->Get_Alias() + "\" не задан параметр \"" + name + "\"");
  }
  return data.FieldByName("ЗначениеПараметра").AsString();
}

ComPtr<ITruncTableOperationType> TTruncTableOperInfo::GetOperationType() {
  return CreateOperationType(static_cast<int32_t>(GetOperation()->GetData()->FieldByName("ТипОперации").AsInteger()));
}

// --- Iterator -------------------------------------------------------------------------------------

TTruncTableOperIterator::TTruncTableOperIterator(ComPtr<ILayer> table, ComPtr<ILayer> bindings, ComPtr<ILayer> requests)
    : table_(std::move(table)), bindings_(std::move(bindings)), requests_(std::move(requests)),
      fields_(table_->GetDescription()->Fields()) {}

int32_t TTruncTableOperIterator::CurrentPosition() const {
  // The same position as OperationDataPosition(block_, 1, operation_), without the limit checks.
  // The first sum's column is enough to find an operation, as the identifier in its name is all
  // that is read.
  return kGeneratedPositionBase + block_ * kTruncBlockStep + kTruncSumStep + operation_ * kTruncOperationStep;
}

namespace {
// Besides answering, this leaves the descriptions on the field it found; callers read
// Get_FieldName straight afterwards and depend on that.
bool HasFieldAt(ILayerFieldsDescription& fields, int32_t position) {
  return fields.Locate("FieldPosition", Variant(position));
}
}  // namespace

bool TTruncTableOperIterator::HasNext() {
  // Stays in the current block while it has another operation. Repeated calls do not advance; only
  // NextOperation does.
  if (operation_ <= kTruncMaxOperations && HasFieldAt(*fields_, CurrentPosition())) return true;
  if (block_ >= kTruncMaxBlocks) return false;
  if (!HasFieldAt(*fields_, kGeneratedPositionBase + (block_ + 1) * kTruncBlockStep)) return false;
  const std::string title = fields_->Get_FieldName();
  // The cut is held to the title's length because substr throws beyond it; a title that is too
  // short becomes "" and gets WholeNumberOf's error instead.
  requestID_ = WholeNumberOf("TTruncTableOperIterator.HasNext", title.substr(std::min<size_t>(4, title.size())));
  // The block is entered only once its request number has been read, and operations start again
  // from 1.
  ++block_;
  operation_ = 1;
  return HasFieldAt(*fields_, CurrentPosition());
}

ComPtr<ITruncTableOperInfo> TTruncTableOperIterator::NextOperation() {
  // The field is looked up again because the shared descriptions may have been moved since
  // HasNext, and the name below is read from their current field.
  if (block_ < 1 || operation_ > kTruncMaxOperations || !HasFieldAt(*fields_, CurrentPosition()))
    throw EBaseException(ClassName(), "TTruncTableOperIterator.Next: внутренняя ошибка итератора");
  const std::string name = fields_->Get_FieldName();
  if (name.find("_opd_") == std::string::npos)
    throw EBaseException(ClassName(), "TTruncTableOperIterator.Next: внутренняя ошибка итератора");
  const int64_t operationID = NumberAfter("TTruncTableOperIterator.Next", name, "_opd_");
  // Advances only after the identifier was read, so a failure leaves the iterator on the same
  // operation.
  ++operation_;
  return MakeCom<TTruncTableOperInfo>(table_, requests_, bindings_, requestID_, operationID);
}

ComPtr<IUnknown> TTruncTableOperIterator::Next() { return NextOperation(); }

void TTruncTableOperIterator::Remove() { throw ENotImplemented(ClassName(), "Remove", "Remove"); }

std::vector<ComPtr<ITruncTableOperInfo>> TableOperations(ComPtr<ILayer> table, ComPtr<ILayer> bindings,
                                                         ComPtr<ILayer> requests) {
  // Collecting first lets callers move the field descriptions freely while they go through the
  // result. The descriptors share the three layers, so using one moves the rows seen by the
  // others.
  std::vector<ComPtr<ITruncTableOperInfo>> operations;
  auto walk = MakeCom<TTruncTableOperIterator>(std::move(table), std::move(bindings), std::move(requests));
  while (walk->HasNext()) operations.push_back(walk->NextOperation());
  return operations;
}

// --- Sums helper ----------------------------------------------------------------------------------

void TTruncTableSumsHelper::AddLastColumn(int64_t requestID, const std::string& sum, const std::string& column) {
  const auto found = std::find(requests_.begin(), requests_.end(), std::to_string(requestID));
  if (found == requests_.end())
    throw EIndexOutOfBoundsException(ClassName(), "Заявка " + std::to_string(requestID) + " не найдена в списке", "AddLastColumn");
  // lines_ runs parallel to requests_ and is sized only when the first column is added; entries
  // already there are kept.
  lines_.resize(requests_.size());
  lines_[static_cast<size_t>(found - requests_.begin())].emplace_back(sum, column);
}

std::string TTruncTableSumsHelper::LastColumn(size_t index, const std::string& sum) {
  // Holds for an index out of range and for a helper that was given no columns yet.
  if (index >= lines_.size()) return {};
  std::string column;
  // The search does not stop at a match, so the column added last for a sum wins: after "a" and
  // then "b", the answer is "b".
  for (const auto& [name, value] : lines_[index])
    if (name == sum) column = value;
  return column;
}

// --- Free routines --------------------------------------------------------------------------------

void GetBindingParameter(const std::string& alias, int32_t typeCode, const std::string& name, std::string& value) {
  // Only the first binding with this type and alias is looked at. When it lacks the parameter,
  // `value` keeps what the caller put in it; the error is raised only when there is no such
  // binding.
  ComPtr<IList> bindings =
      CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName)->GetEntityList(kOperationBindingsLayer);
  for (int32_t i = 0; bindings && i < bindings->Size(); ++i) {
    auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(i).Get());
    if (!binding || binding->GetOperationType() != typeCode || binding->GetLayerAlias() != alias) continue;
    ComPtr<IList> params = binding->GetParams();
    for (int32_t k = 0; params && k < params->Size(); ++k)
      if (auto param = QueryAs<IOperationBindingParamRecord>(params->Get(k).Get()); param && param->GetParamName() == name)
        value = param->GetParamValue();
    return;
  }
  throw EBaseException("uTruncTable", "Не найдена привязка операции к слою:\r\nКод операции = " + std::to_string(typeCode) +
                                          "\r\nАлиас слоя = \"" + alias + "\"");
}

std::vector<TNamePair> ReadMappingPairs(const std::string& caller, const std::string& mapping) {
  std::vector<TNamePair> pairs;
  for (const std::string& item : SplitText(mapping, ',')) {
    const std::string text = Trim(item);
    if (text.empty()) continue;
    const size_t equals = text.find('=');
    // "A=B, C" gives the pairs A/B and C/"". Without an equals sign substr takes the whole text as
    // the name.
    TNamePair pair{Trim(text.substr(0, equals)),
                      equals == std::string::npos ? std::string() : Trim(text.substr(equals + 1))};
    // An empty side is let through; a filled one must be a plain identifier, since these names end
    // up in column names and option texts.
    for (const std::string* side : {&pair.name, &pair.value})
      if (!side->empty() && !IsPlainIdentifier(*side))
        throw EIllegalArgumentException(caller, caller + ": недопустимое имя поля в сопоставлении \"" + text + "\"");
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::vector<std::string> GetBindingKeyNames(const std::string& alias, int32_t typeCode) {
  std::string keys;
  // `keys` starts empty, so a binding without this parameter gives an empty list, while a missing
  // binding raises.
  GetBindingParameter(alias, typeCode, "Маппинг.Ключи", keys);
  std::vector<std::string> names;
  for (TNamePair& pair : ReadMappingPairs("GetBindingKeyNames", keys)) names.push_back(std::move(pair.name));
  return names;
}

std::vector<std::string> GetOperationDataColumns(const std::string& alias, int32_t typeCode,
                                                 ITruncTableOperInfo& operation) {
  std::string params;
  GetBindingParameter(alias, typeCode, "Маппинг.Параметры", params);
  std::vector<std::string> columns;
  for (const TNamePair& pair : ReadMappingPairs("GetOperationDataColumns", params)) {
    // The sum name has to be set before the column name is asked for. The operation keeps the last
    // pair's name after the return.
    operation.SetSumName(pair.name);
    columns.push_back(operation.GetDataFieldName());
  }
  return columns;
}

// Turns "name=value" lines into option text. For "A=B" and "C=D", mode 0 with ',' gives "A,C",
// mode 1 gives "A=Sum(A);C=Sum(C)" and mode 2 gives "A=Sum(B);C=Sum(D)". The separator matters in
// mode 0 only, and any other mode gives an empty text.
std::string BuildPairList(const std::vector<std::string>& lines, int32_t mode, char separator) {
  if (mode < 0 || mode > 2) return {};
  std::string text;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    if (mode == 0) text += name + separator;
    else text += name + "=Sum(" + (mode == 1 ? name : value) + ");";
  }
  // Each item ends with its separator, so one character is surplus; an empty text has none to
  // remove.
  if (!text.empty()) text.pop_back();
  return text;
}

bool LineKeysEditable(ILayer& table) {
  TStaticSet& data = *table.GetData();
  // The field is optional: when it is missing, null or holds another value, the set's insert state
  // decides.
  if (TField* group = data.FindField("UpdateGroupIndex"); group && !group->IsNull() && group->AsInteger() == -1) return true;
  return data.State() == DataSetState::Insert;
}

namespace {
// The block position p of a described field, or nothing for names that are no block column.
bool BlockPositionOf(ILayerFieldsDescription& fields, const std::string& fieldName, int32_t& position) {
  // Find also moves the descriptions to the field, and the position is read from there. `position`
  // is left as it was when the answer is false.
  if (SameText(fieldName, kTruncHeaderColumn) || !fields.Find(fieldName)) return false;
  position = fields.Get_FieldPosition();
  return true;
}

int64_t RequestOfBlock(ILayerFieldsDescription& fields, int32_t position) {
  // Integer division rounds down to the block's title: were the step 100, position 437 would give
  // 400. The descriptions are left on that title column.
  if (!HasFieldAt(fields, position / kTruncBlockStep * kTruncBlockStep)) return -1;
  const std::string title = fields.Get_FieldName();
  if (title.size() <= 4) return -1;
  return WholeNumberOf("ModifIDOfColumn", title.substr(4));
}
}  // namespace

int64_t ModifIDOfColumn(ILayerFieldsDescription& fields, const std::string& fieldName) {
  int32_t position = 0;
  // Division drops the lower digits, so positions 990000000 to 999999999 pass and an ordinary
  // column at 120 gives 0 and -1.
  if (!BlockPositionOf(fields, fieldName, position) || position / 10000000 != 99) return -1;
  return RequestOfBlock(fields, position);
}

int64_t ModifIDOfBlockColumn(ILayerFieldsDescription& fields, const std::string& fieldName) {
  int32_t position = 0;
  // The block number is read from the last two digits of the quotient, and 0 means outside any
  // block. Unlike ModifIDOfColumn, this does not look at the leading 99.
  if (!BlockPositionOf(fields, fieldName, position) || position / kTruncBlockStep % 100 < 1) return -1;
  return RequestOfBlock(fields, position);
}

int64_t OperIDOfColumn(ILayerFieldsDescription& fields, const std::string& fieldName) {
  // Title, change and result columns carry no "_opd_" and give -1, as does a name that is not
  // described.
  if (fieldName.find("_opd_") == std::string::npos || !fields.Find(fieldName)) return -1;
  return NumberAfter("OperIDOfColumn", fields.Get_FieldName(), "_opd_");
}

void SetReverseLinkForField(ILayer& layer, const std::string& fieldName) {
  ComPtr<IStringKeyMap> handlers = layer.GetCustomizer()->LinkedFieldsList();
  for (const std::string& key : handlers->Keys())
    if (TLinkedFieldInfo* handler = AsLinkedFieldInfo(handlers->Get(key).Get()))
      for (const auto& link : handler->Links())
        if (SameText(link->fieldName, fieldName)) link->flags = LinkFlags::Reverse;
}

void RenumberOperations(TStaticSet& data, const std::string& numberField, int32_t freeNumber) {
  const std::string index = data.IndexFieldNames();
  const uint32_t kinds = data.UpdateRecordTypes();
  struct Restore {
    TStaticSet& data;
    std::string index;
    uint32_t kinds;
    ~Restore() {
      // An error between Edit and Post leaves the row in edit; it is cancelled before the record
      // filter and the index are put back.
      if (data.State() == DataSetState::Edit) data.Cancel();
      data.SetUpdateRecordTypes(kinds);
      data.SetIndexFieldNames(index);
    }
  } restore{data, index, kinds};
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  data.SetIndexFieldNames(numberField);
  std::vector<int64_t> ids;
  // The identifiers are gathered in number order first, because writing the indexed number during
  // the walk would move rows under it.
  for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID").AsInteger());
  const int32_t count = static_cast<int32_t>(ids.size());
  // A free number counts only from 2 up to the row count; with 1, or a number past the end, the
  // rows simply get 1 to count.
  const bool gap = freeNumber >= 2 && freeNumber <= count;
  // From here the index no longer depends on the field being written, so a changed number does not
  // shift the rows.
  data.SetIndexFieldNames("ID");
  for (int32_t n = 1; n <= count; ++n) {
    // With four rows and free number 3 the rows get 1, 2, 4 and 5, which leaves 3 open.
    const int32_t meant = gap && n >= freeNumber ? n + 1 : n;
    if (!data.Locate("ID", Variant(ids[static_cast<size_t>(n - 1)]))) continue;
    TField& number = data.FieldByName(numberField);
    // Rows that already have the right number are not edited, so they do not turn into changed
    // records.
    if (!number.IsNull() && number.AsInteger() == meant) continue;
    data.Edit();
    number.SetAsInteger(meant);
    data.Post();
  }
}

void TAcceptModifLockEditing::Execute(IParamValues* params) {
  constexpr const char* kSender = "TAcceptModifLockEditing";
  CheckRequiredParams(kSender, params, {"Слой", "ИмяПоля"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Слой");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // For a request's column this also leaves the descriptions on the block's title, so the
  // read-only test below is about the whole request, not the named field. For other columns
  // "Результат" is left untouched.
  if (ModifIDOfColumn(*fields, params->Get_AsString("ИмяПоля")) == -1) return;
  params->Set_Value("Результат", Variant(!fields->IsEffectiveReadOnly()));
}

}  // namespace mv
