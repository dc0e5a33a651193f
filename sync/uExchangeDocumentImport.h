#pragma once
// The import side of the synchronization manager (ISynchronizationManager::Import): an exchange
// document (uExchangeFormat.h) is read into the layers of the manager's layer cache and every
// layer it filled is committed in one update bracket of the layers manager's query manager, so
// the whole document set lands or nothing does.
//
// Import parameters: "ХМЛДокумент" (required; the check names "Импорт описаний"),
// "РазрешитьДублированиеЗаписей" (kept from the previous import when absent), "СброситьКэшДанных"
// ("1" empties the layer cache first), "Слой" (its field descriptions are merged into the cached
// layer of its alias; on output the root layer when nothing is saved), "ЗапускСИнтерфейса",
// "СлойЗаголовков" (an open header layer the document is read into), "СохранятьВБазуДанных"
// (false: fill the layers, answer the root layer in "Слой", commit nothing) and
// "РазрешитьДублированиеЗаголовков" (true: every Объект becomes a new record).
//
// Matching an Объект with a stored record: with "MatchByFUID" on the root, its "FUID" against the
// layer's "FUID" (or "ID"); then, unless insert-only, its natural key against "NaturalKey"; else a
// new record. "Internal_DeleteRecord" = "Y" deletes the matched record; nothing matched by FUID
// in insert-only mode or in a layer without natural key fails with "Попытка удалить запись без
// натурального ключа или в режиме только вставки". Two Объект elements of one document in one
// layer sharing a FUID are refused, naming both.
//
// Events of the manager: "Трансформация" {"ХМЛДокумент"} → "ХМЛДокумент"; "ПередИмпортом"
// {"Менеджер", "ХМЛДокумент" (the root element), "Слой"}; "ПослеИмпортa" (Latin a)
// {"Менеджер", "ХМЛДокумент" (the document), "Слой"}; "ОписаниеСлояОтсутствует" {"Менеджер",
// "АлиасСлоя"} → "Результат" true fails with "Описание слоя: <alias> отсутсвует."; "ПередКомитом"
// {"Слой"} before each layer is committed.
//
// Commit order: layers of nested collections and referenced components as their reading ended,
// the root layer last. The referential-integrity check is off during the commit
// ("Платформа.ОтключитьКонтрольСсылочнойЦелостности" = "1") and given back on every way out. A
// failing layer dooms the bracket, so the layers committed before it are undone as well; every
// layer keeps its changes pending, as a failed save leaves them.
//
// Failures of a pass over a document are raised again as EBaseException with the method name
// "Вставка данных документа: " (pass 0) or "Проставление ссылок в документе: " (pass 1) and the
// message CR LF + the failure, followed by "Стек импорта: " and the lines of what was being read.
// Any failure empties the manager's layer cache.
//
// Threads: the manager's caller's.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "sync/uExchangeRecordReader.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

class TSynchronizationManager;

inline constexpr const char* kLayerDescriptionsAlias = "Платформа.Слои.ОписанияСлоев";

class TExchangeDocumentImport {
 public:
  explicit TExchangeDocumentImport(TSynchronizationManager& manager);
  void Import(IParamValues* params);
  // Both passes over one document; its root layer (nil for a document without a root "Класс").
  ComPtr<ILayer> ImportDocument(IExchangeDocument& document, bool insertOnly);

 private:
  ComPtr<ILayer> GetImportLayer(const std::string& alias, TXmlNode element);
  void PrepareLayerDescriptionsImport(ILayer* layer, TXmlNode root);
  void UseHeaderLayer(ILayer& header, TXmlNode root);
  void RunPass(TXmlNode root, ILayer* layer, int pass, bool insertOnly);
  void ImportRecords(TXmlNode container, ILayer* layer, int pass, bool insertOnly);
  void ImportObject(TXmlNode object, ILayer& layer, int pass, bool insertOnly);
  // Draws in one step the IDs of the records a container's elements (`children`) will surely add
  // to the layer: every element when none can match a record (by natural key or FUID), else as
  // many elements as the layer's records cannot match (a record matches one element at most).
  void ReserveNewRecordIDs(const std::vector<TXmlNode>& children, ILayer& layer, bool insertOnly);
  void CommitLayers();

  // The records of the layers being imported by natural key and by the number pass 0 gave them,
  // so that finding one costs no walk over the layer (documents hold 100,000 records). An entry is
  // checked against the record before it is trusted; a stale one falls back to a walk.
  struct TLayerRecords {
    ComPtr<ILayer> layer;  // held, so that no other layer takes its address during the import
    std::unordered_map<std::string, RecBuf> byKey;
    std::unordered_map<int64_t, RecBuf> byNumber;
    bool keysRead = false, numbersRead = false;
  };
  TLayerRecords& RecordsOf(ILayer& layer);
  // Goes to the first record of the layer with that natural key, as a walk in record order would.
  bool LocateByKey(ILayer& layer, const std::string& key);
  // Remembers the natural key of the layer's current record once it is posted.
  void RememberKey(ILayer& layer);
  // Takes the keys an earlier import kept of the layer (TImportState::keptKeys) while they hold.
  bool TakeKeptKeys(ILayer& layer, TLayerRecords& records);
  // Keeps the keys of the layers this import saved for the next import.
  void KeepKeys();
  bool LocateByNumber(ILayer& layer, int64_t number);
  // Numbers are given anew by the next pass 0; the next pass 1 reads them again.
  void ForgetNumbers();

  TSynchronizationManager& manager_;
  TImportState& state_;
  TExchangeRecordReader reader_;
  // FUIDs of the Объект elements read in pass 0 of the current document: alias and FUID → key.
  std::unordered_map<std::string, std::string> fuids_;
  std::unordered_map<ILayer*, TLayerRecords> records_;
};

}  // namespace mv
