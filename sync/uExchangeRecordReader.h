#pragma once
// Reading one Объект element of an exchange document (uExchangeFormat.h) into a record of a
// layer, in the two passes a synchronization manager runs over every document
// (uExchangeDocumentImport.h):
//   pass 0 writes the record's own values and keeps its details (fields of type 14 with link kind
//          2) in step with the document: detail records are matched by natural key (and by the
//          owner's key where the detail has an owner reference), the ones the element no longer
//          holds are deleted, a missing detail element empties the detail;
//   pass 1 resolves the record's references (type 13), written as the natural key of the
//          referenced record: among the records the exchange's layers hold, then through the
//          layer's entity manager, then in a document a "ЗагрузкаОписаний" handler hands back,
//          which is imported on the spot; the referenced record's values go into the reference's
//          linked fields, and its "ID" into the reference's own column where the layer stores one.
//          Details of type 19 (alias held by the record) are read here, both passes.
// Pass 1 pairs detail elements with detail records by the running number "$FieldProcessedNum"
// pass 0 gave them.
//
// Events of the manager fired here: "ПолучитьСписокПолей" {"Описание","Слой"} → "Поля";
// "ДоИмпортаЗаписи" and "ПослеИмпортаЗаписи" {"Слой","ХМЛЭлемент"}; "ПослеИмпортаСсылочнойЗаписи"
// {"Слой"}; "ИдентификацияСсылкиНаКомпонент" {"НатуральныйКлюч","ХМЛЭлемент"}; "ЗагрузкаОписаний"
// {"Менеджер","Класс","НатуральныйКлюч","ХМЛЭлемент"} → "ХМЛДокумент". On the layer being read:
// "ПередачаПараметров" {"ОписаниеПередачи","ИмяПоля"}, and "ДоПринятияИзменений" /
// "ПослеПринятияИзменений" {"НаборДанных"} when a reference changed a stored record.
//
// Natural keys and linked fields are written straight into the record's storage, without field
// events; values go through the fields and only when they differ, so an unchanged document leaves
// records unmodified.
//
// Errors (EBaseException): "Не найден объект с натуральным ключем [<key>], контекст [<owner
// values>] в слое {<alias>}" (method "Получение объекта по ссылке"); "Внутренняя ошибка
// синхронизатора: число элементов не совпадает с числом записей в детализации \"<element>\""
// (unless the manager allows duplicate records); details nested deeper than kMaxImportDepth.
// A failure leaves the import stack's lines in place for the document's pass to report.
//
// Threads: the manager's caller's.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

class TEnumStore;
class TSynchronizationManager;

// Collections, details and loaded components nest at most this deep in one import, as layers
// nest at most this deep.
inline constexpr int kMaxImportDepth = 64;

// What a manager keeps of its imports (the document flags are those of the current document).
struct TImportState {
  std::vector<std::string> stack;         // the document, detail or reference being read, innermost last
  int64_t recordCounter = 1;              // the number of the next Объект element
  int64_t unusedNumber = 1;               // above every number given so far
  bool allowDuplicateRecords = false;
  bool withUI = false;
  int version = 0;                        // "ВерсияСинхронизатора" of the current document
  bool matchByNaturalKey = false;
  bool matchByFUID = false;
  std::vector<ComPtr<ILayer>> commitList;  // nested and referenced layers first, the root last
  int depth = 0;                          // collections, details and components being read
  TEnumStore* enums = nullptr;
  // The natural keys of a layer's shown records as the last import that saved it left them. The
  // next import of the layer takes them while its rows and their view are as they were then,
  // instead of reading every record's key again: a folder of components imports file after file
  // into one layer.
  struct TKeptKeys {
    ComPtr<ILayer> layer;  // held, so that no other layer takes its address
    std::string view;      // the rows' version and the view's filter, order and size
    std::unordered_map<std::string, RecBuf> byKey;
  };
  std::unordered_map<ILayer*, TKeptKeys> keptKeys;

  void AddToCommitList(ILayer* layer);
};

// Pushes a line on the import stack and pops it when the step ends normally; a failure leaves it.
class TImportStackLine {
 public:
  TImportStackLine(TImportState& state, std::string line);
  ~TImportStackLine();
  TImportStackLine(const TImportStackLine&) = delete;
  TImportStackLine& operator=(const TImportStackLine&) = delete;

 private:
  TImportState& state_;
  int uncaught_;
};

// Counts one level of nesting; refuses to go past kMaxImportDepth.
class TImportDepth {
 public:
  TImportDepth(TImportState& state, const std::string& what);
  ~TImportDepth() { --state_.depth; }
  TImportDepth(const TImportDepth&) = delete;
  TImportDepth& operator=(const TImportDepth&) = delete;

 private:
  TImportState& state_;
};

// What the reader uses of a field's description.
struct TImportField {
  int32_t id = 0, type = 0, role = 0, aggregation = 0, linkedField = 0, enumRef = 0;
  std::string name, clsName, clsStoredName, linkedName, formula;
  bool stored = false;  // a column of the layer's table that the layer reads and saves (roles 0 to 2)
};

// The fields of a description by name (any letter case), in description order.
class TImportFields {
 public:
  explicit TImportFields(ILayerDescription& description);
  const TImportField* Find(std::string_view name) const;
  const std::vector<TImportField>& All() const { return fields_; }
  // The fields whose LinkedField is `id`.
  std::vector<const TImportField*> LinkedTo(int32_t id) const;

 private:
  std::vector<TImportField> fields_;
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> byName_;
};

// A name the "ПолучитьСписокПолей" handlers listed, with the description of its field (null for
// a name the layer's description does not know).
struct TListedField {
  std::string name;
  const TImportField* field = nullptr;
  // Where the name was last found among the columns of a layer's dataset: a hint, checked
  // against the column's name before it is trusted.
  int column = -1;
};

class TExchangeRecordReader {
 public:
  // `importDocument` imports a component document handed back by "ЗагрузкаОписаний" (both passes)
  // and answers its root layer.
  using TImportDocument = std::function<ComPtr<ILayer>(IExchangeDocument& document)>;
  TExchangeRecordReader(TSynchronizationManager& manager, TImportState& state, TImportDocument importDocument);

  // Reads element `element` into the current record of `layer`; pass 0 or 1.
  void ReadRecord(TXmlNode element, ILayer& layer, int pass);

  // The description's fields, kept while the reader lives.
  const TImportFields& FieldsOf(ILayer& layer);

 private:
  // The names the "ПолучитьСписокПолей" handlers answer for the layer, each found once among the
  // description's fields; kept while the reader lives.
  std::vector<TListedField>& FieldList(ILayer& layer);
  void ReadValues(TXmlNode element, ILayer& layer, std::vector<TListedField>& listed);
  void ResolveReferences(TXmlNode element, ILayer& layer, const std::vector<TListedField>& listed);
  void ReadDetail(TXmlNode element, ILayer& layer, int pass, const std::string& name);
  void ReadDetailRecords(TXmlNode container, ILayer& detail, int pass);
  void ReadDetailRecordsBack(TXmlNode container, ILayer& detail);
  bool DetailIsNew(ILayer& detail, TXmlNode element, const std::string& key);
  std::string DetailKeyFields(const TImportFields& own, const TImportField& field);
  void RekeyDetail(ILayer& master, ILayer& detail, const std::string& name);
  void RefreshNewRecordLinks(ILayer& detail);
  bool ResolveReference(TXmlNode element, ILayer& layer, const TImportField& field);
  bool FindLoadedRecord(ILayer& target, const std::string& key, TXmlNode element,
                        const std::vector<const TImportField*>& links, std::string& context, RecBuf& record);
  void RecalculateLinkedExpressions(ILayer& layer, RecBuf record);
  std::string ResolveAlias(const std::string& alias);
  static void DeleteEveryRecord(TStaticSet& data, const std::function<bool()>& keep);

  TSynchronizationManager& manager_;
  TImportState& state_;
  TImportDocument importDocument_;
  struct TDescribed {
    ComPtr<ILayerDescription> description;
    std::shared_ptr<const TImportFields> fields;
    std::unordered_map<std::string, std::vector<TListedField>> lists;  // by the handlers' answer
  };
  TDescribed& DescribedOf(ILayer& layer);
  std::unordered_map<ILayerDescription*, TDescribed> described_;
};

}  // namespace mv
