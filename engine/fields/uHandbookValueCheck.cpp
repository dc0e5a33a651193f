#include "engine/fields/uHandbookValueCheck.h"

#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookAutoFill.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr int32_t kTypeRecordRef = 13;
constexpr int32_t kHeaderAggregation = 3;

std::vector<ComPtr<IHandbookField>> FieldsOf(IList& list) {
  std::vector<ComPtr<IHandbookField>> fields;
  for (int32_t i = 0; i < list.Size(); ++i)
    if (auto field = QueryAs<IHandbookField>(list.Get(i).Get())) fields.push_back(field);
  return fields;
}

bool SameField(IHandbookField& a, IHandbookField& b) { return SameText(a.LayerFieldName(), b.LayerFieldName()); }

// The handbook fields other than `edited` that are keys of their own (not mapped) and whose owner
// value is, or is not, null.
ComPtr<IList> OtherKeys(IList& fields, IHandbookField& edited, bool nullValues) {
  auto keys = MakeCom<TArrayList>();
  for (const auto& field : FieldsOf(fields)) {
    if (SameField(*field, edited) || !field->IsKey() || field->IsOptional() || !field->LayerField()) continue;
    if (field->LayerField()->IsNull() == nullValues) keys->Add(ComPtr<IUnknown>(field));
  }
  return keys;
}

ComPtr<IList> MatchingOwnerValues(IList& matches, IList& keys) {
  return ApplyMatchers(matches, {MakeCom<TRecordMatchObjectByDataFields>(keys, kNoBuffer)});
}

std::string HandbookName(ILayerHandbookHandler& handler) {
  ComPtr<ILayer> handbook = handler.GetHandbookLayer();
  auto description = handbook ? handbook->GetDescription() : nullptr;
  return description ? description->Get_Name() : handler.GetHandbookAlias();
}

std::string AliasOf(ILayer& layer) {
  auto description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

// The handbook alias of the owner's reference field to its header record; empty when none.
std::string HeaderReferenceSource(ILayer& owner) {
  auto description = owner.GetDescription();
  auto fields = description ? description->Fields() : nullptr;
  ComPtr<IList> rows = fields ? fields->GetFieldList() : nullptr;
  for (int32_t i = 0; rows && i < rows->Size(); ++i)
    if (auto row = QueryAs<ILayerFieldDescription>(rows->Get(i).Get());
        row && row->Get_FieldType() == kTypeRecordRef && row->Get_AggregationType() == kHeaderAggregation)
      return row->Get_ClsName();
  return {};
}

// A stored validity date against the reference date "yyyymmdd": below 0 earlier, 0 the same day.
int CompareWithDateCode(const Variant& value, const std::string& referenceDate) {
  const int64_t reference = StringToDateEx(referenceDate);
  int64_t code = 0;
  if (value.Type() == VarType::Date) {
    code = DateEx(value.AsDouble());
  } else if (value.IsString()) {
    code = StringToDateEx(value.AsString());
    if (code == 0) return value.AsString().compare(referenceDate);
  } else {
    code = value.AsInt64();
  }
  return code < reference ? -1 : (code > reference ? 1 : 0);
}

}  // namespace

bool THandbookValueCheck::Check(TField& field, std::string& message) {
  const THandbookHandlerSwitches switches = handler_.GetSwitches();
  if (switches.busy) return true;
  ComPtr<IList> fields = handler_.GetHandbookFields();
  ComPtr<IHandbookField> edited;
  for (const auto& candidate : FieldsOf(*fields))
    if (SameText(candidate->LayerFieldName(), field.FieldName())) edited = candidate;
  if (!edited) return true;

  auto keys = MakeCom<TArrayList>();
  for (const auto& candidate : FieldsOf(*fields))
    if (candidate->IsOptional() && !SameField(*candidate, *edited)) keys->Add(ComPtr<IUnknown>(candidate));
  keys->Add(ComPtr<IUnknown>(edited));
  const std::string filter = AddFilterCondition(
      handler_.GetFilterByRights(), switches.userFilterOnInput ? handler_.GetUserFilter() : std::string(), "and");
  ComPtr<IList> matches = handler_.FilterMatches(*handler_.GetMatchList(), *keys, filter, handler_.GetStateFlags());
  if (matches->Size() == 0) {
    if (field.IsNull() || field.Text().empty()) {
      pendingClear_ = true;
      pendingEntity_.Reset();
      return true;
    }
    message = MissingMessage(*edited, *keys);
    return false;
  }
  return CheckFound(*edited, *keys, matches, message);
}

bool THandbookValueCheck::CheckFound(IHandbookField& edited, IList&, ComPtr<IList> matches, std::string& message) {
  if (matches->Size() > 1) {
    bool narrowed = false;
    matches = NarrowByOtherKeys(edited, *matches, narrowed);
    if (narrowed && matches->Size() == 0) {
      pendingClear_ = true;
      pendingClearField_ = ComPtr<IHandbookField>(&edited);
      pendingEntity_.Reset();
      return true;
    }
    if (matches->Size() != 1) return true;
  }
  auto entity = QueryAs<IEntity>(matches->Get(0).Get());
  if (!entity) return true;
  if (!handler_.GetSwitches().dateFilterOff && !InForce(edited, *entity, message)) return false;
  pendingEntity_ = entity;
  return true;
}

ComPtr<IList> THandbookValueCheck::NarrowByOtherKeys(IHandbookField& edited, IList& matches, bool& narrowed) {
  ComPtr<IList> fields = handler_.GetHandbookFields();
  ComPtr<IList> withValues = OtherKeys(*fields, edited, false);
  narrowed = withValues->Size() > 0;
  if (!narrowed) return ComPtr<IList>(&matches);
  ComPtr<IList> result = MatchingOwnerValues(matches, *withValues);
  if (result->Size() > 1 && handler_.GetSwitches().headerMode) result = NarrowToOwnerHeader(*result);
  if (result->Size() > 1) result = MatchingOwnerValues(*result, *OtherKeys(*fields, edited, true));
  return result;
}

ComPtr<IList> THandbookValueCheck::NarrowToOwnerHeader(IList& matches) {
  ComPtr<IList> all(&matches);
  ComPtr<ILayer> owner = handler_.GetOwnerLayer();
  auto props = QueryAs<IObjectPropsAccessor>(owner.Get());
  const Variant captionField = props ? props->GetPropValue("CaptionAliasField") : Variant::Null();
  ComPtr<ILayer> header = owner ? owner->GetCaption() : nullptr;
  if (captionField.IsNullOrEmpty() || captionField.AsString().empty() || !header ||
      !SameText(AliasOf(*header), HeaderReferenceSource(*owner)))
    return all;
  const std::string ownerAlias = AliasOf(*owner);
  auto kept = MakeCom<TArrayList>();
  for (int32_t i = 0; i < matches.Size(); ++i)
    if (auto entity = QueryAs<IEntity>(matches.Get(i).Get());
        entity && entity->Get_AttributeValue(captionField.AsString()).AsString() == ownerAlias)
      kept->Add(matches.Get(i));
  return kept;
}

bool THandbookValueCheck::InForce(IHandbookField& edited, IEntity& entity, std::string& message) {
  if (SameText(SystemProperties().Get(kNoCloseDateCheckProperty), "да") || handler_.GetSwitches().stateFilterOff)
    return true;
  ComPtr<ILayer> handbook = handler_.GetHandbookLayer();
  TStaticSet& data = *handbook->GetData();
  const TSector dateOpen = data.FindSector("DateOpen");
  const TSector dateClose = data.FindSector("DateClose");
  auto adapter = QueryAs<IRecordAdapter>(&entity);
  if (!dateOpen || !dateClose || !adapter) return true;
  const RecBuf record = adapter->GetRecordBuffer();
  const std::string referenceDate = handler_.GetReferenceDate();
  const std::string tail = edited.HandbookFieldName() + " = " + (edited.LayerField() ? edited.LayerField()->Text() : "");
  const std::string prefix = "Указано значение из справочника \"" + HandbookName(handler_) + "\"";
  if (!dateOpen.IsNull(record) && CompareWithDateCode(dateOpen.AsVariant(record), referenceDate) > 0) {
    message = prefix + ", не вступившее в силу: " + tail;
    return false;
  }
  if (!dateClose.IsNull(record) && CompareWithDateCode(dateClose.AsVariant(record), referenceDate) <= 0) {
    message = prefix + " с оконченным сроком действия: " + tail;
    return false;
  }
  return true;
}

std::string THandbookValueCheck::MissingMessage(IHandbookField& edited, IList& keys) {
  std::string message = "В справочнике \"" + HandbookName(handler_) + "\" отсутствует указанное значение: " +
                        edited.HandbookFieldName() + " = " + (edited.LayerField() ? edited.LayerField()->Text() : "");
  if (keys.Size() <= 1) return message;
  std::string context;
  for (const auto& field : FieldsOf(keys)) {
    if (SameField(*field, edited)) continue;
    TField* owner = field->LayerField();
    const std::string value = !owner || owner->IsNull() ? "{NULL}" : owner->DisplayText();
    context += (context.empty() ? "" : "; ") + field->HandbookFieldName() + ": " + value;
  }
  return message + "\r\n" + "[Контекст] " + context;
}

void THandbookValueCheck::RunPendingAction() {
  if (pendingClear_) {
    ComPtr<IHandbookField> except = std::move(pendingClearField_);
    pendingClear_ = false;
    pendingClearField_.Reset();
    ClearOtherHandbookFields(handler_, except.Get());
    return;
  }
  if (!pendingEntity_) return;
  ComPtr<IEntity> entity = std::move(pendingEntity_);
  pendingEntity_.Reset();
  if (IsEntityAlive(entity.Get())) HandbookAutoFill(handler_, *entity);
}

}  // namespace mv
