/*
 * Looks up a typed owner value among the handler's handbook records and ends in a refusal with a
 * message, a pending entity, a pending clear, or a plain pass. CheckValueInHandbook builds the
 * keys and the filter and lets the handler search its match list. When something is found,
 * CheckFound takes over: NarrowByOtherKeys reduces several records, and InForce tests the dates of
 * a single one. The owner record is not written here; the outcome stays in the handler until it
 * next reads the main value.
 */
#include "engine/fields/uHandbookValueCheck.h"

#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookFill.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// HeaderReferenceSource accepts a field description only when both of these values hold for it.
constexpr int32_t kTypeRecordRef = 13;
constexpr int32_t kHeaderAggregation = 3;

bool SameField(IHandbookField& a, IHandbookField& b) { return SameText(a.LayerFieldName(), b.LayerFieldName()); }

// The handbook fields other than `edited` that are keys of their own (not mapped) and whose owner
// value is, or is not, null.
ComPtr<IList> OtherKeys(IList& fields, IHandbookField& edited, bool nullValues) {
  auto keys = MakeCom<TArrayList>();
  for (const auto& field : HandbookFieldList(fields)) {
    if (SameField(*field, edited) || !field->IsKey() || field->IsOptional() || !field->LayerField()) continue;
    // Called with false and with true, this splits the same set of keys into a filled and a null
    // part, so no key takes part in both narrowing passes.
    if (field->LayerField()->IsNull() == nullValues) keys->Add(ComPtr<IUnknown>(field));
  }
  return keys;
}

ComPtr<IList> MatchingOwnerValues(IList& matches, IList& keys) {
  return ApplyMatchers(matches, {MakeCom<TRecordMatchObjectByDataFields>(keys, kNoBuffer)});
}

std::string HandbookName(ILayerHandbookLookup& handler) {
  ComPtr<ILayer> handbook = HandbookObjectOf(handler).GetHandbookLayer();
  // The alias stands in when the handbook layer or its description is missing, so a message can be
  // built without either.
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
  // The first fitting row wins; rows that are not field descriptions are passed over.
  for (int32_t i = 0; rows && i < rows->Size(); ++i)
    if (auto row = QueryAs<ILayerFieldDescription>(rows->Get(i).Get());
        row && row->Get_FieldType() == kTypeRecordRef && row->Get_AggregationType() == kHeaderAggregation)
      return row->Get_ClsName();
  return {};
}

// A stored validity date against the reference date "yyyymmdd": below 0 earlier, 0 the same day.
int CompareWithDateCode(const Variant& value, const std::string& referenceDate) {
  // Dates and date strings are turned into integer codes, so that values stored in different types
  // compare with the same reference.
  const int64_t reference = StringToDateEx(referenceDate);
  int64_t code = 0;
  if (value.Type() == VarType::Date) {
    code = DateEx(value.AsDouble());
  } else if (value.IsString()) {
    code = StringToDateEx(value.AsString());
    // A string that yields no code is compared as text, which for "yyyymmdd" is also date order.
    // The result may then be any negative or positive number, so callers may test only its sign.
    if (code == 0) return value.AsString().compare(referenceDate);
  } else {
    // Any other type is taken to hold the date code already.
    code = value.AsInt64();
  }
  return code < reference ? -1 : (code > reference ? 1 : 0);
}

// The message for a value the handbook does not have; with the other keys as context.
std::string MissingMessage(ILayerHandbookLookup& handler, IHandbookField& edited, IList& keys) {
  std::string message = "В справочнике \"" + HandbookName(handler) + "\" отсутствует указанное значение: " +
                        edited.HandbookFieldName() + " = " + (edited.LayerField() ? edited.LayerField()->Text() : "");
  // The edited field is itself in the keys, so a size of 1 means there is no other key to give as
  // context.
  if (keys.Size() <= 1) return message;
  std::string context;
  for (const auto& field : HandbookFieldList(keys)) {
    if (SameField(*field, edited)) continue;
    TField* owner = field->LayerField();
    // A null key is still listed: with A = 5 and B null the line reads "[Контекст] A: 5; B:
    // {NULL}".
    const std::string value = !owner || owner->IsNull() ? "{NULL}" : owner->DisplayText();
    context += (context.empty() ? "" : "; ") + field->HandbookFieldName() + ": " + value;
  }
  return message + "\r\n" + "[Контекст] " + context;
}

// Several records of a detail's handbook: those of the owner's own layer, named by the column
// the header reference of the owner points through.
ComPtr<IList> NarrowToOwnerHeader(ILayerHandbookLookup& handler, IList& matches) {
  ComPtr<IList> all(&matches);
  ComPtr<ILayer> owner = handler.GetOwnerLayer();
  auto props = QueryAs<IObjectPropsAccessor>(owner.Get());
  const Variant captionField = props ? props->GetPropValue("CaptionAliasField") : Variant::Null();
  ComPtr<ILayer> header = owner ? owner->GetCaption() : nullptr;
  // The list comes back unchanged unless the owner names a caption column, has a header layer, and
  // its header reference points to that layer's alias.
  if (captionField.IsNullOrEmpty() || captionField.AsString().empty() || !header ||
      !SameText(AliasOf(*header), HeaderReferenceSource(*owner)))
    return all;
  const std::string ownerAlias = AliasOf(*owner);
  auto kept = MakeCom<TArrayList>();
  // The result can be empty; CheckFound then turns it into a pending clear.
  for (int32_t i = 0; i < matches.Size(); ++i)
    if (auto entity = QueryAs<IEntity>(matches.Get(i).Get());
        entity && entity->Get_AttributeValue(captionField.AsString()).AsString() == ownerAlias)
      kept->Add(matches.Get(i));
  return kept;
}

// Several records found by the typed key: those that hold the owner's other key values.
// `narrowed`: whether there were other keys with values to narrow by.
ComPtr<IList> NarrowByOtherKeys(ILayerHandbookLookup& handler, IHandbookField& edited, IList& matches, bool& narrowed) {
  ComPtr<IList> fields = HandbookObjectOf(handler).GetHandbookFields();
  ComPtr<IList> withValues = OtherKeys(*fields, edited, false);
  narrowed = withValues->Size() > 0;
  // With no filled key there is nothing to narrow by: the null keys are not tried either, and
  // CheckFound leaves several records undecided.
  if (!narrowed) return ComPtr<IList>(&matches);
  ComPtr<IList> result = MatchingOwnerValues(matches, *withValues);
  // Each further pass runs only while several records remain, so a single record left by the
  // filled keys is not lost to a later test. If the filled keys leave two of three records, the
  // null keys may still decide between them.
  if (result->Size() > 1 && handler.IsHeaderMode()) result = NarrowToOwnerHeader(handler, *result);
  if (result->Size() > 1) result = MatchingOwnerValues(*result, *OtherKeys(*fields, edited, true));
  return result;
}

// Whether the record is in force on the handler's reference date; else false and the message.
bool InForce(ILayerHandbookLookup& handler, IHandbookField& edited, IEntity& entity, std::string& message) {
  if (SameText(SystemProperties().Get(kNoCloseDateCheckProperty), "да") || handler.IsStateFilterOff()) return true;
  ComPtr<ILayer> handbook = HandbookObjectOf(handler).GetHandbookLayer();
  TStaticSet& data = *handbook->GetData();
  const TSector dateOpen = data.FindSector("DateOpen");
  const TSector dateClose = data.FindSector("DateClose");
  auto adapter = QueryAs<IRecordAdapter>(&entity);
  // Without both date columns, or without access to the record's buffer, the dates cannot be
  // tested and the value passes.
  if (!dateOpen || !dateClose || !adapter) return true;
  // The sectors come from the handbook layer's dataset, so the entity must be a record of that
  // same dataset.
  const RecBuf record = adapter->GetRecordBuffer();
  const std::string referenceDate = handler.GetReferenceDate();
  const std::string tail = edited.HandbookFieldName() + " = " + (edited.LayerField() ? edited.LayerField()->Text() : "");
  const std::string prefix = "Указано значение из справочника \"" + HandbookName(handler) + "\"";
  // The opening day counts as in force and a null date means no lower limit: for the reference
  // 20240315 a record opened on 20240315 passes, one opened on 20240316 is refused.
  if (!dateOpen.IsNull(record) && CompareWithDateCode(dateOpen.AsVariant(record), referenceDate) > 0) {
    message = prefix + ", не вступившее в силу: " + tail;
    return false;
  }
  // The closing day is already out of force and a null date means no end: for the reference
  // 20240315 a record closed on 20240315 is refused, one closed on 20240316 passes.
  if (!dateClose.IsNull(record) && CompareWithDateCode(dateClose.AsVariant(record), referenceDate) <= 0) {
    message = prefix + " с оконченным сроком действия: " + tail;
    return false;
  }
  return true;
}

// The typed key found records: one in force becomes the pending entity; several are narrowed.
bool CheckFound(ILayerHandbookLookup& handler, IHandbookField& edited, ComPtr<IList> matches, std::string& message) {
  if (matches->Size() > 1) {
    bool narrowed = false;
    matches = NarrowByOtherKeys(handler, edited, *matches, narrowed);
    // Only an empty result of real narrowing clears the dependent fields.
    if (narrowed && matches->Size() == 0) {
      handler.SetPendingClear(ComPtr<IHandbookField>(&edited));
      return true;
    }
    // Several records still left are no error: the value passes and no pending action is set.
    if (matches->Size() != 1) return true;
  }
  auto entity = QueryAs<IEntity>(matches->Get(0).Get());
  if (!entity) return true;
  // The date test comes before SetPendingEntity, so a refused record never becomes the pending
  // entity.
  if (!handler.IsDateFilterOff() && !InForce(handler, edited, *entity, message)) return false;
  handler.SetPendingEntity(ComPtr<IUnknown>(entity));
  return true;
}

}  // namespace

bool CheckValueInHandbook(ILayerHandbookLookup& handler, TField& field, std::string& message) {
  if (handler.IsBusy()) return true;
  ComPtr<IList> fields = HandbookObjectOf(handler).GetHandbookFields();
  ComPtr<IHandbookField> edited;
  for (const auto& candidate : HandbookFieldList(*fields))
    if (SameText(candidate->LayerFieldName(), field.FieldName())) edited = candidate;
  if (!edited) return true;

  // The optional fields other than the edited one come first and the edited one is added last,
  // exactly once, whether or not it is optional itself.
  auto keys = MakeCom<TArrayList>();
  for (const auto& candidate : HandbookFieldList(*fields))
    if (candidate->IsOptional() && !SameField(*candidate, *edited)) keys->Add(ComPtr<IUnknown>(candidate));
  keys->Add(ComPtr<IUnknown>(edited));
  // The filter by rights takes part in each lookup, the user's filter only when the handler
  // applies it to input.
  const std::string filter = AddFilterCondition(
      handler.GetFilterByRights(), handler.IsUserFilterOnInput() ? handler.GetUserFilter() : std::string(), "and");
  ComPtr<IList> matches = handler.FilterMatches(*handler.GetMatchList(), *keys, filter, handler.GetStateFlags());
  if (matches->Size() > 0) return CheckFound(handler, *edited, matches, message);
  // This follows the search, so an empty value that does match a record is handled by CheckFound;
  // only an unmatched one clears, with no field named.
  if (field.IsNull() || field.Text().empty()) {
    handler.SetPendingClear(nullptr);
    return true;
  }
  message = MissingMessage(handler, *edited, *keys);
  return false;
}

}  // namespace mv
