/*
 * Makes a layer ready for the lock checks before any record is read. The schema is checked first,
 * so a refused schema leaves the layer's controllers and fields as they were. Then the field
 * controller is exchanged for one over the current aspect and the hidden state fields are appended
 * to the dataset. The preparation may run again on the same layer: the earlier controller is taken
 * off first, and hidden fields already present are kept.
 */
#include "workflow/locks/uLayerLockPreparation.h"

#include <memory>

#include "engine/layer/uLockItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "workflow/locks/uCanModifyFieldController.h"
#include "workflow/locks/uLockChecks.h"

namespace mv {

namespace {
constexpr int kLockStatesSize = 1024;
constexpr int kFieldStatesReserve = 128;
constexpr int kLongestPlainString = 1024;

// Nobody can fill in a hidden field, so it must not be required, or its emptiness could block a
// record. Read-only keeps ordinary edits out; VisitUsedLocks writes its text through the field's
// sector instead. The dataset takes ownership of the field.
void AddHiddenField(TStaticSet& data, std::unique_ptr<TField> field) {
  field->SetReadOnly(true);
  field->SetRequired(false);
  field->SetVisible(false);
  data.AttachField(std::move(field));
}

// The old controller is recognised by its class name because no reference to it is kept; other
// listeners of the event stay connected. The return straight after disconnecting also ends the
// loop over a list that has just been changed.
void RemoveFieldController(ILayer& layer) {
  auto delegate = layer.Get_ConnectionPoints()->FindDelegate(kCanModifyFieldEvent);
  if (!delegate) return;
  for (const auto& listener : delegate->Listeners())
    if (listener.controller && listener.controller->GetClass() == "TCanModifyFieldController") {
      layer.DisconnectController(kCanModifyFieldEvent, listener.controller.Get());
      return;
    }
}
// A lock of the layer naming a field the layer has not would close nothing while seeming to:
// the schema is refused, naming the lock and the field. Entries of details (a path before the
// field) and locks of other layers are the details' and those layers' business.
void RefuseMissingFields(ILayer& layer, ILockSchema& schema) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!description) return;
  const std::string alias = description->Get_Alias();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (int32_t i = 0; i < schema.GetLockCount(); ++i) {
    ComPtr<ILockInfo> lock = schema.GetLock(i);
    // An empty alias means the lock applies to every layer, so its fields are looked up in this
    // layer as well.
    if (!lock->GetLayerAlias().empty() && !SameText(lock->GetLayerAlias(), alias)) continue;
    for (int32_t f = 0; f < lock->GetFieldInfoCount(); ++f) {
      const std::string name = lock->GetFieldInfo(f)->GetFieldName();
      if (name.find('.') != std::string::npos || fields->Find(name)) continue;
      throw EBaseException("", "TAfterCustomizeLayerController.Perform: блокировка «" + lock->GetName() +
                                   "» схемы называет поле «" + name + "», которого нет в слое «" + alias + "»");
    }
  }
}

}  // namespace

ComPtr<ILayer> LockedLayerParam(IParamValues* params) {
  auto layer = ObjectValueAs<ILayer>(params->Get_Value("Слой"));
  if (!layer) throw EBaseException("", "TAfterCustomizeLayerController.Perform: Интерфейс ILayer не поддерживается объектом!");
  return layer;
}

ComPtr<ILockSchema> LockSchemaParam(IParamValues* params) {
  auto schema = ObjectValueAs<ILockSchema>(params->Get_Value("Модель"));
  if (!schema)
    throw EBaseException("", "TAfterCustomizeLayerController.Perform: Интерфейс ILockSchema не поддерживается моделью!");
  return schema;
}

void TAfterCustomizeLayerController::Execute(IParamValues* params) {
  if (!params->HasValue("Слой") || !params->HasValue("Модель") || !params->HasValue("Кэш")) return;
  auto layer = LockedLayerParam(params);
  RefuseMissingFields(*layer, *LockSchemaParam(params));
  RemoveFieldController(*layer);
  TStaticSet& data = *layer->GetData();
  // Counted before the hidden fields are added, so they do not enter the size computed below.
  const int fieldCount = data.FieldCount();
  auto aspect = ObjectValueAs<IObjectPropsAccessor>(params->Get_Value("Кэш"));
  layer->ConnectController(kCanModifyFieldEvent, MakeCom<TCanModifyFieldController>(aspect));
  if (!data.FindField(kFieldLockCacheField)) {
    // 40 fields give 168 characters and a plain string; 896 fields give exactly 1024, still plain;
    // 897 give 1025 and need the long string field.
    const int size = fieldCount + kFieldStatesReserve;
    if (size > kLongestPlainString)
      AddHiddenField(data, std::make_unique<TLongStringField>(kFieldLockCacheField, size));
    else
      AddHiddenField(data, std::make_unique<TField>(kFieldLockCacheField, FieldType::String, size));
  }
  // The size is fixed, whatever the number of locks. With the mark "#12" it has room for the
  // states of 1021 locks; VisitUsedLocks does not store a longer text.
  if (!data.FindField(kLockStatesField))
    AddHiddenField(data, std::make_unique<TField>(kLockStatesField, FieldType::String, kLockStatesSize));
}

}  // namespace mv
