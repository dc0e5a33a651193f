/*
 * Writes layer rows as XML exchange documents, passes imports on to TExchangeDocumentImport, and
 * keeps the layers it opened in a cache keyed by alias and context variables. An export walks the
 * rows, lets event handlers choose the header layer, the fields and the treatment of references,
 * and hands finished documents out through an event. Nested property layers are written inside
 * their owner's element, while deep export sends referenced objects through the same path into
 * documents of their own. The controllers at the end hook detail layers and calculation sources
 * into the same cache; they reach the manager through a shared link that is emptied when it is
 * destroyed.
 */
#include "sync/uSynchronizationManager.h"

#include <algorithm>
#include <cmath>

#include "controllers/uControllerParams.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "engine/manager/uLayersFactory.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "sync/uExchangeDocumentImport.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSynchronizationManager";
constexpr const char* kAliasVariable = "#АлиасСлоя";
constexpr const char* kAssembly = "$Version.Сборка";
constexpr const char* kDataVersion = "$Version.ВерсияДанных";
constexpr const char* kRootNameParameter = "ИмяКорневогоЭлемента";
// "!": the layer options the manager opens its layers with; "a" adds the bit that switches the
// natural-key check off when the layer is saved.
constexpr int32_t kLayerOptions = 33;
// 97 is 33 + 64, so 64 is the bit that differs between the two option sets.
constexpr int32_t kLayerOptionsWithoutKeyControl = 97;
constexpr int32_t kRoleSystem = 3;
constexpr int32_t kIntegerFieldType = 1;
constexpr int32_t kFlagFieldType = 7;
constexpr int32_t kReferenceFieldType = 13;

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

bool IsCalcDataLayer(ILayer& layer) { return SameText(layer.GetDescription()->GetTableName(), "CalcData"); }

ComPtr<ILayer> LayerParam(IParamValues& params, std::string_view name) {
  return params.HasValue(name) ? params.Get_Value(name).AsInterface<ILayer>() : ComPtr<ILayer>();
}

// A null layer, a closed dataset and an empty one all count as having no records, so callers can
// pass an unchecked pointer.
bool HasRecords(ILayer* layer) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  return data && data->Active() && !data->IsEmpty();
}

// "$Version.Сборка" turned into the data version of that assembly for a versioned layer.
void ApplyAssemblyVersion(IVariables& variables, const std::string& alias) {
  // A data version already in the variables wins over the assembly. The assembly variable is
  // dropped in either case, also for a layer without versions, so two contexts that lead to the
  // same data version do not get separate cache entries just because one of them named an
  // assembly.
  if (!variables.Has(kAssembly)) return;
  if (!variables.Has(kDataVersion)) {
    ComPtr<ILayer> prototype = RequiredLayersManager(kSender)->GetPrototype(Variant(alias));
    if (prototype->GetDescription()->Get_UseVersions() != 0) {
      const int32_t assembly = static_cast<int32_t>(variables.Get(kAssembly).AsInt64Or(0));
      variables.Set(kDataVersion, Variant(MakeCom<TVersionsHelper>()->GetVersionFromAssembly(alias, assembly)));
    }
  }
  variables.Remove(kAssembly);
}

// Feeds MakeKey and has to agree with TContextKeyEqual: values that compare equal there need equal
// hashes here, or a cached layer would not be found. Empty and Null therefore share 0, and
// interfaces hash by pointer, as they are compared. Kinds without a case share 1, which costs
// collisions but no wrong match.
size_t HashValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      return 0;
    case VarType::String:
      return std::hash<std::string>{}(value.AsString());
    case VarType::Unknown:
      return std::hash<const void*>{}(value.AsUnknown().Get());
    case VarType::Boolean:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: {
      // Equal numbers of different kinds hash alike.
      const double number = value.AsDouble();
      // Whole numbers go through int64: an Int32 5 and a Double 5.0 both hash as the integer 5,
      // while 2.5 hashes as a double. The 9e18 bound keeps the cast inside the int64 range, beyond
      // which its result would be undefined.
      return std::floor(number) == number && std::fabs(number) < 9e18 ? std::hash<int64_t>{}(static_cast<int64_t>(number))
                                                                        : std::hash<double>{}(number);
    }
    default:
      return 1;
  }
}

}  // namespace

ComPtr<IExchangeDocument> ExchangeDocumentParam(IParamValues* params, std::string_view name) {
  if (!params || !params->HasValue(name)) return {};
  return params->Get_Value(name).AsInterface<IExchangeDocument>();
}

// Fails both when the parameter is absent and when its value is not a synchronization manager, so
// callers can use the result without a null check. The class name only serves the error message.
ComPtr<ISynchronizationManager> RequiredManagerParam(const std::string& className, IParamValues* params) {
  ComPtr<ISynchronizationManager> manager =
      params && params->HasValue("Менеджер") ? params->Get_Value("Менеджер").AsInterface<ISynchronizationManager>()
                                             : ComPtr<ISynchronizationManager>();
  if (!manager)
    throw EIllegalArgumentException(className, className + ": в Менеджер требуется менеджер синхронизации", "Perform");
  return manager;
}

// Answers an empty node when the parameter is absent or holds something other than an exchange
// element; the caller has to test for it.
TXmlNode ExchangeElementParam(IParamValues* params, std::string_view name) {
  if (!params || !params->HasValue(name)) return {};
  ComPtr<IExchangeElement> element = params->Get_Value(name).AsInterface<IExchangeElement>();
  return element ? element->Element() : TXmlNode();
}

// --- the manager ---

struct TSynchronizationManager::TExportDocument {
  ComPtr<TExchangeDocument> object;
  TXmlNode root;
};

TSynchronizationManager::TSynchronizationManager(bool clearRequired)
    : parameters_(MakeCom<TParamValues>()),
      clearRequired_(clearRequired),
      link_(std::make_shared<TSynchronizationManager*>(this)) {}

// The link is emptied before the layers are released. Controllers connected to those layers share
// the link and may live longer than the manager, and a null link makes them return instead of
// calling into a destroyed object.
TSynchronizationManager::~TSynchronizationManager() {
  *link_ = nullptr;
  ClearLayerCache();
}

void TSynchronizationManager::Finalize() {
  ClearLayerCache();
  TEventedObject::Finalize();
}

// The copy starts fresh: cached layers, remembered parameters and export settings are not carried
// over, and it clears the Required flags of the layers it opens whatever this manager does.
ComPtr<IObject> TSynchronizationManager::Clone() {
  return ComPtr<IObject>(static_cast<ISynchronizationManager*>(MakeCom<TSynchronizationManager>(true).Get()));
}

ComPtr<IControllerDelegate> TSynchronizationManager::CreateDelegateForEvent(const std::string& eventName) {
  return MakeCom<TDirectControllerDelegate>(eventName, 1);
}

const PropertyTable& TSynchronizationManager::Properties() const {
  static const PropertyTable table =
      PropertyTable()
          .Add<TSynchronizationManager>("Параметры", pkObject,
                                        [](TSynchronizationManager& m) { return ComPtr<IUnknown>(m.parameters_); })
          .Add<TSynchronizationManager>("СохраненныеПараметры", pkString,
                                        [](TSynchronizationManager& m) { return CommaText(m.parameters_->Names()); });
  return table;
}

ComPtr<IParamValues> TSynchronizationManager::NewEventParams() { return MakeCom<TParamValues>(); }

std::string TSynchronizationManager::GetRecordNaturalKey(ILayer* layer) {
  if (!layer || !layer->GetData())
    throw EBaseException(kSender, "Слой для натурального ключа не задан", "GetRecordNaturalKey");
  return layer->GetData()->FieldByName("NaturalKey").AsString();
}

std::string TSynchronizationManager::GetObjectNaturalKey(TXmlNode element, ILayer* layer) {
  if (!layer) throw EBaseException(kSender, "Слой для натурального ключа не задан", "GetObjectNaturalKey");
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // The key layout is worked out once per layer description. The entry also holds a reference to
  // the description, so its address cannot be reused by another description while it serves as the
  // map key.
  auto found = keyLayouts_.find(description.Get());
  if (found == keyLayouts_.end())
    found = keyLayouts_
                .emplace(description.Get(), TKeyLayout{description, std::make_shared<const TNaturalKeyLayout>(
                                                                         NaturalKeyLayoutOf(*layer))})
                .first;
  return ObjectNaturalKey(element, *found->second.layout);
}

void TSynchronizationManager::Import(IParamValues* params) { TExchangeDocumentImport(*this).Import(params); }

// Asks the handlers of "ПолучениеПараметра" for a value nobody has stored yet and remembers the
// answer until the export ends. Without an answer the result is Null and nothing is stored, so the
// next call fires the event again.
Variant TSynchronizationManager::GetParameter(const std::string& name) {
  if (parameters_->HasValue(name)) return parameters_->Get_Value(name);
  ComPtr<IParamValues> params = NewEventParams();
  params->Set_AsString("ИмяПараметра", name);
  params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(this)));
  FireEvent("ПолучениеПараметра", params.Get());
  if (!params->HasValue("Результат")) return Variant::Null();
  Variant result = params->Get_Value("Результат");
  parameters_->Set_Value(name, result);
  return result;
}

Variant TSynchronizationManager::GetParameterDef(const std::string& name, const Variant& byDefault) {
  Variant value = GetParameter(name);
  return value.IsNullOrEmpty() ? byDefault : value;
}

// --- export ---

void TSynchronizationManager::Export(IParamValues* params) {
  CheckRequiredParams("Экспорт описаний", params, {"Слой"});
  enums_ = &RequiredLayersManager(kSender)->GetEnumStore();
  errorText_.clear();
  // When the flag is not passed, the setting of the previous call stays in force, unlike the three
  // options below, which fall back to false.
  if (params->HasValue("ОстановитьсяНаОшибку")) stopOnError_ = params->Get_AsBoolean("ОстановитьсяНаОшибку");
  // The set of exported records lives for one Export call and is shared by the nested ExportLayer
  // calls of a deep export.
  visited_.clear();
  deepExport_ = OptionalBoolParam(*params, "ТипЭкспорта", false);
  excludeNonCopyable_ = OptionalBoolParam(*params, "ИсключитьНекопируемыеПоля", false);
  excludeReadOnly_ = OptionalBoolParam(*params, "ИсключитьТолькоДляЧтения", false);
  described_.clear();
  // Runs after success and after failure alike. Clearing the parameters makes the next export ask
  // the handlers again instead of using answers given for this one; it also drops values that were
  // set from outside.
  auto finish = [this] {
    parameters_->Clear();
    ComPtr<IParamValues> report = NewEventParams();
    report->Set_AsBoolean("Статус", !errorText_.empty());
    report->Set_AsString("СообщениеОбОшибке", errorText_);
    FireEvent("ПослеЭкспорта", report.Get());
  };
  try {
    ExportLayer(LayerParam(*params, "Слой").Get(), OptionalBoolParam(*params, "ЭкспортироватьВОдинФайл", false));
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TSynchronizationManager::StartDocument(TExportDocument& doc, ILayer& layer) {
  // The name comes from a handler, and GetParameter remembers it, so with one document per record
  // the handler is still asked once per export. An empty name fails here, before any document
  // exists.
  const Variant name = GetParameter(kRootNameParameter);
  if (name.IsNullOrEmpty() || name.AsString().empty())
    throw EBaseException(kSender,
                         "Не задано имя корневого элемента документа обмена: ни один обработчик не ответил на "
                         "параметр \"" + std::string(kRootNameParameter) + "\"",
                         "ExportLayer");
  doc.object = MakeCom<TExchangeDocument>();
  TXmlDocument& xml = doc.object->Document();
  doc.root = xml.CreateElement(name.AsString());
  xml.SetDocumentElement(doc.root);
  doc.root.SetAttribute(kExchangeClass, AliasOf(layer));
  doc.root.SetAttribute(kExchangeVersionAttribute, std::to_string(kExchangeVersion));
}

// Writes the rows of one layer, either into one document or into a document for each record. A
// failing record is taken out of its document and its message collected, unless the export is to
// stop on errors. Creating the document and firing "ЭкспортХМЛДокумента" lie outside that
// handling, so their exceptions leave this method at once. The guard puts the dataset back on its
// former row, which matters when a deep export comes back to a layer that is still being walked.
void TSynchronizationManager::ExportLayer(ILayer* layer, bool oneDocument) {
  if (!HasRecords(layer)) return;
  TStaticSet& data = *layer->GetData();
  const bool skipWithoutID = layer->IsFixedLineLayer();
  TField* id = data.FindField("ID");
  const std::string alias = AliasOf(*layer);
  TPositionGuard position(data);
  TExportDocument doc;
  for (data.First(); !data.Eof(); data.Next()) {
    if (!doc.object || !oneDocument) StartDocument(doc, *layer);
    // In a fixed-line layer a row without an ID is left out.
    if (skipWithoutID && id && id->IsNull()) continue;
    TXmlDocument& xml = doc.object->Document();
    TXmlNode element = xml.CreateElement(kExchangeObject);
    xml.AppendChild(doc.root, element);
    std::string key;
    try {
      // A handler may name another layer as the header of the record; the key and the fields are
      // then taken from that layer, while the alias in the visited key stays that of the exported
      // one.
      ComPtr<ILayer> header = ResolveHeader(layer);
      key = GetRecordNaturalKey(header.Get());
      std::string visitedKey = alias + ";" + key;
      // A record with an empty key cannot be recognised again, so such rows are written each time
      // they are met.
      if (!key.empty() && visited_.contains(visitedKey)) {
        xml.RemoveChild(doc.root, element);
        continue;
      }
      // The key is marked before the record is written, not after. In a deep export, record A may
      // refer to B and B back to A; the second visit to A finds the mark and stops, where marking
      // afterwards would recurse without end.
      visited_.insert(std::move(visitedKey));
      WriteRecord(xml, element, *header);
    } catch (const std::exception& e) {
      // A half-written record never reaches a document.
      xml.RemoveChild(doc.root, element);
      if (stopOnError_) throw;
      errorText_ += e.what();
      errorText_ += "\r\n";
      continue;
    }
    if (!oneDocument) {
      ComPtr<IParamValues> params = NewEventParams();
      params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(doc.object)));
      params->Set_AsString("НатуральныйКлюч", key);
      params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(this)));
      FireEvent("ЭкспортХМЛДокумента", params.Get());
    }
  }
  if (oneDocument && doc.object) {
    ComPtr<IParamValues> params = NewEventParams();
    params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(doc.object)));
    params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(this)));
    FireEvent("ЭкспортХМЛДокумента", params.Get());
  }
}

ComPtr<ILayer> TSynchronizationManager::ResolveHeader(ILayer* layer) {
  ComPtr<IParamValues> params = NewEventParams();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
  FireEvent("ОпределитьЗаголовок", params.Get());
  if (params->HasValue("Заголовок")) return params->Get_Value("Заголовок").AsInterface<ILayer>();
  return ComPtr<ILayer>(layer);
}

// Reads the field descriptions once per layer description and export. WriteRecord keeps the
// returned reference while nested records add entries of their own, so the container must not move
// its entries when it grows.
const TSynchronizationManager::TDescribedFields& TSynchronizationManager::DescribedFieldsOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  auto found = described_.find(description.Get());
  if (found != described_.end()) return found->second.fields;
  TDescribedFields fields;
  ComPtr<IList> list = description->Fields()->GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      fields.emplace(field->Get_FieldName(), TDescribedField{field->Get_EnumRef(), field->Get_FieldType(),
                                                             field->Get_FieldRole(), field->Get_ReadOnly() == 1});
  return described_.emplace(description.Get(), TDescription{description, std::move(fields)}).first->second.fields;
}

std::vector<std::string> TSynchronizationManager::NonCopyableFields(ILayer& layer) {
  auto context = MakeCom<TVariablesObject>(layer.GetExtendedContext());
  // The layer's alias is added as a variable with the value "true", so the contextual setting can
  // give a different list for each layer.
  context->Set_AsString(AliasOf(layer), "true");
  return ReadCommaList(Trim(ContextualProperties().Get("Платформа.НастройкаНекопируемыхПолей",
                                                      static_cast<IParamValues*>(context.Get()), "")));
}

// Writes one record into an element that the caller has created. Handlers of "ПолучитьСписокПолей"
// supply the field names, and the fields are handled in that order. Nested property layers come
// back here through WriteField and WriteNestedRecords; every call has its own writer and event
// collection, so an inner record does not disturb the outer one.
void TSynchronizationManager::WriteRecord(TXmlDocument& doc, TXmlNode element, ILayer& layer) {
  ComPtr<IParamValues> params = NewEventParams();
  params->Set_Value("Описание", Variant(ComPtr<ILayerDescription>(layer.GetDescription())));
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  FireEvent("ПолучитьСписокПолей", params.Get());
  const std::vector<std::string> names = ReadCommaList(params->Get_AsString("Поля"));
  const std::vector<std::string> nonCopyable = excludeNonCopyable_ ? NonCopyableFields(layer) : std::vector<std::string>();
  const TDescribedFields& described = DescribedFieldsOf(layer);
  TExchangeObjectWriter writer(doc, element, enums_);
  // One collection serves the events of every field, emptied before each.
  ComPtr<IParamValues> fieldParams = NewEventParams();
  for (const std::string& name : names) {
    if (std::any_of(nonCopyable.begin(), nonCopyable.end(), [&](const std::string& n) { return SameText(n, name); }))
      continue;
    const auto field = described.find(name);
    // A name without a field description is skipped silently, as is a field of the system role.
    if (field == described.end() || field->second.role == kRoleSystem) continue;
    if (excludeReadOnly_ && (field->second.readOnly || field->second.role == 0)) continue;
    // Answers left by the handlers of the previous field, such as "Ссылка" or "Свойства", would
    // otherwise be taken for answers about this one.
    fieldParams->Clear();
    WriteField(doc, element, layer, writer, *fieldParams, field->second, name);
  }
  // The null list goes last, after every value and reference attribute.
  writer.Finish();
}

// The handlers of "ОбработатьСсылку" decide the form of the field by what they put into the event.
// "Свойства" gives a child element with nested records, "Ссылка" an attribute with the natural key
// of the referenced record, and with neither the plain value is written. They are tested in that
// order, so "Свойства" wins if both are set. "Объекты" is separate: it is exported in addition to
// whichever form applies, and only in a deep export.
void TSynchronizationManager::WriteField(TXmlDocument& doc, TXmlNode element, ILayer& layer,
                                         TExchangeObjectWriter& writer, IParamValues& event,
                                         const TDescribedField& described, const std::string& name) {
  IParamValues* params = &event;
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  params->Set_AsString("Поле", name);
  params->Set_AsBoolean("ГлубокаяВыгрузка", deepExport_);
  // Handlers that look references up through the manager's own layers find it here.
  params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(this)));
  FireEvent("ОбработатьСсылку", params);
  if (deepExport_ && params->HasValue("Объекты"))
    if (ComPtr<IList> objects = params->Get_Value("Объекты").AsInterface<IList>())
      for (int32_t i = 0; i < objects->Size(); ++i) ExportLayer(QueryAs<ILayer>(objects->Get(i)).Get(), false);
  if (params->HasValue("Свойства")) {
    ComPtr<ILayer> properties = LayerParam(*params, "Свойства");
    // An empty property layer leaves no trace: neither a child element nor a plain value is
    // written for the field.
    if (!HasRecords(properties.Get())) return;
    TXmlNode child = doc.CreateElement(name);
    // The child must be attached before its records are written, because their natural keys may
    // read the owner's element through the parent chain.
    doc.AppendChild(element, child);
    child.SetAttribute(kExchangeClass, AliasOf(*properties));
    WriteNestedRecords(doc, child, *properties);
    return;
  }
  if (ComPtr<ILayer> reference = LayerParam(*params, "Ссылка")) {
    FireEvent("ПроверитьСвязанныйДокумент", params);
    element.SetAttribute(name, GetRecordNaturalKey(reference.Get()));
    return;
  }
  if (TField* field = layer.GetData()->FindField(name))
    writer.WriteValue(TExchangeField{field, described.enumRef, described.fieldType});
}

// Writes the rows in ascending order of natural key, so the order of elements does not depend on
// the order of rows in the dataset. Errors are not caught here: they rise to ExportLayer, which
// drops the whole outer record.
void TSynchronizationManager::WriteNestedRecords(TXmlDocument& doc, TXmlNode parent, ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  TField* id = data.FindField("ID");
  const bool skipWithoutID = id && layer.IsFixedLineLayer();
  TPositionGuard position(data);
  // The keys of the elements written so far, ascending, as windows-1251 bytes.
  std::vector<std::pair<std::string, TXmlNode>> written;
  for (data.First(); !data.Eof(); data.Next()) {
    if (skipWithoutID && id->IsNull()) continue;
    TXmlNode element = doc.CreateElement(kExchangeObject);
    ComPtr<ILayer> header = ResolveHeader(&layer);
    WriteRecord(doc, element, *header);
    // The element is put under its parent before its key is computed: a key part taken from
    // the owner reads the element's grandparent, as it does for the elements already there.
    doc.AppendChild(parent, element);
    std::string key = Utf8ToCp1251(GetObjectNaturalKey(element, &layer));
    // upper_bound puts a new element behind those with an equal key, so duplicates keep their row
    // order. For the keys B, A, B, the first B is appended, A goes before it, and the second B
    // finds no greater key and stays last.
    const auto after = std::upper_bound(written.begin(), written.end(), key,
                                        [](const std::string& k, const auto& entry) { return k < entry.first; });
    if (after != written.end()) doc.InsertBefore(parent, element, after->second);
    written.emplace(after, std::move(key), element);
  }
}

// --- the layer cache ---

TSynchronizationManager::TContextKey TSynchronizationManager::MakeKey(ComPtr<IVariables> variables) {
  // The parts are added up, so the order of the variables does not matter: A=1, B=2 and B=2, A=1
  // give the same hash. Names are hashed without regard to case. The hash is stored with the key
  // and not computed again when the variables change.
  size_t hash = 0;
  for (int32_t i = 0; i < variables->Count(); ++i)
    hash += TextHashNoCase{}(variables->NameAt(i)) * 31 + HashValue(variables->ValueAt(i));
  return TContextKey{std::move(variables), hash};
}

bool TSynchronizationManager::TContextKeyEqual::operator()(const TContextKey& a, const TContextKey& b) const {
  // With equal counts it is enough to look up each variable of one side in the other. The stored
  // hashes are compared first, which settles most lookups without touching the values.
  if (a.hash != b.hash || a.variables->Count() != b.variables->Count()) return false;
  for (int32_t i = 0; i < a.variables->Count(); ++i) {
    const std::string name = a.variables->NameAt(i);
    if (!b.variables->Has(name)) return false;
    const Variant left = a.variables->ValueAt(i), right = b.variables->Get(name);
    if (left.IsUnknown() || right.IsUnknown()) {
      // Interface values match by identity: two different objects with the same content make
      // different keys.
      if (!left.IsUnknown() || !right.IsUnknown() || left.AsUnknown().Get() != right.AsUnknown().Get()) return false;
    } else if (left.Type() != right.Type() ? left.IsNullOrEmpty() != right.IsNullOrEmpty() || !(left == right)
                                           : !(left == right)) {
      return false;
    }
  }
  return true;
}

void TSynchronizationManager::PutCachedLayer(IVariables& key, ILayer* layer) {
  ComPtr<IVariables> copy = CoVariables::Create();
  // The key gets its own copy, so later changes the caller makes to its variables cannot alter a
  // key already in the map. An entry with an equal key is replaced.
  copy->Assign(&key);
  layers_[MakeKey(std::move(copy))] = ComPtr<ILayer>(layer);
}

// Searches the cache by layer pointer, entry by entry, and answers a copy, so the caller may
// change the result without damaging the cache. Null means the layer is not cached.
ComPtr<IVariables> TSynchronizationManager::CachedKeyOf(ILayer* layer) const {
  for (const auto& [key, cached] : layers_)
    if (cached.Get() == layer) {
      ComPtr<IVariables> copy = CoVariables::Create();
      copy->Assign(key.variables.Get());
      return copy;
    }
  return {};
}

void TSynchronizationManager::CacheLayer(ILayer* layer, IVariables* context) {
  if (!layer) return;
  ComPtr<IVariables> vars = CoVariables::Create();
  if (context) {
    vars->Assign(context);
  } else if (ComPtr<IVariables> own = layer->GetContextParams()) {
    // Without a given context, just the data version and "$BudgetRef" are taken from the layer's
    // own parameters, and only when not empty. GetLayer will therefore find this layer only for a
    // context reduced to these variables and the alias.
    for (const char* name : {kDataVersion, "$BudgetRef"})
      if (own->Has(name) && !own->Get(name).AsString().empty()) vars->Set(name, own->Get(name));
  }
  vars->Set(kAliasVariable, Variant(AliasOf(*layer)));
  layers_[MakeKey(std::move(vars))] = ComPtr<ILayer>(layer);
}

ComPtr<IUnknown> TSynchronizationManager::EntityManager() {
  // Created on first use and then handed to every layer that GetLayer makes, so they share one
  // entity manager.
  if (!entityManager_) {
    auto entities = MakeCom<TLayersEntityManagerImpl>(*RequiredLayersManager(kSender), ComPtr<IVariables>());
    entityManager_ = ComPtr<IUnknown>(static_cast<ILayersEntityManager*>(entities.Get()));
  }
  return entityManager_;
}

// Answers the cached layer for this alias and context, or makes, opens and caches one. The
// caller's context is copied first, because the alias is added and other variables are removed
// before the key is formed; the layer is opened with the same reduced set.
ComPtr<ILayer> TSynchronizationManager::GetLayer(const std::string& alias, IVariables* context) {
  ComPtr<IVariables> vars = CoVariables::Create();
  if (context) vars->Assign(context);
  vars->Set(kAliasVariable, Variant(alias));
  ApplyAssemblyVersion(*vars, alias);
  // Contexts that differ only in this variable share one layer.
  vars->Remove("ПоказыватьНеутвержденныеДокументыВСправочнике");
  TContextKey key = MakeKey(vars);
  if (auto found = layers_.find(key); found != layers_.end()) return found->second;

  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Опции", noNaturalKeyControl_ ? kLayerOptionsWithoutKeyControl : kLayerOptions);
  params->Set_Value("МенеджерДанных", Variant(EntityManager()));
  ComPtr<ILayer> layer =
      CreateObjectAs<ILayer>(alias, params.Get(), ObjectFactory()->GetChild(kLayersFactoryName).Get());
  if (!layer) throw EBaseException(kSender, "Слой не найден: " + alias, "GetLayer");
  if (IsCalcDataLayer(*layer)) {
    // A calculation layer is returned without being cached, so each request opens a new one. Its
    // sources still come from the cache, through this controller, which is connected before Open
    // so that it is in place for requests made while opening.
    layer->ConnectController("ПолучениеИсточникаДляВычисления", MakeCom<TCachedLayersCalcSourceController>(link_));
    layer->Open(vars.Get(), true);
    return layer;
  }
  TStaticSet& data = *layer->GetData();
  // The two service columns are added before the layer is opened. There is no check for existing
  // ones, unlike for details, because the layer has just been created.
  LayerFieldTypes().GetFieldType(kIntegerFieldType).CreateField(data, "$FieldProcessedNum");
  LayerFieldTypes().GetFieldType(kFlagFieldType).CreateField(data, "$FieldProcessed");
  // With the flags off, a row can be posted while its required fields are still empty.
  if (clearRequired_)
    for (int i = 0; i < data.FieldCount(); ++i) data.Fields(i).SetRequired(false);
  layer->Open(vars.Get(), true);
  layer->ConnectController("СозданиеДетализации", MakeCom<TSyncOnCreateDetailController>());
  layer->ConnectController("ОткрытиеДанныхДетализации", MakeCom<TOnAfterOpenDetailController>(link_));
  // The layer was made without its linked-field handlers; references need them.
  ComPtr<ILayerCustomizer> customizer = layer->GetCustomizer();
  // Linked fields are created only if the customizer has none yet, for reference fields and for
  // fields with a handler name.
  if (customizer && customizer->LinkedFieldsList()->Size() == 0) {
    std::vector<std::string> linked;
    ComPtr<IList> fields = layer->GetDescription()->Fields()->GetFieldList();
    for (int32_t i = 0; i < fields->Size(); ++i)
      if (auto field = QueryAs<ILayerFieldDescription>(fields->Get(i)))
        if (field->Get_FieldType() == kReferenceFieldType || !field->Get_HandlerName().empty())
          linked.push_back(field->Get_FieldName());
    if (!linked.empty()) customizer->CreateLinkedFieldsByNames(CommaText(linked));
  }
  // The layer enters the cache after all the setup above, so an exception on the way leaves no
  // half-prepared layer for later calls.
  layers_.emplace(std::move(key), layer);
  return layer;
}

// --- the controllers the manager connects to its layers ---

TOnAfterOpenDetailController::TOnAfterOpenDetailController(TManagerLink manager) : manager_(std::move(manager)) {
  if (!manager_ || !*manager_) throw EBaseException("TOnAfterOpenDetailController", "Объект не должен быть nil.", "Конструктор");
}

// Puts an opened detail layer into the manager's cache under its own alias and context, so that a
// later GetLayer with an equal context answers the detail instead of opening a second layer. The
// alias is also written into the context the caller passed in.
void TOnAfterOpenDetailController::Execute(IParamValues* params) {
  CheckRequiredParams("Создание детализации", params, {"Детализация", "ИсходныйКонтекст"});
  TSynchronizationManager* manager = *manager_;
  ComPtr<ILayer> detail = params->Get_Value("Детализация").AsInterface<ILayer>();
  ComPtr<IVariables> context = params->Get_Value("ИсходныйКонтекст").AsInterface<IVariables>();
  if (!manager || !detail || !context) return;
  const std::string alias = AliasOf(*detail);
  context->Set(kAliasVariable, Variant(alias));
  ComPtr<IVariables> vars = CoVariables::Create();
  vars->Assign(context.Get());
  vars->Set(kAliasVariable, Variant(alias));
  ApplyAssemblyVersion(*vars, alias);
  // The controller connects itself to the detail too, so details of details are cached in the same
  // way at any depth.
  detail->ConnectController("ОткрытиеДанныхДетализации", ComPtr<IController>(this));
  manager->PutCachedLayer(*vars, detail.Get());
}

// Supplies a calculation with its source from the manager's cache. If the manager is gone or there
// is no current source, "Источник" stays unset.
void TCachedLayersCalcSourceController::Execute(IParamValues* params) {
  CheckRequiredParams("TCachedLayersCalcSourceController", params, {"ТекущийИсточник", "Контекст"});
  TSynchronizationManager* manager = *manager_;
  ComPtr<ILayer> source = params->Get_Value("ТекущийИсточник").AsInterface<ILayer>();
  if (!manager || !source) return;
  if (IsCalcDataLayer(*source)) {
    // A source that is itself a calculation layer is not replaced; it gets this controller, so
    // that its own sources are looked up in the cache.
    source->ConnectController("ПолучениеИсточникаДляВычисления", ComPtr<IController>(this));
    return;
  }
  ComPtr<IVariables> vars = CoVariables::Create();
  if (ComPtr<IVariables> context = params->Get_Value("Контекст").AsInterface<IVariables>()) vars->Assign(context.Get());
  // Sic: the state restriction under this spelling is the one left out.
  vars->Remove("$Layer.Сотояние");
  const std::string alias = AliasOf(*source);
  vars->Set(kAliasVariable, Variant(alias));
  params->Set_Value("Источник", Variant(manager->GetLayer(alias, vars.Get())));
}

void TSyncOnCreateDetailController::Execute(IParamValues* params) {
  CheckRequiredParams("Создание детализации", params, {"Детализация"});
  ComPtr<ILayer> detail = params->Get_Value("Детализация").AsInterface<ILayer>();
  if (!detail) return;
  TStaticSet& data = *detail->GetData();
  // A detail may already have the service columns, and creating a field under an existing name has
  // to be avoided.
  if (!data.FindField("$FieldProcessedNum"))
    LayerFieldTypes().GetFieldType(kIntegerFieldType).CreateField(data, "$FieldProcessedNum");
  if (!data.FindField("$FieldProcessed"))
    LayerFieldTypes().GetFieldType(kFlagFieldType).CreateField(data, "$FieldProcessed");
  // Passes the controller on to the detail, so that its own details get the service columns as
  // well.
  detail->ConnectController("СозданиеДетализации", ComPtr<IController>(this));
  if (ComPtr<ILayerCustomizer> customizer = detail->GetCustomizer()) customizer->CreateCalcFields();
}

// The registered manager serves as a prototype; Clone gives each copy its own parameters and layer
// cache.
void RegisterSynchronizationManager() {
  ObjectFactory()->Registrator()->RegisterPrototype(
      kSynchronizationManagerName,
      ComPtr<IObject>(static_cast<ISynchronizationManager*>(MakeCom<TSynchronizationManager>(true).Get())));
}

}  // namespace mv
