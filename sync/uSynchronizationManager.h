#pragma once
// TSynchronizationManager: writes the records of a layer into exchange documents
// (sync/uExchangeFormat.h) and keeps the open layers of one exchange in its own cache, so that
// records, details and references of an exchange land in the same layer objects.
//
// The manager knows no files: whatever differs between callers is answered by the controllers
// connected to its events (a missing answer is the default):
//   "ПолучениеПараметра"   {"ИмяПараметра", "Менеджер"} → "Результат"; asked once per name and
//                          export ("ИмяКорневогоЭлемента" names the document element)
//   "ОпределитьЗаголовок"  {"Слой"} → "Заголовок": the layer whose current record is written
//   "ПолучитьСписокПолей"  {"Описание", "Слой"} → "Поля": the fields written, comma text
//   "ОбработатьСсылку"     {"Слой", "Поле", "ГлубокаяВыгрузка", "Менеджер"} → "Объекты" (layers exported
//                          too in a deep export), "Свойства" (a layer whose records are written
//                          inside the record), "Ссылка" (a layer standing on the referenced
//                          record, written as its natural key)
//   "ПроверитьСвязанныйДокумент"  the same collection, before a "Ссылка" is written
//   "ЭкспортХМЛДокумента"  {"ХМЛДокумент", "НатуральныйКлюч" (one document per record only),
//                          "Менеджер"}: a finished document
//   "ПослеЭкспорта"        {"Статус", "СообщениеОбОшибке"}: the end of every export
//
// Export parameters: "Слой" (required), "ОстановитьсяНаОшибку" (kept from the previous export
// when absent), "ТипЭкспорта" (deep export), "ИсключитьНекопируемыеПоля",
// "ИсключитьТолькоДляЧтения", "ЭкспортироватьВОдинФайл". A record whose natural key was written
// already in the export is skipped. A record that fails is left out whole (its element is
// removed; in one-document-per-record mode its document is dropped) and its message joins the
// error text, unless "ОстановитьсяНаОшибку" makes it end the export. A document without an answer
// for "ИмяКорневогоЭлемента" fails the export before anything is written.
//
// Layer cache: keyed by the layer's alias ("#АлиасСлоя") and context variables, compared by value
// (names without regard to case, objects by identity). Layers kept in the calculation table are
// made anew on every call and cache nothing. "$Version.Сборка" in a context becomes the data
// version of that assembly for a versioned layer ("$Version.ВерсияДанных").
//
// Registration: RegisterSynchronizationManager puts a prototype under
// "Платформа.Синхронизация.МенеджерСинхронизации"; every lookup gives a fresh manager.
//
// Threads: the caller's. Errors: EBaseException family, Russian messages.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uEventedObject.h"
#include "sync/uExchangeFormat.h"
#include "sync/uExchangeRecordReader.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

class TEnumStore;

// A new, empty document (no element yet).
class TExchangeDocument : public ComImplements<TBaseObject, IExchangeDocument> {
 public:
  TXmlDocument& Document() override { return document_; }

 private:
  TXmlDocument document_;
};

// The document under `name` of the collection; empty when absent or not a document.
ComPtr<IExchangeDocument> ExchangeDocumentParam(IParamValues* params, std::string_view name = "ХМЛДокумент");
// The manager under "Менеджер"; raises EIllegalArgumentException naming `className` when the
// collection holds none.
ComPtr<ISynchronizationManager> RequiredManagerParam(const std::string& className, IParamValues* params);

class TExchangeElement : public ComImplements<TBaseObject, IExchangeElement> {
 public:
  explicit TExchangeElement(TXmlNode element) : element_(element) {}
  TXmlNode Element() override { return element_; }

 private:
  TXmlNode element_;
};

// The element under `name` of the collection; empty when absent or not an element.
TXmlNode ExchangeElementParam(IParamValues* params, std::string_view name);

class TSynchronizationManager;
// How the controllers a manager connects to its layers reach it: empty once the manager is gone
// (its layers may outlive it).
using TManagerLink = std::shared_ptr<TSynchronizationManager*>;

class TSynchronizationManager : public ComImplements<TEventedObject, ISynchronizationManager> {
 public:
  explicit TSynchronizationManager(bool clearRequired);
  ~TSynchronizationManager() override;

  // ISynchronizationManager
  std::string GetRecordNaturalKey(ILayer* layer) override;
  std::string GetObjectNaturalKey(TXmlNode element, ILayer* layer) override;
  // Reads an exchange document back into layers (uExchangeDocumentImport.h).
  void Import(IParamValues* params) override;
  void Export(IParamValues* params) override;
  Variant GetParameter(const std::string& name) override;
  Variant GetParameterDef(const std::string& name, const Variant& byDefault) override;
  ComPtr<ILayer> GetLayer(const std::string& alias, IVariables* context) override;

  // Puts an open layer into the layer cache under its alias and `context` (without one: its own
  // "$Version.ВерсияДанных" and "$BudgetRef", when not empty).
  void CacheLayer(ILayer* layer, IVariables* context);
  // Puts a layer into the cache under a copy of a complete key (alias included).
  void PutCachedLayer(IVariables& key, ILayer* layer);
  // The number of layers in the cache.
  size_t CachedLayerCount() const { return layers_.size(); }
  // Empties the layer cache (the layers keep what they hold for whoever else refers to them) and
  // forgets the natural keys imports kept of its layers.
  void ClearLayerCache() {
    layers_.clear();
    import_.keptKeys.clear();
  }
  // A copy of the key under which the layer is cached; empty when it is not.
  ComPtr<IVariables> CachedKeyOf(ILayer* layer) const;
  // The entity manager every layer of the manager gets.
  ComPtr<IUnknown> EntityManager();
  // Layers opened from now on skip (or keep) the natural-key check when saved.
  void SetNoNaturalKeyControl(bool off) { noNaturalKeyControl_ = off; }
  TImportState& ImportState() { return import_; }
  // Whether the manager clears Required on the fields of the layers it fills.
  bool ClearsRequired() const { return clearRequired_; }

  ComPtr<IObject> Clone() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  void Finalize() override;

 protected:
  const PropertyTable& Properties() const override;

 private:
  // The context variables as a cache key: equal keys hold the same names with equal values.
  struct TContextKey {
    ComPtr<IVariables> variables;
    size_t hash = 0;
  };
  struct TContextKeyHash {
    size_t operator()(const TContextKey& key) const { return key.hash; }
  };
  struct TContextKeyEqual {
    bool operator()(const TContextKey& a, const TContextKey& b) const;
  };
  static TContextKey MakeKey(ComPtr<IVariables> variables);

  // What the description says of a field the export writes, found once per description.
  struct TDescribedField {
    int32_t enumRef = 0, fieldType = 0, role = 0;
    bool readOnly = false;
  };
  using TDescribedFields = std::unordered_map<std::string, TDescribedField, TextHashNoCase, TextEqualNoCase>;
  const TDescribedFields& DescribedFieldsOf(ILayer& layer);
  // The description is kept so that its address is not reused while the entry lives.
  struct TDescription {
    ComPtr<ILayerDescription> description;
    TDescribedFields fields;
  };
  struct TKeyLayout {
    ComPtr<ILayerDescription> description;
    std::shared_ptr<const TNaturalKeyLayout> layout;
  };

  struct TExportDocument;
  void ExportLayer(ILayer* layer, bool oneDocument);
  void StartDocument(TExportDocument& doc, ILayer& layer);
  void ExportRecord(TExportDocument& doc, ILayer& layer);
  ComPtr<ILayer> ResolveHeader(ILayer* layer);
  void WriteRecord(TXmlDocument& doc, TXmlNode element, ILayer& layer);
  void WriteField(TXmlDocument& doc, TXmlNode element, ILayer& layer, TExchangeObjectWriter& writer,
                  IParamValues& event, const TDescribedField& described, const std::string& name);
  void WriteNestedRecords(TXmlDocument& doc, TXmlNode parent, ILayer& layer);
  void InsertInKeyOrder(TXmlDocument& doc, TXmlNode parent, TXmlNode element, ILayer& layer);
  std::vector<std::string> NonCopyableFields(ILayer& layer);
  ComPtr<IParamValues> NewEventParams();

  std::unordered_set<std::string> visited_;
  bool deepExport_ = false;
  std::string errorText_;
  TEnumStore* enums_ = nullptr;
  std::unordered_map<TContextKey, ComPtr<ILayer>, TContextKeyHash, TContextKeyEqual> layers_;
  ComPtr<IParamValues> parameters_;
  bool stopOnError_ = false;
  bool clearRequired_;
  ComPtr<IUnknown> entityManager_;
  bool excludeNonCopyable_ = false;
  bool excludeReadOnly_ = false;
  bool noNaturalKeyControl_ = false;
  std::unordered_map<ILayerDescription*, TDescription> described_;
  std::unordered_map<ILayerDescription*, TKeyLayout> keyLayouts_;
  TManagerLink link_;
  TImportState import_;
};

// Connected by GetLayer to the "ОткрытиеДанныхДетализации" of the layers the manager opens: every
// detail opened from them (and from their details) joins the manager's layer cache under its
// alias and opening context. Raises EBaseException "Объект не должен быть nil." without a manager.
class TOnAfterOpenDetailController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TOnAfterOpenDetailController(TManagerLink manager);
  void Execute(IParamValues* params) override;

 private:
  TManagerLink manager_;
};

// Connected by GetLayer to the "ПолучениеИсточникаДляВычисления" of calculation-table layers: the
// solver calculates from the manager's layers (records not yet committed included).
class TCachedLayersCalcSourceController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCachedLayersCalcSourceController(TManagerLink manager) : manager_(std::move(manager)) {}
  void Execute(IParamValues* params) override;

 private:
  TManagerLink manager_;
};

// Connected by GetLayer to the "СозданиеДетализации" of the layers the manager opens ("Детализация"
// required, the check names "Создание детализации"): every detail made from them, and from their
// details, gets the integer field "$FieldProcessedNum" and the flag "$FieldProcessed" through which
// an import pairs detail elements with detail records, and its calculated fields are made again.
class TSyncOnCreateDetailController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the prototype manager in the object factory.
void RegisterSynchronizationManager();

}  // namespace mv
