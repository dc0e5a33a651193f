#include "engine/fields/uHandbookFill.h"

#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uFilterLayerForEntityList.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kCalcDataTable = "CalcData";
constexpr const char* kPositionKey = "__poskey__";

std::vector<ComPtr<IHandbookField>> FieldsOf(IList& list) {
  std::vector<ComPtr<IHandbookField>> fields;
  for (int32_t i = 0; i < list.Size(); ++i)
    if (auto field = QueryAs<IHandbookField>(list.Get(i).Get())) fields.push_back(field);
  return fields;
}

// A column name as the expression language reads it: bare when it is a plain name, else in brackets.
std::string ExprName(const std::string& name) {
  for (unsigned char c : name)
    if (!(c >= 0x80 || std::isalnum(c) || c == '_' || c == '$' || c == '.')) return "[" + name + "]";
  return name;
}

// Records whose key columns are not all null.
std::string SomeKeyFilter(const std::vector<std::string>& keyColumns) {
  std::string terms;
  for (const auto& column : keyColumns) terms += (terms.empty() ? "" : " and ") + ("(" + ExprName(column) + " is null)");
  return "not (" + terms + ")";
}

std::string AliasOf(ILayer* layer) {
  auto description = layer ? layer->GetDescription() : nullptr;
  return description ? description->Get_Alias() : std::string();
}

// The owner's filter narrowed for a pass and put back afterwards.
class TOwnerFilterScope {
 public:
  TOwnerFilterScope(TStaticSet& data, const std::string& condition)
      : data_(data), savedFilter_(data.Filter()), savedFiltered_(data.Filtered()) {
    const bool filtered = savedFiltered_ && !savedFilter_.empty();
    data_.SetFilter(filtered ? "(" + savedFilter_ + ") and " + condition : condition);
    data_.SetFiltered(true);
  }
  ~TOwnerFilterScope() {
    data_.SetFilter(savedFilter_);
    data_.SetFiltered(savedFiltered_);
  }
  TOwnerFilterScope(const TOwnerFilterScope&) = delete;
  TOwnerFilterScope& operator=(const TOwnerFilterScope&) = delete;

 private:
  TStaticSet& data_;
  std::string savedFilter_;
  bool savedFiltered_;
};

// Texts of the owner compared exactly for a pass (the layer's "CaseSensitive" and the keys of
// its grouping), put back afterwards.
class TCaseSensitiveScope {
 public:
  TCaseSensitiveScope(ILayer* layer, TStaticSet& data)
      : props_(QueryAs<IObjectPropsAccessor>(layer)), data_(data), savedKeys_(data.CaseSensitiveKeys()) {
    if (props_) {
      saved_ = props_->GetPropValue("CaseSensitive");
      props_->SetPropValue("CaseSensitive", Variant(true));
    }
    data_.SetCaseSensitiveKeys(true);
  }
  ~TCaseSensitiveScope() {
    data_.SetCaseSensitiveKeys(savedKeys_);
    if (props_ && !saved_.IsNull()) props_->SetPropValue("CaseSensitive", saved_);
  }
  TCaseSensitiveScope(const TCaseSensitiveScope&) = delete;
  TCaseSensitiveScope& operator=(const TCaseSensitiveScope&) = delete;

 private:
  ComPtr<IObjectPropsAccessor> props_;
  TStaticSet& data_;
  Variant saved_;
  bool savedKeys_;
};

}  // namespace

bool HandbookHasRecordStates(ILayer& handbook) {
  auto description = handbook.GetDescription();
  return handbook.IsLayerDataClass() || (description && SameText(description->GetTableName(), kCalcDataTable));
}

THandbookPumpString HandbookPumpString(IList& fields, bool forceDereference) {
  THandbookPumpString result;
  std::vector<std::string> keys;
  std::string pairs;
  for (const auto& field : FieldsOf(fields)) {
    if (field->IsKey() || field->IsOptional())
      keys.push_back(field->LayerFieldName());
    else
      ++result.valueFields;
    pairs += field->LayerFieldName() + "=" + field->HandbookFieldName() + ";";
  }
  if (result.valueFields == 0 && forceDereference) result.valueFields = 1;
  result.text = keys.empty() ? pairs : "keys=" + CommaText(keys) + ";" + pairs;
  return result;
}

std::string HandbookStateItem(const std::string& mainField, int32_t today) {
  const std::string d = std::to_string(today);
  const std::string datePart = "(((DateOpen is null) and (DateClose is null))?(0):((DateOpen is null)?((" + d +
                               " > DateClose)?(4):(0)):((DateClose is null)?((" + d +
                               " < DateOpen)?(4):(0)):(((" + d + " > DateOpen) and (" + d +
                               " < DateClose))?(0):(4)))))";
  return mainField +
         "$State=(((RejectDate is null)?(0):(2)) + (((DocStateRef is null)or(AcceptDate is not null))?(0):(1)) + " +
         datePart + ")";
}

void DereferenceDataSet(ILayerHandbookHandler& handler, TStaticSet& owner) {
  const THandbookHandlerSwitches switches = handler.GetSwitches();
  ComPtr<IList> fields = handler.GetHandbookFields();
  const THandbookPumpString pump = HandbookPumpString(*fields, switches.forceDereference);
  if (pump.valueFields == 0) return;
  ComPtr<ILayer> ownerLayer = handler.GetOwnerLayer();
  const std::string mainField = handler.GetMainFieldName();
  if (Log::Enabled(LogLevel::Info))
    Log::Write(LogLevel::Info, "TLayerHandbookObject",
               "<Слойница>: " + AliasOf(ownerLayer.Get()) + ": выполнение разыменовки из справочника " +
                   handler.GetHandbookAlias() + ": " + pump.text);

  std::vector<std::string> keyColumns;
  for (const auto& field : FieldsOf(*fields))
    if (field->IsKey() || field->IsOptional()) keyColumns.push_back(field->LayerFieldName());
  std::optional<TOwnerFilterScope> someKey;
  if (!keyColumns.empty()) someKey.emplace(owner, SomeKeyFilter(keyColumns));

  TCaseSensitiveScope exactTexts(ownerLayer.Get(), owner);
  ComPtr<ILayer> handbook = handler.GetHandbookLayer();
  ComPtr<IList> matches = handler.GetMatchList();
  TFilterLayerForEntityList offered(*handbook, *matches);
  std::string options = "insert=false;default=false;" + pump.text;
  if (owner.FindField(mainField + "$State") && HandbookHasRecordStates(*handbook))
    options += ";" + HandbookStateItem(mainField, DateEx(Today()));
  owner.GroupData(handbook->GetData(), options);
}

void FillLayerFromHandbook(ILayerHandbookHandler& handler, ILayer& target) {
  const std::string filter = AddFilterCondition(
      handler.GetDateFilter(), AddFilterCondition(handler.GetUserFilter(), handler.GetFilterByRights(), "and"), "and");
  ComPtr<IList> fields = handler.GetHandbookFields();
  auto mapped = MakeCom<TArrayList>();
  for (const auto& field : FieldsOf(*fields))
    if (field->IsOptional()) mapped->Add(ComPtr<IUnknown>(field));
  ComPtr<ILayer> handbook = handler.GetHandbookLayer();
  ComPtr<IList> matches = handler.FilterMatches(*handler.GetMatchList(), *mapped, filter, handler.GetStateFlags());
  TStaticSet& targetData = *target.GetData();
  {
    TFilterLayerForEntityList offered(*handbook, *matches);
    ComPtr<IVariables> handbookContext = handbook->GetContextParams();
    ComPtr<IVariables> targetContext = target.GetContextParams();
    for (int32_t i = 0; handbookContext && targetContext && i < handbookContext->Count(); ++i)
      targetContext->Set(handbookContext->NameAt(i), handbookContext->ValueAt(i));
    target.ApplyVersionContext();
    if (!targetData.Active()) targetData.Open();
    targetData.PumpData(*handbook->GetData(), UpdateStatus::Unmodified);
  }

  std::string keyNames;
  std::vector<Variant> keyValues;
  for (const auto& field : FieldsOf(*fields)) {
    if (!field->IsKey() || field->IsOptional() || !field->LayerField()) continue;
    keyNames += (keyNames.empty() ? "" : ";") + field->HandbookFieldName();
    keyValues.push_back(field->LayerField()->Value());
  }
  if (!keyValues.empty())
    targetData.Locate(keyNames, keyValues.size() == 1 ? keyValues[0] : Variant::MakeArray(keyValues),
                      LocateOptions{.caseInsensitive = true});

  TField* targetPosition = targetData.FindField(kPositionKey);
  TField* handbookPosition = handbook->GetData()->FindField(kPositionKey);
  if (!targetPosition || !handbookPosition) return;
  targetPosition->SetEditMask(handbookPosition->EditMask());
  if (auto description = target.GetDescription()) {
    ComPtr<ILayerFieldsDescription> described = description->Fields();
    if (described && described->Locate("FieldName", Variant(std::string(kPositionKey)), LocateOptions{.caseInsensitive = true})) {
      described->Edit();
      described->Set_Mask(handbookPosition->EditMask());
      described->Post();
    }
  }
}

}  // namespace mv
