/*
 * Answers whether a field of a record may be modified under a lock schema, and keeps the answers
 * in the record itself. Execute takes the schema, path and layers from parameters, while
 * CanModifyField takes them from the aspect; both end in Decide. Decide looks for a current answer
 * in the record's hidden text and otherwise walks the locks through DecideUncached. The text is
 * one letter per field followed by the schema's mark, so a changed schema or field list makes it
 * stale. Field numbers, hidden field places and the mark are remembered between calls because
 * checks are frequent.
 */
#include "workflow/locks/uCanModifyFieldController.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"

namespace mv {

namespace {
constexpr char kNotDecided = 'X', kMay = 'E', kMayNot = 'D';

}  // namespace

void TCanModifyFieldController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ИмяПоля", "Модель", "Путь", "ГлавныйСлой"});
  auto mainLayer = ObjectValueAs<ILayer>(params->Get_Value("ГлавныйСлой"));
  auto layer = ObjectValueAs<ILayer>(params->Get_Value("Слой"));
  const std::string path = LockPathText(params->Get_Value("Путь"));
  auto schema = ObjectValueAs<ILockSchema>(params->Get_Value("Модель"));
  if (!schema) throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в Модель требуется схема блокировок", "Perform");
  // An absent value counts as "not the current record", so it is tested before it is read.
  const bool isCurrent = params->HasValue("ЭтоТекущаяЗапись") && params->Get_AsBoolean("ЭтоТекущаяЗапись");
  params->Set_Value("Результат",
                    Decide(layer.Get(), params->Get_AsString("ИмяПоля"), isCurrent, mainLayer.Get(), path, *schema));
}

// Success is remembered only once a schema was found; until then each call reads the aspect again.
// The path is fixed at the same moment, so later changes of either property in the aspect are not
// seen.
bool TCanModifyFieldController::ReadAspect() {
  if (!aspect_) return false;
  if (!aspectRead_) {
    schema_ = ObjectValueAs<ILockSchema>(aspect_->GetPropValue("Модель"));
    path_ = LockPathText(aspect_->GetPropValue("Путь"));
    aspectRead_ = static_cast<bool>(schema_);
    revision_ = QueryAs<ILockSchemaRevision>(schema_);
  }
  return aspectRead_;
}

ComPtr<ILayer> TCanModifyFieldController::AspectMainLayer() {
  // Fetched at every check and not kept, unlike the schema and the path, so a replaced main layer
  // takes effect at once.
  return ObjectValueAs<ILayer>(aspect_->GetPropValue("ГлавныйСлой"));
}

bool TCanModifyFieldController::CanModifyField(ILayer* layer, const std::string& fieldName, bool isCurrentRecord) {
  if (!ReadAspect()) return true;
  auto mainLayer = AspectMainLayer();
  return Decide(layer, fieldName, isCurrentRecord, mainLayer.Get(), path_, *schema_);
}

std::string TCanModifyFieldController::GetFieldLockHint(ILayer* layer, const std::string& fieldName) {
  if (!ReadAspect()) return {};
  auto mainLayer = AspectMainLayer();
  return CollectLockHints(*schema_, mainLayer.Get(), layer, path_, fieldName);
}

TCanModifyFieldController::FieldNumbers& TCanModifyFieldController::NumbersFor(ILayer& layer) {
  // A count above zero marks the numbers as filled. An empty field list is therefore read again
  // next time, and a filled one is not refreshed if the description changes later.
  if (aspect_ && aspectNumbers_.count > 0) return aspectNumbers_;
  auto description = layer.GetDescription();
  FieldNumbers& numbers = aspect_ ? aspectNumbers_ : numbers_[description->Get_Alias()];
  if (numbers.count > 0) return numbers;
  // The list, not the description's cursor: a caller may be walking the description.
  auto fields = description->Fields()->GetFieldList();
  for (int32_t i = 0; i < fields->Size(); ++i)
    numbers.numbers.emplace(QueryAs<ILayerFieldDescription>(fields->Get(i))->Get_FieldName(), i + 1);
  // Counts list entries, not distinct names. If a name repeats, emplace keeps its first number,
  // yet the repeat still takes up a letter in the text.
  numbers.count = static_cast<size_t>(fields->Size());
  return numbers;
}

TField& TCanModifyFieldController::HiddenField(TStaticSet& data, const char* name, FieldPlace& place) {
  // The order of the tests matters: the index is checked before it is used, and the remembered
  // field is dereferenced only after the dataset was seen to hold that same object.
  if (place.dataset == &data && place.index < data.FieldCount() && &data.Fields(place.index) == place.field &&
      place.field->FieldName() == name)
    return data.Fields(place.index);
  TField& field = data.FieldByName(name);
  place = {&data, field.Index(), &field};
  return field;
}

std::string TCanModifyFieldController::MarkOf(ILockSchema& schema) {
  // The kept mark belongs to the aspect's schema alone. For another schema, or one without
  // revisions, it is computed each time.
  if (!revision_ || &schema != schema_.Get()) return LockCacheMark(schema);
  const int64_t revision = revision_->GetRevision();
  // The empty test covers the first call, when the initial markRevision_ of 0 could happen to
  // equal a real revision.
  if (mark_.empty() || revision != markRevision_) {
    mark_ = LockCacheMark(schema);
    markRevision_ = revision;
  }
  return mark_;
}

bool TCanModifyFieldController::DecideUncached(ILayer* layer, const std::string& fieldName, bool isCurrentRecord,
                                               ILayer* mainLayer, const std::string& path, ILockSchema& schema) {
  auto visitor = MakeCom<TCanModifyFieldLockVisitor>(fieldName, path);
  VisitUsedLocks(schema, layer, mainLayer, isCurrentRecord, *visitor,
                 &HiddenField(*layer->GetData(), kLockStatesField, statesPlace_));
  return visitor->GetAnswer();
}

bool TCanModifyFieldController::Decide(ILayer* layer, const std::string& fieldName, bool isCurrentRecord,
                                       ILayer* mainLayer, const std::string& path, ILockSchema& schema) {
  if (!LayerDataActive(mainLayer) || !LayerDataActive(layer)) return true;
  TStaticSet& data = *layer->GetData();
  // The result is unused: the lookup raises the error for a missing field even when the answer
  // would come from the cache, and it fills statesPlace_ for the walk.
  HiddenField(data, kLockStatesField, statesPlace_);
  if (data.State() == DataSetState::Insert && isCurrentRecord)
    return DecideUncached(layer, fieldName, isCurrentRecord, mainLayer, path, schema);

  const FieldNumbers& numbers = NumbersFor(*layer);
  auto found = numbers.numbers.find(fieldName);
  if (found == numbers.numbers.end()) return true;
  // Numbers start at 1 and text positions at 0: the second of three fields has position 1, so a
  // current text starting with "XEX" answers yes.
  const size_t at = found->second - 1;
  const TSector cache = HiddenField(data, kFieldLockCacheField, answersPlace_).Sector();
  const RecBuf record = data.ActiveBuffer();
  if (record == kNoBuffer) return DecideUncached(layer, fieldName, isCurrentRecord, mainLayer, path, schema);
  const std::string mark = MarkOf(schema);
  const std::string_view stored = cache.GetColumn().Text(record);
  // Must come before stored[at] is read, since a record without a text, or with one for fewer
  // fields, may have no such position.
  const bool current = LockCacheCurrent(stored, numbers.count, mark);
  if (current && stored[at] != kNotDecided) return stored[at] == kMay;

  // A copy, because stored is only a view and one letter has to change. A current text keeps its
  // other answers; a stale one restarts, so for three fields a refusal on the second gives "XDX"
  // plus the mark.
  std::string text = current ? std::string(stored) : std::string(numbers.count, kNotDecided) + mark;
  const bool may = DecideUncached(layer, fieldName, isCurrentRecord, mainLayer, path, schema);
  text[at] = may ? kMay : kMayNot;
  const bool notEditing = data.State() == DataSetState::Browse || !isCurrentRecord;
  // A text that may not be written or does not fit is dropped. The answer is still returned, and
  // the next check decides it again.
  if (!LayerDataEmpty(data) && notEditing && cache.GetColumn().Fits(text)) cache.SetString(record, text);
  return may;
}

}  // namespace mv
