/*
 * Fills linked fields from handbooks along two paths: LookupLinkValue answers one link for one
 * main value, while FillAllRecords reads a set of handbook rows and joins them into the dataset
 * through GroupData. Both need the collection that SetContext takes from the context. ShowHandbook
 * goes the other way and writes the user's choice into the current record. The organisation
 * handler reaches account and bank values through the "accref" field instead of the main value.
 * The classifier handler keeps the code found by BeginLookup for the lookups that follow, and the
 * income-code handler wraps both paths to add formatting.
 */
#include "engine/fields/uOrgClsLinkedFields.h"

#include <map>
#include <set>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {
constexpr const char* kOrganizations = "Organizations";
constexpr const char* kAccounts = "Accounts";
constexpr const char* kBanks = "Banks";
constexpr int32_t kExcludeBudgetOrgsSetting = 85;
constexpr const char* kBudgetOrgsSuffix = " and Org_Type<>20600";

// Link source name on the left, handbook column on the right: "KPP" is read from INN20 and
// "ORGREF" from ID.
constexpr const char* kOrgColumns =
    "ID=ID,INN=INN,KPP=INN20,NAME=NAME,ORGTYPE=ORGTYPECLS,CITY=CITY,FUID=FUID,ORGREF=ID,Org_ShortName=ShortName";
constexpr const char* kAccountColumns = "Acc=Acc,AccRef=ID,Bank_name=BankName,BankDepNumber=BankDepNumber";
constexpr const char* kClsTables =
    "FacialAccCls=FacialAcc_Cls,FinTypeCls=FinType,MeansTypeCls=MeansType,FactCls=Fact,FinSourceCls=NotifyTypes,"
    "SubKESR=KESRSubCode";

// Sources named here depend on the chosen account, so LookupLinkValue sends them to AccountValue
// and ignores the main value for them.
bool IsAccountSource(const std::string& source) {
  for (const char* name : {"accref", "acc", "bank_name", "BankDepNumber", "facialcode", "cor", "mfo"})
    if (SameText(source, name)) return true;
  return false;
}

// Null and empty both become "", so callers need a single empty() test for "no value".
std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// The one row of a table handbook with that ID into `rows`; false when there is none.
bool SelectByID(IHandBook& handbook, int64_t id, TStaticSet& rows) {
  handbook.SelectRows("(id = " + std::to_string(id) + ")", rows);
  rows.First();
  return !rows.IsEmpty();
}

// An identifier that goes into the classifier fill's statement text.
const std::string& CheckedName(const std::string& name) {
  // Table and column names are concatenated into the statement, so they are checked while its text
  // is being built; a refused name raises before SetSQL is reached.
  if (!IsPlainIdentifier(name))
    throw EIllegalArgumentException("TClsLinkedFieldInfo", "Недопустимое имя объекта базы данных: " + name,
                                    "FillAllRecords");
  return name;
}
}  // namespace

// A name outside the table stands for itself: "FactCls" gives "Fact", while an unlisted name comes
// back unchanged. Letter case is ignored in the search.
std::string GetClsName(const std::string& classifierName) {
  for (const auto& item : SplitText(kClsTables, ','))
    if (SameText(ExtractPairName(item), classifierName)) return ExtractPairValue(item, false);
  return classifierName;
}

// --- organisations ---

void TOrgLinkedFieldInfo::SetContext(ComPtr<IUnknown> context) {
  TLinkedFieldInfoEx::SetContext(context);
  collection_ = QueryAs<IHandBookCollection>(context.Get());
}

const TFieldLinkInfo* TOrgLinkedFieldInfo::LinkOf(const char* source) const {
  for (const auto& link : Links())
    if (SameText(link->sourceName, source)) return link.get();
  return nullptr;
}

// Turns a typed INN or KPP into the organisation's ID; other sources go to the inherited search.
// Whichever of the two was edited, both fields are read again from the record, so the INN link is
// required even when the KPP changed.
std::string TOrgLinkedFieldInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) {
  if (!SameText(link.sourceName, "INN") && !SameText(link.sourceName, "KPP"))
    return TLinkedFieldInfoEx::GetMainValue(data, link);
  const TFieldLinkInfo* innLink = LinkOf("INN");
  TField* innField = innLink ? LinkField(data, *innLink) : nullptr;
  if (!innField)
    throw EBaseException("TOrgLinkedFieldInfo", "TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле ИНН",
                         "GetParentValueByChild");
  const double inn = innField->AsFloat();
  const TFieldLinkInfo* kppLink = LinkOf("KPP");
  TField* kppField = kppLink ? LinkField(data, *kppLink) : nullptr;
  const std::string kpp = kppField ? kppField->Text() : std::string();
  std::string id;
  try {
    // The KPP only narrows the search: when its link, field or text is missing, the INN alone
    // decides.
    const Variant found = kpp.empty() ? collection_->Organizations()->FindID({"INN"}, {Variant(inn)})
                                      : collection_->Organizations()->FindID({"INN", "INN20"}, {Variant(inn), Variant(kpp)});
    id = TextOf(found);
  } catch (const std::exception&) {
    // A failed search is treated like an empty result, so both end in the same "does not exist"
    // message below.
    id.clear();
  }
  if (id.empty())
    throw EBaseException("TOrgLinkedFieldInfo", "Организация с указанными атрибутами не существует", "GetMainValue");
  return id;
}

// Follows the "accref" field of the current record to the account row and, for bank attributes, on
// to the bank row. A missing link, an empty reference or an unknown account gives an empty text;
// only a column absent from the row raises.
std::string TOrgLinkedFieldInfo::AccountValue(const std::string& sourceName, TStaticSet& data) {
  const TFieldLinkInfo* accRef = LinkOf("accref");
  TField* accField = accRef ? LinkField(data, *accRef) : nullptr;
  if (!accField || accField->IsNull() || !collection_) return {};
  TStaticSet account;
  if (!SelectByID(*collection_->GetHandBook(kAccounts), accField->AsInteger(), account)) return {};
  TStaticSet* row = &account;
  TStaticSet bank;
  // These two belong to the bank, so the row to read switches to the one bank_ref points to; if
  // there is no such bank, it stays the account row.
  if (SameText(sourceName, "cor") || SameText(sourceName, "mfo")) {
    TField* bankRef = account.FindField("bank_ref");
    if (bankRef && !bankRef->IsNull() && SelectByID(*collection_->GetHandBook(kBanks), bankRef->AsInteger(), bank))
      row = &bank;
  }
  const std::string column = GetCommaTextValue(kAccountColumns, sourceName);
  TField* field = row->FindField(column);
  if (!field)
    throw EBaseException("TOrgLinkedFieldInfo", "поле \"" + column + "\" не найдено в справочнике счетов",
                         "InnerGetLinkedValue");
  return field->Text();
}

void TOrgLinkedFieldInfo::LookupLinkValue(const std::string& sourceName, const std::string& mainValue,
                                          std::string& value, bool& found, TStaticSet& data) {
  // Set before any check, so an empty value is still reported as an answer, even when the main
  // value is not a number.
  found = true;
  value.clear();
  if (IsAccountSource(sourceName)) {
    value = AccountValue(sourceName, data);
    return;
  }
  int64_t id = -1;
  if (!TryStrToInt(mainValue, id) || !collection_) return;
  value = TextOf(collection_->Organizations()->GetValue(id, GetCommaTextValue(kOrgColumns, sourceName)));
}

void TOrgLinkedFieldInfo::FillAllRecords(TStaticSet& data) {
  TField* main = MainField(data);
  if (!main || !collection_) return;
  // The set drops duplicates, so one selection serves all records: main values 7, 3, 7 give "ID in
  // (3,7)". With no IDs the condition would have an empty list, hence the early return.
  std::set<int64_t> ids;
  for (data.First(); !data.Eof(); data.Next())
    if (!main->IsNull()) ids.insert(main->AsInteger());
  if (ids.empty()) return;
  std::string list;
  for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  TStaticSet organizations;
  collection_->GetHandBook(kOrganizations)->SelectRows("ID in (" + list + ")", organizations);
  const std::string& name = GetMainFieldName();
  // For a main field Org and a link OrgName with source NAME the text becomes
  // "insert=false;default=false;keys=Org;Org=ID;OrgName=NAME"; pop_back removes the last ";".
  std::string options = "insert=false;default=false;keys=" + name + ";" + name + "=ID;";
  for (const auto& link : Links()) options += link->fieldName + "=" + GetCommaTextValue(kOrgColumns, link->sourceName) + ";";
  options.pop_back();
  data.GroupData(&organizations, options);
}

void TOrgLinkedFieldInfo::WriteChoice(TStaticSet& data, const std::string& fieldName, const Variant& value) {
  TField* field = data.FindField(fieldName);
  if (!field) return;
  // The record must be in edit state before the value is set; a field missing from the dataset has
  // already been skipped without starting an edit.
  EnsureEditing(data);
  field->SetValue(value);
}

// Three dialogs are possible. An account field with the organisation known offers that
// organisation's accounts; otherwise an "accref" link brings up the combined choice of
// organisation and account; without it only an organisation is chosen. A cancelled dialog leaves
// the record untouched.
void TOrgLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  if (!collection_ || !IsFieldReadOnly(fieldName)) return;
  const Variant excludeSetting = collection_->GetSetting(kExcludeBudgetOrgsSetting);
  // The suffix begins with " and ", so it is meant to follow the condition given by DefaultFilter.
  const std::string suffix =
      !excludeSetting.IsNullOrEmpty() && excludeSetting.AsString() == "1" ? kBudgetOrgsSuffix : "";
  TField* main = MainField(data);
  const TFieldLinkInfo* link = FindLinkByField(fieldName);
  const bool accountField = link && (SameText(link->sourceName, "acc") || SameText(link->sourceName, "accref"));
  const TFieldLinkInfo* accRef = LinkOf("accref");
  if (accountField && main && !main->IsNull()) {
    auto accounts = collection_->GetHandBook(kAccounts);
    const std::string filter = "(org_ref=" + std::to_string(main->AsInteger()) + ") and " + accounts->DefaultFilter();
    int64_t account = -1;
    if (!accounts->SelectDialog(-1, filter, account)) return;
    TStaticSet row;
    if (accRef) WriteChoice(data, accRef->fieldName, Variant(account));
    if (!SelectByID(*accounts, account, row)) return;
    // The organisation is taken from the chosen account's own row, which keeps the main field and
    // the "OrgRef" link in step with the account.
    const Variant organization = row.FieldByName("Org_ref").Value();
    WriteChoice(data, GetMainFieldName(), organization);
    if (const TFieldLinkInfo* orgRef = LinkOf("OrgRef")) WriteChoice(data, orgRef->fieldName, organization);
    return;
  }
  auto organizations = collection_->GetHandBook(kOrganizations);
  const std::string filter = organizations->DefaultFilter() + suffix;
  if (accRef) {
    int64_t organization = -1, account = -1;
    if (!collection_->SelectOrganizationAndAccount(filter, organization, account)) return;
    // An account still at -1 after a confirmed dialog means that none was chosen, so the reference
    // is cleared instead of keeping an account of the previous organisation.
    WriteChoice(data, accRef->fieldName, account == -1 ? Variant::Null() : Variant(account));
    WriteChoice(data, GetMainFieldName(), Variant(organization));
    return;
  }
  int64_t organization = -1;
  if (organizations->SelectDialog(main && !main->IsNull() ? main->AsInteger() : -1, filter, organization))
    WriteChoice(data, GetMainFieldName(), Variant(organization));
}

// --- classifiers ---

void TClsLinkedFieldInfo::SetContext(ComPtr<IUnknown> context) {
  TLinkedFieldInfoEx::SetContext(context);
  collection_ = QueryAs<IHandBookCollection>(context.Get());
}

void TClsLinkedFieldInfo::SetParam(const std::string& name, const Variant& value) {
  if (SameText(name, "ClsName")) classifierName_ = TextOf(value);
}

void TClsLinkedFieldInfo::ApplyProperties(IObjectPropsAccessor* source) {
  if (!source) return;
  const Variant name = source->GetPropValue("ClsName");
  // An absent or empty property keeps the classifier set earlier, whereas SetParam called directly
  // with an empty value clears it.
  if (!name.IsNullOrEmpty()) SetParam("ClsName", name);
}

bool TClsLinkedFieldInfo::SelectCodes(const std::string& filter, std::string& codes) {
  if (!collection_) return false;
  bool confirmed = false;
  collection_->SelectClsCodes(GetClsName(classifierName_), 0, filter, codes, "", confirmed);
  return confirmed;
}

ComPtr<IHandBook> TClsLinkedFieldInfo::Classifier() const {
  // The handbook is requested by the classifier's own name; the table name from GetClsName is used
  // only by SelectCodes and FillAllRecords.
  return collection_ ? collection_->GetHandBook(classifierName_) : nullptr;
}

// Must run before LookupLinkValue, which ignores its main value argument and reads currentCode_.
// The state is reset first, so an empty, non-numeric or unknown code cannot leave the previous
// record's code in force.
void TClsLinkedFieldInfo::BeginLookup(const std::string& mainValue) {
  SetLookupFlag(false);
  currentCode_ = -1;
  int64_t code = 0;
  if (mainValue.empty() || !TryStrToInt(mainValue, code)) return;
  auto classifier = Classifier();
  if (!classifier || !classifier->CodeExists(code)) return;
  currentCode_ = code;
  SetLookupFlag(true);
}

void TClsLinkedFieldInfo::LookupLinkValue(const std::string& sourceName, const std::string&, std::string& value,
                                          bool& found, TStaticSet&) {
  found = true;
  value.clear();
  if (currentCode_ == -1) return;
  if (auto classifier = Classifier()) value = TextOf(classifier->GetValue(currentCode_, GetSourceColumn(sourceName)));
}

bool TClsLinkedFieldInfo::ValidateMainField(TStaticSet& data, std::string& message) {
  auto classifier = Classifier();
  TField* main = MainField(data);
  // Only a filled main field can fail; a null code or a dataset without that field passes.
  if (!classifier || !main || main->IsNull() || classifier->CodeExists(main->AsInteger())) return true;
  message = "Неверное значение классификатора. Поле: " + main->DisplayLabel();
  return false;
}

void TClsLinkedFieldInfo::FillAllRecords(TStaticSet& data) {
  // Without links the column list would be empty and the statement would read "select ID, from".
  if (!Queries() || Links().empty()) return;
  std::string columns;
  // Each column is aliased to the link's source name, so the grouping options below can use source
  // names even when GetSourceColumn returns a different column.
  for (const auto& link : Links())
    columns += (columns.empty() ? "" : ",") + CheckedName(GetSourceColumn(link->sourceName)) + " " +
               CheckedName(link->sourceName);
  TStaticSet classifier;
  TQueryManagerLease lease(classifier, Queries());
  classifier.SetSQL("[PumpData]{select ID," + columns + " from " + CheckedName(GetClsName(classifierName_)) + "}");
  classifier.Open();
  const std::string& name = GetMainFieldName();
  std::string options = "insert=false;default=false;keys=" + name + ";" + name + "=ID;";
  for (const auto& link : Links()) options += link->fieldName + "=" + link->sourceName + ";";
  options.pop_back();
  data.GroupData(&classifier, options);
}

void TClsLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  auto classifier = Classifier();
  if (!classifier || !IsFieldReadOnly(fieldName)) return;
  TField* main = MainField(data);
  if (!main) return;
  int64_t chosen = 0;
  // An empty main field is passed to the dialog as code 0.
  if (!classifier->SelectDialog(main->IsNull() ? 0 : main->AsInteger(), "", chosen)) return;
  EnsureEditing(data);
  main->SetAsInteger(chosen);
}

// --- income codes ---

void TKDLinkedFieldInfo::LookupLinkValue(const std::string& sourceName, const std::string& mainValue,
                                         std::string& value, bool& found, TStaticSet& data) {
  TClsLinkedFieldInfo::LookupLinkValue(sourceName, mainValue, value, found, data);
  // An empty value skips the mask and stays empty.
  if (sourceName == "KDValue" && !value.empty()) value = FormatClsStr(value, kIncomeCodeMask, true);
}

void TKDLinkedFieldInfo::FillAllRecords(TStaticSet& data) {
  std::map<RecBuf, UpdateStatus> statuses;
  // Statuses are collected before the inherited fill, because the fill and the edits below can
  // change them. They are keyed by record buffer, so each buffer must still denote the same record
  // afterwards.
  for (data.First(); !data.Eof(); data.Next()) statuses[data.CurrentRecord()] = data.GetUpdateStatus();
  TClsLinkedFieldInfo::FillAllRecords(data);
  const TFieldLinkInfo* link = FindLinkBySource("KDValue");
  TField* field = link ? LinkField(data, *link) : nullptr;
  if (!field) return;
  for (data.First(); !data.Eof(); data.Next()) {
    if (!field->IsNull()) {
      data.Edit();
      // The mask is removed before it is applied, so a value that is already formatted is not
      // formatted twice.
      field->SetAsString(FormatClsStr(UnFormatClsStr(field->AsString(), kIncomeCodeMask), kIncomeCodeMask, true));
      data.Post();
    }
    // Restored after Post, so that the status left by the edit is overwritten; a buffer not seen
    // before the fill keeps its current one.
    auto before = statuses.find(data.CurrentRecord());
    if (before != statuses.end()) data.SetUpdateStatus(before->second);
  }
}

}  // namespace mv
