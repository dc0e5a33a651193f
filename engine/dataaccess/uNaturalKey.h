#pragma once
// Natural keys: the text column "NaturalKey" of a layer's table holds the values of the layer's
// natural-key fields in their key order, joined by commas (each part as its text query
// parameter gives it, uTextQueryParams.h). The key is computed in memory and written into the
// record's "NaturalKey": while a record is saved (a query of the saving pipeline that runs
// before the record's own statement), for every record a calculation pumped into a layer, and on
// demand for every stored record of a layer (uNaturalKeyRecalculation.h).
//
// Threads: the layer's thread. Errors: EBaseException family.

#include <string>
#include <vector>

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

// The key query of the layer as the saving pipeline makes it for an inserted record, asked for
// explicitly ("СоздатьЗапрос"); empty when the layer has no key to compute.
ComPtr<ICalculateNauralKeyQuery> CreateNaturalKeyQuery(ILayer& layer);

// The layer "Слой" of a controller call, which must be open; raises EIllegalArgumentException
// (sender `caller`) otherwise.
ComPtr<ILayer> OpenLayerParam(const std::string& caller, IParamValues* params);

// The non-blank trimmed items of a comma list of names.
std::vector<std::string> NameList(const std::string& commaText);

// Registers the two recalculation controllers (uNaturalKeyRecalculation.h) in "System.Controllers".
void RegisterNaturalKeyControllers();

}  // namespace mv
