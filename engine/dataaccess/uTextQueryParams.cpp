/*
 * Turns column values into the texts that make up natural keys. One parameter quotes the column's
 * own text, one looks the value up in the enumeration rows it owns, and one searches a handbook
 * layer with the linked columns as the key. Column texts and item names go through QuoteKeyPart; a
 * natural key found in the handbook is returned as it stands.
 */
#include "engine/dataaccess/uTextQueryParams.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

ComPtr<ILayersManager> LayersManagerOf(ILayer& layer) {
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(layer.GetManager().Get());
  if (!manager) throw EBaseException("ILayer", "У слоя нет менеджера слоев", "GetManager");
  return manager;
}

std::string QuoteKeyPart(const std::string& text) {
  return text.find_first_of(" ,") == std::string::npos ? text : "\"" + text + "\"";
}

std::string TSectorQueryParamWithQuote::AsString(RecBuf record) {
  return QuoteKeyPart(TSectorQueryParam::AsString(record));
}

TEnumSectorQueryParam::TEnumSectorQueryParam(TStaticSet& dataSet, std::unique_ptr<TStaticSet> values,
                                             const std::string& fieldName)
    : ComImplements(dataSet, fieldName, false), values_(std::move(values)) {
  if (!values_) throw EIllegalArgumentException(ClassName(), "Не заданы значения перечисления поля " + fieldName, "Create");
  values_->SetIndexFieldNames("Val");
}

std::string TEnumSectorQueryParam::AsString(RecBuf record) {
  if (Sector().IsNull(record)) return {};
  const int64_t value = Sector().AsInteger(record);
  // Locate moves values_ to the found row and FieldByName reads from that row, so the two calls
  // must stay together.
  if (!values_->Locate("Val", Variant(value))) return std::to_string(value);
  return QuoteKeyPart(values_->FieldByName("Name").AsString());
}

TLinkedFieldQueryParam::TLinkedFieldQueryParam(TStaticSet& dataSet, ILayerCustomizer& customizer,
                                               const std::string& referenceField)
    : ComImplements(dataSet, referenceField, false), customizer_(customizer), referenceField_(referenceField) {
  ComPtr<IList> linked = customizer.GetLayerDescription()->Fields()->GetLinkedFieldList(referenceField);
  // keyList_, keyNames_ and linkSectors_ grow in step: position i in each belongs to the same
  // linked field, and AsString relies on that. Fields linked to "A" and "B" give the key list
  // "A;B".
  for (int32_t i = 0; i < linked->Size(); ++i) {
    ComPtr<ILayerFieldDescription> field = linked->Get(i).As<ILayerFieldDescription>();
    if (!field || field->Get_FieldRole() > FieldRole::Value) continue;
    keyNames_.push_back(field->Get_LinkedName());
    keyList_ += (keyList_.empty() ? "" : ";") + field->Get_LinkedName();
    linkSectors_.push_back(dataSet.SectorByName(field->Get_FieldName()));
  }
}

ComPtr<ILayerHandbookObject> TLinkedFieldQueryParam::Handbook() {
  // The object is made for the first record with a non-null reference and kept for later ones. If
  // the customizer gives no handbook object, handbook_ stays empty and the next call tries again.
  if (!handbook_) handbook_ = QueryAs<ILayerHandbookObject>(customizer_.CreateLinkedField(referenceField_).Get());
  if (!handbook_)
    throw EBaseException(ClassName(),
                         "Поле " + referenceField_ + " слоя " + customizer_.GetLayerDescription()->Get_Alias() +
                             " не связано со справочником",
                         "AsString");
  return handbook_;
}

std::string TLinkedFieldQueryParam::AsString(RecBuf record) {
  std::vector<Variant> values;
  bool allNull = true;
  for (const TSector& sector : linkSectors_) {
    allNull = allNull && sector.IsNull(record);
    values.push_back(sector.IsNull(record) ? Variant::Null() : sector.AsVariant(record));
  }
  // allNull starts as true, so a reference without usable linked fields ends here too. A key that
  // is null only in part is still searched for, with Null in its place.
  if (allNull) return {};
  // One linked field is searched with a bare value, several with an array in the order of
  // keyList_.
  const Variant key = values.size() == 1 ? values.front() : Variant::MakeArray(values);
  const LocateOptions options{.caseInsensitive = true};
  ComPtr<ILayerHandbookObject> handbook = Handbook();
  ComPtr<ILayer> layer = handbook->GetHandbookLayer();
  if (!layer->GetData()->Locate(keyList_, key, options)) {
    handbook->ReleaseHandbook();  // a record added since the handbook was read
    layer = handbook->GetHandbookLayer();
  }
  // The dataset is taken only now because the layer may have been replaced above; `layer` holds a
  // reference to its owner while it is used.
  TStaticSet& data = *layer->GetData();
  if (data.Locate(keyList_, key, options)) return data.FieldByName("NaturalKey").AsString();
  std::string message = "Нарушение ссылочной целостности: не найдена запись в слое [" +
                        layer->GetDescription()->Get_Alias() + "]:";
  for (size_t i = 0; i < keyNames_.size(); ++i) message += "\r\n" + keyNames_[i] + " = " + values[i].AsString();
  throw EBaseException(ClassName(), message, "AsString");
}

}  // namespace mv
