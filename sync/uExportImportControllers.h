#pragma once
// The exchange's handlers of the synchronization manager's events and the catalogue that puts
// them into "System.Controllers" by name:
//   "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьНатуральныйКлюч" (TLayerDescriptionKey):
//       "Описание" → "Ключ", the natural-key fields in field order joined by commas; a layer
//       without one raises "Для слоя: <alias> не определенн натуральный ключ.";
//   "...ОпределитьВладельца" (TGetLayerRecordParent): "Описание", "Слой" → "Заголовок", the owner
//       layer (the field of link kind 3) opened on the record the current record points to;
//   "...ОпределитьСвойства" (TGetLayerRecordProperty): "Описание", "Слой" → "Поля", the fields an
//       export writes, computed once per layer alias and instance (a prototype: every lookup gets
//       an empty copy);
//   "...ПолучитьДанныеПоСсылке" (TGetLayerLinkData): "Слой", "Поле", "ГлубокаяВыгрузка",
//       "Объекты" → "Ссылка" (the referenced record's layer), "Свойства" (a detail written inside
//       the record), "Объекты" (layers a deep export writes as well); a missing referenced record
//       raises "Нарушение ссылочной целостности: не найдена запись в слое [<alias>]:" with one
//       "<key field> = <value>" line per key field;
//   "...СообщитьОбОшибке" (TExportImportErrorsAlarm): "Статус", "СообщениеОбОшибке": raises the
//       errors an export gathered, shortened to about 300 characters;
//   "...ОпределитьИмяКорневогоЭлемента" (TGetExportRootElementName) and
//   "...УстановитьОпцииОткрытияСлоя" (TCreateByteValue): answer the manager's parameter question
//       for "ИмяКорневогоЭлемента" and "ОпцииСлоя" from their own parameters;
//   "...ДабовитьВЭкспортСистемныеПоля" (TAppendSystemFieldsForExport): "Слой", "Поля" → "Поля"
//       with the system fields the receiving side needs appended.
// TGetLayerFieldLinkedDataWithNaturalKey is not registered: a manager's wiring creates it for
// "ОбработатьСсылку" on import.
//
// Link kinds of a field (its "AggregationType"): 1 a plain reference, 2 properties (the linked
// data travel inside the record), 3 the owner (header) of the record, 4 owner-like.
//
// Threads: the caller's. Errors: EBaseException family; missing parameters through
// CheckRequiredParams under the class names.

#include <span>
#include <string>
#include <unordered_map>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerItf.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

class TLayerDescriptionKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLayerRecordParent : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLayerRecordProperty : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  // A new instance with an empty cache.
  ComPtr<IObject> Clone() override;
  size_t CachedLayerCount() const { return cache_.size(); }

 private:
  std::string FieldsOf(ILayerDescription& description, const std::string& headerAlias);
  std::unordered_map<std::string, std::string, TextHashNoCase, TextEqualNoCase> cache_;
};

class TGetLayerLinkData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The handbook layer standing on the record the field of the layer's current record refers to;
// nil when every key field of the record is null. Raises when the field has no handbook handler
// or the record is missing (referential integrity).
ComPtr<ILayer> FindLinkedRecordLayer(ILayer& layer, const std::string& fieldName);

// On import: "Слой", "Поле" and "Менеджер" (the manager that fires "ОбработатьСсылку" passes
// itself) → "Ссылка", the manager's cached layer of the referenced alias restricted to the
// record's values of the fields that depend on the reference; nothing without a manager or
// without such a value.
class TGetLayerFieldLinkedDataWithNaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TExportImportErrorsAlarm : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// A text of at most 300 characters as it is; a longer one cut after the first tab, carriage
// return or space at or after character 300, with "..." appended (the whole text and "..." when
// none follows).
std::string ShortenMessage(const std::string& text);

class TGetExportRootElementName : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreateByteValue : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAppendSystemFieldsForExport : public ComImplements<TBaseObject, IController> {
 public:
  // Bit 1 of the options appends "NaturalKey".
  static constexpr int32_t kAppendNaturalKey = 1;
  explicit TAppendSystemFieldsForExport(int32_t options = 0) : options_(options) {}
  void Execute(IParamValues* params) override;

 private:
  int32_t options_;
};

struct TSyncControllerRow {
  int position;                     // the row's place in the exchange's catalogue
  const char* name;
  ComPtr<IController> (*create)();
  bool prototype = false;           // every lookup gets a clone
};

// The rows built so far, in catalogue order.
std::span<const TSyncControllerRow> SynchronizationControllerCatalogue();

// Registers every row in "System.Controllers": a singleton each, a prototype where the row says so.
void RegisterSynchronizationControllers();

}  // namespace mv
