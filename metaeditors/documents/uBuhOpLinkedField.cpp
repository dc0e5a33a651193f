/*
 * Keeps a record's operation code within a list read from InterfacesBuhOp. ReadXmlElement supplies
 * the class and detail numbers the query is bound to, and SetContext the tools interface
 * DefaultOperation falls back on, so both come before the record work. BeforePost,
 * ValidateMainField and DialogFilter draw on the one set AllowedOperations holds; they share its
 * cursor too, so none may count on where another left it.
 */
#include "metaeditors/documents/uBuhOpLinkedField.h"

#include "metaeditors/documents/uHostInterfaces.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TBuhOpLinkedField";
constexpr int32_t kDefaultsScope = 60;
constexpr int32_t kDefaultOperationSetting = 15;

// "12" gives 12; a missing attribute and a text CheckedIds drops, such as "12a", both give
// kNotGiven.
int32_t IntegerAttribute(const TXmlNode& element, const char* name) {
  const std::optional<std::string> text = element.Attribute(name);
  const std::vector<int64_t> value = text ? CheckedIds({*text}, kSender) : std::vector<int64_t>{};
  return value.empty() ? kNotGiven : static_cast<int32_t>(value.front());
}

}  // namespace

void TBuhOpLinkedField::ReadXmlElement(const TXmlNode& element) {
  documentClass_ = IntegerAttribute(element, "DocID");
  detailNumber_ = IntegerAttribute(element, "DetailNumber");
  // The held set was queried with the previous numbers, so it goes and the next use reads again.
  allowed_.reset();
}

void TBuhOpLinkedField::SetContext(ComPtr<IUnknown> context) {
  TDocLinkedFieldInfo::SetContext(context);
  tools_ = QueryAs<IDBTools>(context);
  // Failing here lets DefaultOperation use tools_ without a check of its own.
  if (!tools_) throw EBaseException(kSender, "TBuhOpLinkedField.Create: не удается получить интерфейс IDBTools", "SetContext");
}

TStaticSet& TBuhOpLinkedField::AllowedOperations() {
  if (allowed_) return *allowed_;
  // The set reaches allowed_ only after Open succeeds; if Open throws, the next call tries again
  // instead of finding a half-made set.
  auto allowed = std::make_unique<TStaticSet>();
  allowed->SetQueryManager(Queries());
  // Without a detail number the list covers the class's operations for all details; the condition
  // and its parameter must be added together.
  const bool byDetail = detailNumber_ != kNotGiven;
  allowed->SetSQL(std::string("[PumpData]{select BuhOperationCls, DetailNumber, BuhOperationPriority  from InterfacesBuhOp"
                              "  where (InterfaceCls = @ItfCls)") +
                  (byDetail ? " and (DetailNumber = @DetNumber) " : "") + "  order by BuhOperationPriority ASC}");
  allowed->SetParam("ItfCls", std::to_string(documentClass_));
  if (byDetail) allowed->SetParam("DetNumber", std::to_string(detailNumber_));
  allowed->Open();
  allowed_ = std::move(allowed);
  return *allowed_;
}

std::string TBuhOpLinkedField::DefaultOperation() {
  if (documentClass_ != kNotGiven) {
    TStaticSet& allowed = AllowedOperations();
    allowed.First();
    // Only the first row is considered: if its priority is null, the workplace setting decides.
    if (!allowed.IsEmpty() && !allowed.FieldByName("BuhOperationPriority").IsNull())
      return allowed.FieldByName("BuhOperationCls").AsString();
  }
  std::string value;
  CheckHResult(tools_->GetConnectionSetting(kDefaultsScope, kDefaultOperationSetting, value));
  return value;
}

// Fills a null main field only, so an entered code is kept; with no default the field stays null
// and the record counts as unchanged.
bool TBuhOpLinkedField::BeforePost(TStaticSet& data) {
  TField* main = MainField(data);
  if (!main || !main->IsNull()) return false;
  const std::string operation = DefaultOperation();
  if (operation.empty()) return false;
  main->SetText(operation);
  return true;
}

bool TBuhOpLinkedField::ValidateMainField(TStaticSet& data, std::string& message) {
  TField* main = MainField(data);
  if (!main || main->IsNull()) return true;
  if (AllowedOperations().Locate("BuhOperationCls", main->Value())) return true;
  message = "Неверное значение бух. операции.";
  return false;
}

// The fixed ending follows the last comma and keeps the list well formed: codes 5 and 7 give
// "BuhOperationCls in [5,7,0,99999]", no codes give "BuhOperationCls in [0,99999]".
std::string TBuhOpLinkedField::DialogFilter() {
  std::string filter = "BuhOperationCls in [";
  TStaticSet& allowed = AllowedOperations();
  for (allowed.First(); !allowed.Eof(); allowed.Next()) filter += allowed.FieldByName("BuhOperationCls").AsString() + ",";
  return filter + "0,99999]";
}

void TBuhOpLinkedField::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) {
  if (!HasHandbook(fieldName)) return;
  ComPtr<IFilteredHandbooks> handbooks = QueryAs<IFilteredHandbooks>(Context());
  if (!handbooks) return;
  TFocusGuard focus(Context().Get());
  Variant chosen;
  if (!handbooks->ShowFiltered(kBuhOperationsHandbook, DialogFilter(), chosen)) return;
  EnsureEditing(data);
  if (ComPtr<IGridViewText> view = QueryAs<IGridViewText>(grid))
    view->SetViewText(GetMainFieldName(), std::to_string(chosen.AsInt64()));
  else
    data.FieldByName(GetMainFieldName()).SetAsInteger(chosen.AsInt64());
}

}  // namespace mv::documents
