#pragma once
// Natural keys: the text column "NaturalKey" of a layer's table holds the values of the layer's
// natural-key fields in their key order, joined by commas (each part as its text query
// parameter gives it, uTextQueryParams.h). The key is computed in memory and written into the
// record's "NaturalKey": while a record is saved (a query of the saving pipeline that runs
// before the record's own statement), for every record a calculation pumped into a layer, and on
// demand for every stored record of a layer, which is then saved again.
//
// Threads: the layer's thread. Errors: EBaseException family.

#include <string>

#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// Layer option bits the natural key reads.
namespace NaturalKeyOptions {
inline constexpr uint8_t AlwaysRecompute = 0x10;  // a modified record's key is always recomputed
inline constexpr uint8_t OnRequestOnly = 0x20;    // the saving pipeline makes no key query
inline constexpr uint8_t NoUniquenessCheck = 0x40;
}  // namespace NaturalKeyOptions

inline constexpr const char* kNaturalKeyQueryName = "УстановкаНатуральногоКлюча";

// The query that computes a record's key: its key-field parameters (IQueryParam, key order), the
// parameters whose change makes a modified record's key be recomputed (none: always), and the
// index of the dataset's "NaturalKey" sector.
struct ICalculateNauralKeyQuery : virtual IUpdateQuery {
  MV_INTERFACE("{E0AB45E6-1511-4D37-A2CA-B1A7FABF2201}", IUpdateQuery);
  virtual ComPtr<IList> GetKeyFieldParams() = 0;
  virtual ComPtr<IList> GetChangeCheckParams() = 0;
  virtual void SetNaturalKeySector(const Variant& sector) = 0;
  virtual Variant GetNaturalKeySector() = 0;
};

class TCalculateNauralKeyQuery : public ComImplements<TUpdateQuery, ICalculateNauralKeyQuery> {
 public:
  TCalculateNauralKeyQuery();
  ComPtr<IList> GetKeyFieldParams() override { return keyFieldParams_; }
  ComPtr<IList> GetChangeCheckParams() override { return changeCheckParams_; }
  void SetNaturalKeySector(const Variant& sector) override { naturalKeySector_ = sector; }
  Variant GetNaturalKeySector() override { return naturalKeySector_; }

 private:
  ComPtr<IList> keyFieldParams_;
  ComPtr<IList> changeCheckParams_;
  Variant naturalKeySector_;
};

// The key text of a record: the AsString texts of `params` joined by commas; empty texts before
// the first non-empty one leave no comma, later ones do.
std::string BuildNaturalKey(IList& params, RecBuf record);

// Runs no SQL: writes the key computed at `data` into the "NaturalKey" sector of `data` of the
// dataset it was made for, unless the query has change-check parameters and none of them changed
// between `data` and `oldData` (one side null, or different texts). Always true.
class TDoInsertRecordUpdateNaturalKeyLayerProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  explicit TDoInsertRecordUpdateNaturalKeyLayerProcessor(TStaticSet& data) : data_(data) {}
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;

 private:
  TStaticSet& data_;
};

// On "ФормированиеЗапросовНаВставку" / "...НаИзменение": puts the key query (Order 1197, stop on
// failure) into "Запросы" as "УстановкаНатуральногоКлюча". Requires "Слой", "Запросы" and
// "СтатусЗаписи" (2 insert, 4 modify, 8 delete). A layer with option 0x20 gets none unless
// "СоздатьЗапрос" is given. A layer without natural-key fields or without a "NaturalKey"
// column gets none either (there is no key to compute, and an empty one would wipe a stored key).
// A modified record (4) is recomputed only when a field the key is stored from changed, unless
// the layer has option 0x10.
class TCreateInsertQueryCreateNaturalKeyForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя": computes the key of every record of the
// layer "Слой" in place (records are not marked changed).
class TCalculateNaturalKeyOnPumpRecord : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// On "ФормированиеОписанияКонвейераДляВычисленияНаСлое": appends to "Описание" (IList of pipeline
// steps) the step "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя" (priority 1000) that gets
// the pipeline's layer as "Слой".
class TSetCalculateNaturalKeyOnPumpRecord : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя": recomputes the keys of every stored record of
// the layer "Алиас" (layer-data tables other than "CalcData" with a natural key) and saves the
// records whose key changed; layers its key refers to are brought up to date first (each layer
// once per run, so references that loop back end there). Optional "ОстановитьсяНаОшибке"
// (default true: the first error ends the run); result "ЛогОшибок": the errors, each after CR LF.
class TReCalculateNaturalKeyController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя": the same for the open layer "Слой".
class TReCalculateNaturalKeyInOpenedLayerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Recomputes the keys of the open layer's records group by group of "UpdateGroupIndex", saving
// each group (records whose key did not change are not saved); errors are appended to `errorLog`
// (after CR LF) or, with `stopOnError`, raised. While it runs, when the layer
// "НСИ.Заявки.Заголовок" exists, the controller "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" hears
// each save ("ПередЗакрытиемТранзакции", "Слой"), unless the contextual property
// "Планирование.НеПересчитыватьНатуральныйКлючНСИ" is "1".
void RecalculateNaturalKeysInLayer(ILayer& layer, bool stopOnError, std::string& errorLog);

// Registers the two recalculation controllers in "System.Controllers".
void RegisterNaturalKeyControllers();

}  // namespace mv
