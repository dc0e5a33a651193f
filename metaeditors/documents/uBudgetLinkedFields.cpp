/*
 * Connects document fields with the handbooks of organisations, budget classifiers and the
 * classification tree. SetContext fetches the workplace's services and has to run before the other
 * calls. Lookups go from the main field to its links: the organisation kind queries for each link,
 * while the classifier kind reads one record in BeginLookup, answers from it and drops it in
 * EndLookup. GetMainValue of the organisation kind goes the other way, from INN and KPP to the
 * main value. ShowHandbook writes the user's choice back into the record.
 */
#include "metaeditors/documents/uBudgetLinkedFields.h"

#include <algorithm>
#include <cmath>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uFieldClasses.h"

namespace mv::documents {

namespace {

constexpr const char* kOrgSender = "TOrgLinkedFieldInfo";

struct TClassification {
  const char* name;
  int32_t id;
};

// Searched in both directions, and the first match wins, so names and ids must both stay unique.
// An id of 0 must not be used, because BudgetClassifierId returns it for an unknown name.
constexpr TClassification kBudgetClassifications[] = {
    {"KFSR", 2},  {"KVSR", 3},         {"KCSR", 5},       {"KVR", 4},       {"KESR", 7},     {"SubKESR", 8}, {"Region", 12},
    {"Fact", 28}, {"FinType", 27},     {"DirectionCls", 69}, {"MeansType", 49}, {"FinSource", 13}, {"DocTypes", 11},
};
// Sizes of the two arrays in ShowHandbook of the tree: the restrictions are always passed at full
// length, and classifiers from position 16 on are ignored.
constexpr size_t kTreeRestrictions = 13;
constexpr size_t kTreePositions = 16;

// Sources of the organisation kind mapped to the columns of the organisation rows.
constexpr std::pair<const char*, const char*> kOrgColumns[] = {
    {"ID", "ORG_REF"},     {"INN", "INN"},         {"KPP", "KPP"},         {"NAME", "ORG_NAME"},
    {"ORGTYPE", "ORG_CLS"}, {"SUBINN", "SUBINN"},   {"GOSNI", "GOSNI"},     {"CITY", "ORG_CITY"},
    {"COUNTRY", "COUNTRY"}, {"PHONE", "PHONE"},     {"ADDRESS", "ADDRESS"}, {"REGION", "REGIONCLS"},
    {"ACCREF", "ACC_REF"}, {"ACC", "ACC"},         {"ShortName", "Org_ShortName"}, {"OrgRef", "Org_Ref"},
    {"BankDepNumber", "BankDepNumber"},
};
// Sources read from the organisation's account rather than the organisation.
constexpr const char* kAccountSources[] = {"accref", "acc", "bank_name", "BankDepNumber", "facialcode", "cor", "mfo"};

// A source without an entry is taken as the column name itself: "orgtype" becomes ORG_CLS, while
// "bank_name" stays as it is.
std::string OrgColumn(const std::string& source) {
  for (const auto& [from, to] : kOrgColumns)
    if (SameText(from, source)) return to;
  return source;
}

bool IsAccountSource(const std::string& source) {
  return std::any_of(std::begin(kAccountSources), std::end(kAccountSources),
                     [&](const char* name) { return SameText(name, source); });
}

// A whole number of a text; nullopt for any other text.
std::optional<int64_t> WholeNumber(const std::string& text) {
  const std::vector<int64_t> ids = CheckedIds({text}, kOrgSender);
  return ids.empty() ? std::nullopt : std::optional<int64_t>(ids.front());
}

// The INN as the tax office writes it: the digits of the number, without fraction or exponent.
std::string InnText(double inn) {
  char buffer[32];
  // Rounding down comes first because %.0f alone would round to the nearest number: 12.7 would
  // become 13 instead of 12.
  std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(inn));
  return buffer;
}

// The link of a source, the source's name compared without regard to case.
const TFieldLinkInfo* LinkOfSource(const TLinkedFieldInfo& kind, const std::string& source) {
  // The pointer still belongs to the kind's list of links. If several links have the same source,
  // the first is used.
  for (const auto& link : kind.Links())
    if (SameText(link->sourceName, source)) return link.get();
  return nullptr;
}

std::string TextOrEmpty(TField* field) { return field && !field->IsNull() ? field->AsString() : std::string(); }

// A null old value becomes an empty text, so a field that was and still is empty does not count as
// changed.
std::string OldText(TField& field) {
  const Variant old = field.OldValue();
  return old.IsNullOrEmpty() ? std::string() : old.AsString();
}

}  // namespace

// Ignores case and returns 0 for an unknown name; BudgetClassifierName is the reverse and returns
// an empty text for an unknown id.
int32_t BudgetClassifierId(const std::string& name) {
  for (const TClassification& row : kBudgetClassifications)
    if (SameText(row.name, name)) return row.id;
  return 0;
}

std::string BudgetClassifierName(int32_t id) {
  for (const TClassification& row : kBudgetClassifications)
    if (row.id == id) return row.name;
  return {};
}

// --- organisation ---

void TOrgLinkedFieldInfo::SetContext(ComPtr<IUnknown> context) {
  TDocLinkedFieldInfo::SetContext(context);
  // A workplace without IOrgData is accepted here; the error is raised by Organizations() at the
  // first query.
  organizations_ = QueryAs<IOrgData>(context);
}

IOrgData& TOrgLinkedFieldInfo::Organizations() const {
  if (!organizations_)
    throw EBaseException(kOrgSender, "Справочник организаций недоступен: рабочее место не предоставляет IOrgData",
                         "Organizations");
  return *organizations_;
}

// The key has to come from the same field that LookupLinkValue searches by: the account field for
// account sources, otherwise whatever the base class uses. Without an accref link, or with a null
// account, the key is empty.
std::string TOrgLinkedFieldInfo::LookupKey(TStaticSet& data, const std::string& sourceName) {
  if (!IsAccountSource(sourceName)) return TDocLinkedFieldInfo::LookupKey(data, sourceName);
  const TFieldLinkInfo* accountLink = LinkOfSource(*this, "accref");
  return accountLink ? TextOrEmpty(LinkField(data, *accountLink)) : std::string();
}

// An absent or non-numeric id counts as found with an empty value, which is why both are set
// before any return. An id that is present but has no row, or a column that the rows lack, is an
// error.
void TOrgLinkedFieldInfo::LookupLinkValue(const std::string& sourceName, const std::string& mainValue,
                                          std::string& value, bool& found, TStaticSet& data) {
  found = true;
  value.clear();
  std::unique_ptr<TStaticSet> rows;
  if (IsAccountSource(sourceName)) {
    const TFieldLinkInfo* accountLink = LinkOfSource(*this, "accref");
    const std::optional<int64_t> account =
        accountLink ? WholeNumber(TextOrEmpty(LinkField(data, *accountLink))) : std::nullopt;
    if (!account) return;
    rows = Organizations().OrgByAccount(*account, 0);
  } else {
    const std::optional<int64_t> id = WholeNumber(mainValue);
    if (!id) return;
    rows = Organizations().OrgById(*id, 0);
  }
  if (!rows || !rows->Active() || rows->IsEmpty())
    throw EBaseException(kOrgSender, "Ошибка. Значение отсутствует в справочнике", "InnerGetLinkedValue");
  const std::string columnName = OrgColumn(sourceName);
  TField* column = rows->FindField(columnName);
  if (!column)
    throw EBaseException(kOrgSender, "Сектор \"" + columnName + "\" не найден в справочнике организаций",
                         "InnerGetLinkedValue");
  rows->First();
  if (column->IsNull()) return;
  // The INN is read as a floating-point number, so it goes through InnText to come out as plain
  // digits.
  value = SameText(columnName, "inn") ? InnText(column->AsFloat()) : column->AsString();
}

// INN and KPP together identify an organisation, so a change in either one searches by both. Other
// sources are left to the base class.
std::string TOrgLinkedFieldInfo::GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) {
  if (!SameText(link.sourceName, "INN") && !SameText(link.sourceName, "KPP"))
    return TDocLinkedFieldInfo::GetMainValue(data, link);
  const TFieldLinkInfo* innLink = LinkOfSource(*this, "INN");
  TField* inn = innLink ? LinkField(data, *innLink) : nullptr;
  if (!inn) throw EBaseException(kOrgSender, "TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле ИНН", "GetParentValueByChild");
  // An empty INN gives an empty main value without a search, whatever the KPP holds.
  if (inn->IsNull()) return {};
  const TFieldLinkInfo* kppLink = LinkOfSource(*this, "KPP");
  TField* kppField = kppLink ? LinkField(data, *kppLink) : nullptr;
  // A KPP of blanks only is trimmed to nothing and passed as null below, so the search goes by INN
  // alone.
  const std::string kpp = kppField ? Trim(TextOrEmpty(kppField)) : std::string();
  const bool innChanged = inn->AsString() != OldText(*inn);
  const bool kppChanged = kppField && TextOrEmpty(kppField) != OldText(*kppField);
  TField* main = MainField(data);
  // If neither field differs from its old value, the current organisation stays. A new search
  // would take the first row found, which could be another organisation with the same INN.
  if (!innChanged && !kppChanged) return TextOrEmpty(main);
  std::unique_ptr<TStaticSet> found =
      Organizations().OrgsByInnKpp(inn->AsFloat(), kpp.empty() ? Variant::Null() : Variant(kpp), 0);
  if (!found || !found->Active() || found->IsEmpty())
    throw EBaseException(kOrgSender, "Организация с указанными атрибутами не существует", "GetParentValueByChild");
  found->First();
  return found->FieldByName("ORG_REF").AsString();
}

// --- classifier ---

void TClsLinkedFieldInfo::SetContext(ComPtr<IUnknown> context) {
  // Both services may be absent: without IClsSelect, BeginLookup and ShowHandbook return without
  // doing anything.
  TDocLinkedFieldInfo::SetContext(context);
  clsSelect_ = QueryAs<IClsSelect>(context);
  rightLimits_ = QueryAs<IRightLimits>(context);
}

void TClsLinkedFieldInfo::ReadXmlElement(const TXmlNode& element) {
  // Goes through SetParam, so the XML and a parameter set in code resolve the name alike: "KFSR"
  // gives the id 2. Without the attribute the classifier id stays unchanged.
  if (std::optional<std::string> name = element.Attribute("ClsName")) SetParam("ClsName", Variant(*name));
}

void TClsLinkedFieldInfo::SetParam(const std::string& name, const Variant& value) {
  if (SameText(name, "ClsName")) classifierId_ = BudgetClassifierId(value.AsString());
}

// The flag is lowered first and raised only once a record has been obtained, so every early return
// leaves it off. Those returns do not touch selected_, so each lookup has to be closed with
// EndLookup.
void TClsLinkedFieldInfo::BeginLookup(const std::string& mainValue) {
  SetLookupFlag(false);
  if (mainValue.empty() || !clsSelect_) return;
  ComPtr<IClsRecords> records = QueryAs<IClsRecords>(clsSelect_);
  const std::vector<int64_t> code = CheckedIds({mainValue}, "TClsLinkedFieldInfo");
  if (!records || code.empty()) return;
  selected_ = records->Record(classifierId_, "ID", code.front(), 0);
  if (selected_) SetLookupFlag(true);
}

void TClsLinkedFieldInfo::EndLookup() {
  selected_.reset();
  SetLookupFlag(false);
}

// Here a missing record or column is no error: found stays false and value is left untouched. A
// null column, by contrast, counts as found with an empty text.
void TClsLinkedFieldInfo::LookupLinkValue(const std::string& sourceName, const std::string&, std::string& value,
                                          bool& found, TStaticSet&) {
  found = false;
  if (!selected_ || !selected_->Active() || selected_->IsEmpty()) return;
  TField* column = selected_->FindField(GetSectorName(sourceName));
  if (!column) return;
  selected_->First();
  value = TextOrEmpty(column);
  found = true;
}

void TClsLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) {
  if (!clsSelect_ || !HasHandbook(fieldName)) return;
  // Only the result 1 is a choice. The record is put into editing after this check, so closing the
  // dialog otherwise leaves it alone.
  if (clsSelect_->ShowDialog(classifierId_, kClsDialogOption, GetRestriction()) != 1) return;
  const Variant chosen = clsSelect_->LastValue();
  EnsureEditing(data);
  // A grid that offers IGridViewText receives the code as text for the main field's column;
  // otherwise the code goes straight into the data field.
  if (ComPtr<IGridViewText> view = QueryAs<IGridViewText>(grid))
    view->SetViewText(GetMainFieldName(), std::to_string(chosen.AsInt64()));
  else
    data.FieldByName(GetMainFieldName()).SetAsInteger(chosen.AsInt64());
}

bool TFacialLinkedFieldInfo::LinkHasHandbook(const TFieldLinkInfo& link) { return SameText(link.sourceName, "FacialCode"); }

std::string TFacialLinkedFieldInfo::GetRestriction() {
  // The limit text is appended without a separator, so LimitCondition has to return something that
  // continues "(1 = 1)". When limits are absent or do not apply, the restriction is empty.
  const ComPtr<IRightLimits>& limits = RightLimits();
  return limits && limits->LimitsApply() ? "(1 = 1)" + limits->LimitCondition("Id", 0) : std::string();
}

// --- budget tree ---

void TBudTreeLinkedFieldInfo::SetContext(ComPtr<IUnknown> context) {
  TDocLinkedFieldInfo::SetContext(context);
  // The tree is reached through the classifier service, so lacking either interface ends in the
  // error below, already while the context is being set.
  tree_ = QueryAs<IHandbook>(QueryAs<IClsSelect>(context));
  if (!tree_)
    throw EBaseException("TBudTreeLinkedFieldInfo", "Не могу получить интерфейс дерева бюджетной классификации IHandbook",
                         "SetContext");
  // Cleared first because a repeated SetContext would otherwise append to the old list. Ids 2 and
  // 3 give "KFSR,KVSR".
  names_.clear();
  for (int32_t id : tree_->TreeClassifiers(0)) names_ += (names_.empty() ? "" : ",") + BudgetClassifierName(id);
}

std::string TBudTreeLinkedFieldInfo::GetLinkKinds(TStaticSet&) { return UpperCase(names_); }

// Sorts the linked fields into the tree's classifier order, passes their codes to the dialog as
// the starting point and writes the chosen codes back by the same positions.
void TBudTreeLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string&, IUnknown*) {
  if (!tree_) return;
  const std::vector<int32_t> classifiers = tree_->TreeClassifiers(0);
  std::vector<Variant> restrictions(kTreeRestrictions, Variant::Null());
  std::vector<TField*> placed(kTreePositions, nullptr);
  for (const auto& link : Links()) {
    TField* field = LinkField(data, *link);
    if (!field) continue;
    if (SameText(link->sourceName, "ORG_REF")) {
      restrictions[1] = field->Value();
    } else if (SameText(link->sourceName, "FacialAcc_Cls")) {
      restrictions[0] = field->Value();
    } else if (auto* cls = dynamic_cast<TNamedClsField*>(field)) {
      // The position in the classifier list becomes the index in placed. If two fields have the
      // same classifier, the later link replaces the earlier.
      const auto at = std::find(classifiers.begin(), classifiers.end(), BudgetClassifierId(cls->ClsName()));
      const auto position = static_cast<size_t>(at - classifiers.begin());
      if (at != classifiers.end() && position < kTreePositions) placed[position] = field;
    }
  }
  std::vector<Variant> codes;
  for (TField* field : placed) {
    // The codes form an unbroken path from the top, so they end at the first position without a
    // field: with fields at 0, 1 and 3 only two codes are passed.
    if (!field) break;
    codes.push_back(field->Value());
  }
  const Variant arguments = Variant::MakeArray({Variant::MakeArray(restrictions), Variant::MakeArray(codes), Variant(false)});
  if (tree_->ShowTree(0, arguments) != 1) return;
  // Asked with the same classifier list that gave the positions, so chosen[i] belongs to
  // placed[i].
  const std::vector<Variant> chosen = tree_->ChosenCodes(classifiers);
  EnsureEditing(data);
  // Fields behind a gap are filled too, although their codes were not passed. An empty choice
  // clears the field, and positions beyond the shorter list keep their values.
  for (size_t i = 0; i < placed.size() && i < chosen.size(); ++i)
    if (placed[i]) chosen[i].IsNullOrEmpty() ? placed[i]->Clear() : placed[i]->SetAsInteger(chosen[i].AsInt64());
}

}  // namespace mv::documents
