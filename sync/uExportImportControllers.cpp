/*
 * Supplies the handlers that component export and import call by name, and registers them with the
 * controllers factory. A handler defined here reads its inputs from a parameter set and writes its
 * answer back into the same set; when it has nothing to answer it mostly leaves the answer unset,
 * while broken references and missing natural keys end in an exception. Field descriptions are
 * read in two ways: by moving the description's own cursor under a position guard, or through
 * FieldRowsOf, whose copied rows allow nested lookups. The catalogue near the end ties names to
 * factories, including those of controllers from other headers, and
 * RegisterSynchronizationControllers must run before the names can be found in the factory.
 */
#include "sync/uExportImportControllers.h"

#include <set>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "sync/uComponentControllers.h"
#include "sync/uExchangeDrivers.h"
#include "sync/uFileDialogControllers.h"
#include "sync/uFtpExchangeControllers.h"

namespace mv {

namespace {

// The four constants up to kDetailByValue are compared with a field's FieldType, the four link
// constants after them with its AggregationType. Both are plain int32_t, so the compiler will not
// notice one used in place of the other.
constexpr int32_t kReference = 13;
constexpr int32_t kReferenceLike = 15;
constexpr int32_t kDetail = 14;
constexpr int32_t kDetailByValue = 19;
constexpr int32_t kPlainLink = 1;
constexpr int32_t kPropertiesLink = 2;
constexpr int32_t kOwnerLink = 3;
constexpr int32_t kOwnerLikeLink = 4;
// Counted in characters by ShortenMessage, so a Cyrillic text of this length takes about twice as
// many bytes.
constexpr size_t kShortMessageLength = 300;

bool IsDetailType(int32_t type) { return type == kDetail || type == kDetailByValue; }
// Role 0 fails this test, so a field of that role enters the property list only as a reference or
// a detail.
bool IsValueRole(int32_t role) { return role == 1 || role == 2; }

// Two failures are told apart: the parameter missing from the set, and a parameter that is present
// but holds no layer description. After a normal return the pointer is not null, so callers use it
// unchecked.
ComPtr<ILayerDescription> DescriptionParam(const std::string& className, IParamValues* params) {
  CheckRequiredParams(className, params, {"Описание"});
  ComPtr<ILayerDescription> description = params->Get_Value("Описание").AsInterface<ILayerDescription>();
  if (!description)
    throw EIllegalArgumentException(className, className + ".Perform: в Описание требуется описание слоя");
  return description;
}

// A field description as the passes over a layer's fields read it.
struct TFieldRow {
  // FieldRowsOf fills this struct by position. The numbers share one type, so reordering them here
  // without reordering the initializer would still compile and would mix up ids, types and links.
  int32_t id = 0, type = 0, role = 0, linkedField = 0, aggregation = 0, naturalKey = 0;
  std::string name, clsName, linkedName;
};

// Works on the field list instead of the description's cursor, so it needs no position guard and
// callers may search the rows while looping over them. List items that are not field descriptions
// are skipped; the rest keep the list's order.
std::vector<TFieldRow> FieldRowsOf(ILayerDescription& description) {
  std::vector<TFieldRow> rows;
  ComPtr<IList> list = description.Fields()->GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      rows.push_back(TFieldRow{field->Get_ID(), field->Get_FieldType(), field->Get_FieldRole(), field->Get_LinkedField(),
                               field->Get_AggregationType(), field->Get_NaturalKey(), field->Get_FieldName(),
                               field->Get_ClsName(), field->Get_LinkedName()});
  return rows;
}

// The result points into `rows`, which must outlive it; null means no such name. Letter case is
// ignored and the first match wins.
const TFieldRow* FindRow(const std::vector<TFieldRow>& rows, const std::string& name) {
  for (const TFieldRow& row : rows)
    if (SameText(row.name, name)) return &row;
  return nullptr;
}

const TFieldRow* FindRowByID(const std::vector<TFieldRow>& rows, int32_t id) {
  for (const TFieldRow& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

// Empty for a null layer or one without a header. Callers compare class names with the result, and
// an empty alias then matches nothing but an empty class name.
std::string HeaderAliasOf(ILayer* layer) {
  ComPtr<ILayer> header = layer ? layer->GetCaption() : ComPtr<ILayer>();
  return header ? header->GetDescription()->Get_Alias() : std::string();
}

// Adds the comma only after existing text, so "Code" becomes "Code,ID" and an empty list becomes
// "ID". Duplicates are not looked for.
void Append(std::string& list, const char* name) {
  if (!list.empty()) list += ",";
  list += name;
}

// Gives the catalogue a plain function pointer for a controller that is built without arguments.
template <class T>
ComPtr<IController> Make() {
  return MakeCom<T>();
}

}  // namespace

// --- natural key and owner ---

void TLayerDescriptionKey::Execute(IParamValues* params) {
  ComPtr<ILayerDescription> description = DescriptionParam("TLayerDescriptionKey", params);
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  std::vector<std::string> names;
  {
    // The cursor belongs to the shared description, so it has to return to its place even if the
    // loop leaves by an exception.
    TPositionGuard position(fields->Data());
    for (fields->First(); !fields->Eof(); fields->Next())
      if (fields->Get_NaturalKey() != 0) names.push_back(fields->Get_FieldName());
  }
  // An empty key is an error, not an empty answer: without key fields the records could not be
  // matched by natural key.
  if (names.empty())
    throw EBaseException("TLayerDescriptionKey",
                         "Для слоя: " + description->Get_Alias() + " не определенн натуральный ключ.", "Perform");
  params->Set_AsString("Ключ", JoinText(names, ","));
}

void TGetLayerRecordParent::Execute(IParamValues* params) {
  ComPtr<ILayerDescription> description = DescriptionParam("TGetLayerRecordParent", params);
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerRecordParent", params);
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  ComPtr<ILayer> owner;
  ComPtr<IVariables> context = CoVariables::Create();
  {
    TPositionGuard position(fields->Data());
    std::string ownerAlias;
    int32_t ownerLink = 0;
    // Stops at the first owner link that has a class name. The second pass below restarts from
    // First(), so where this loop leaves the cursor does not matter.
    for (fields->First(); !fields->Eof() && ownerAlias.empty(); fields->Next())
      if (fields->Get_AggregationType() == kOwnerLink) {
        ownerAlias = fields->Get_ClsName();
        ownerLink = fields->Get_ID();
      }
    // A layer without an owner link is a normal case: "Заголовок" stays unset and no layer is
    // created.
    if (ownerLink == 0) return;
    owner = RequiredLayersManager("TGetLayerRecordParent")->CreateLayer(Variant(ownerAlias));
    TStaticSet& data = *layer->GetData();
    // Turns the record's link fields into conditions on the owner. If the owner link has ID 7, a
    // field with LinkedField 7, LinkedName "ID" and value 42 gives "$Layer.ID" = 42, and Open
    // below receives it as context.
    for (fields->First(); !fields->Eof(); fields->Next())
      if (fields->Get_LinkedField() == ownerLink)
        context->Set("$Layer." + fields->Get_LinkedName(), data.FieldByName(fields->Get_FieldName()).Value());
  }
  owner->Open(context.Get(), false);
  params->Set_Value("Заголовок", Variant(owner));
}

// --- the field list ---

ComPtr<IObject> TGetLayerRecordProperty::Clone() {
  // Makes a fresh controller and copies nothing into it, so lists gathered in cache_ are not
  // handed on by this call.
  return ComPtr<IObject>(static_cast<IController*>(MakeCom<TGetLayerRecordProperty>().Get()));
}

void TGetLayerRecordProperty::Execute(IParamValues* params) {
  ComPtr<ILayerDescription> description = DescriptionParam("TGetLayerRecordProperty", params);
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerRecordProperty", params);
  const std::string alias = description->Get_Alias();
  // Building a list may create a layer for each referenced class, so the finished text is kept
  // under the description's alias and later calls reuse it.
  auto cached = cache_.find(alias);
  if (cached == cache_.end()) cached = cache_.emplace(alias, FieldsOf(*description, HeaderAliasOf(layer.Get()))).first;
  params->Set_AsString("Поля", cached->second);
}

// Builds the list in three passes: references first, then a search for linked fields that must
// count as references themselves, then the remaining values and details. Names therefore come out
// with references ahead of the other fields, both groups in description order.
std::string TGetLayerRecordProperty::FieldsOf(ILayerDescription& description, const std::string& headerAlias) {
  ComPtr<IComponentCustomization> replacements;
  if (auto extension = QueryAs<IComponentCustomizationExtension>(ObjectFactory().Get()))
    replacements = extension->CustomizationProvider();
  // Pointers into these rows are held during the passes, so the vector must stay unchanged until
  // the end.
  const std::vector<TFieldRow> rows = FieldRowsOf(description);
  std::vector<std::string> names;
  std::set<int32_t> references;
  // The link of a detail record to its own header is not written: the record sits inside it.
  for (const TFieldRow& row : rows) {
    if (row.type != kReference) continue;
    bool keepOldHandlers = false;
    // The class may have been replaced by a customization, so the replacement's name is compared
    // with the header; otherwise the link to a replaced header would be written. Without a
    // provider the stored name is used.
    const std::string resolved = replacements ? replacements->ResolveReplacement(row.clsName, keepOldHandlers) : row.clsName;
    if (!(row.aggregation == kOwnerLink && SameText(resolved, headerAlias))) names.push_back(row.name);
    // Done even for the header link that was left out above: the last pass must still recognise
    // the values linked to it and leave them out too.
    references.insert(row.id);
  }
  // Fields that show a value of a referenced record through an owner-like link to a reference
  // are written with that reference.
  std::unordered_map<std::string, std::vector<TFieldRow>, TextHashNoCase, TextEqualNoCase> referenced;
  // Considers value fields that hang on a reference, except those on a link to the record's own
  // header. Their ids may join `references`, which matters twice in the last pass: the field is no
  // longer dropped for its link, and fields linked to it are.
  for (const TFieldRow& row : rows) {
    if (!IsValueRole(row.role) || row.type == kReference || row.type == kReferenceLike || row.linkedField == 0) continue;
    const TFieldRow* link = FindRowByID(rows, row.linkedField);
    if (!link || link->type != kReference || link->clsName.empty() ||
        ((link->aggregation == kOwnerLink || link->aggregation == kOwnerLikeLink) && SameText(link->clsName, headerAlias)))
      continue;
    // The referenced class's rows are read once and reused, so ten fields shown through one
    // reference create one layer, not ten.
    auto target = referenced.find(link->clsName);
    if (target == referenced.end()) {
      ComPtr<ILayer> layer = RequiredLayersManager("TGetLayerRecordProperty")->CreateLayer(Variant(link->clsName));
      target = referenced.emplace(link->clsName, FieldRowsOf(*layer->GetDescription())).first;
    }
    const TFieldRow* shown = FindRow(target->second, row.linkedName);
    // A natural key field of the referenced record needs no special treatment, since the reference
    // itself is written as that key.
    if (!shown || shown->naturalKey > 0) continue;
    // When the shown field is itself linked inside the referenced layer, the test goes one step
    // further, to the field it is linked to. Only one step is taken; a longer chain is not
    // followed.
    if (shown->linkedField != 0) shown = FindRowByID(target->second, shown->linkedField);
    if (shown && shown->type == kReference && (row.aggregation == kOwnerLink || row.aggregation == kOwnerLikeLink))
      references.insert(row.id);
  }
  // References were listed in the first pass and are kept out here, so a name is not added twice.
  for (const TFieldRow& row : rows) {
    bool listed = false;
    if (IsValueRole(row.role) && row.type != kReference && row.type != kReferenceLike) {
      // A value linked to a known reference is dropped because the reference carries it. With
      // reference 5 in the set, a field with LinkedField 5 is skipped unless its own id was added
      // by the second pass; a field with LinkedField 0 goes on to the link kind check.
      if (!(row.linkedField != 0 && references.contains(row.linkedField) && !references.contains(row.id)))
        listed = row.aggregation == kOwnerLink     ? !SameText(row.clsName, headerAlias)
                 : row.aggregation == kOwnerLikeLink ? false
                                                     : true;
    }
    // Details are listed whatever their role or link kind, since the checks above concern values
    // alone.
    if (listed || IsDetailType(row.type)) names.push_back(row.name);
  }
  return JoinText(names, ",");
}

// --- link data ---

ComPtr<ILayer> FindLinkedRecordLayer(ILayer& layer, const std::string& fieldName) {
  // Answers the handbook layer for the reference field, with three outcomes: the layer when the
  // record is found, null when the key fields are empty, and an exception when they are filled but
  // match no record. Callers must treat null as "no reference", not as an error.
  const std::string alias = layer.GetDescription()->Get_Alias();
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  ComPtr<IUnknown> handler = customizer ? customizer->CreateLinkedField(fieldName) : ComPtr<IUnknown>();
  auto handbook = QueryAs<ILayerHandbookObject>(handler.Get());
  auto lookup = QueryAs<ILayerHandbookLookup>(handler.Get());
  if (!handbook || !lookup)
    throw EBaseException("TGetLayerLinkData",
                         "Не удалось получить справочник \"" + fieldName + "\" для слоя \"" + alias + "\"",
                         "FindLinkedRecordLayer");
  ComPtr<ILayer> result = handbook->GetHandbookLayer();
  // Checked before locating, so that an unfilled reference is not reported as a broken one.
  if (lookup->KeyFieldsAreNull()) return {};
  if (lookup->LocateHandbookRecordAt(kNoBuffer, false)) return result;
  std::string message =
      "Нарушение ссылочной целостности: не найдена запись в слое [" + result->GetDescription()->Get_Alias() + "]:";
  // Collects the key values that failed to match, one per line, such as "ID = 42". The field
  // object bound to the handbook is preferred; otherwise the layer's field is found by name, and a
  // field that cannot be found leaves the value blank.
  ComPtr<IList> fields = handbook->GetHandbookFields();
  TStaticSet& data = *layer.GetData();
  for (int32_t i = 0; i < fields->Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields->Get(i));
    if (!field || !field->IsKey()) continue;
    TField* owner = field->LayerField() ? field->LayerField() : data.FindField(field->LayerFieldName());
    message += "\r\n" + field->HandbookFieldName() + " = " + (owner ? owner->AsString() : std::string());
  }
  throw EBaseException("TGetLayerLinkData", message, "FindLinkedRecordLayer");
}

void TGetLayerLinkData::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerLinkData", params);
  // Asked for every field of every record written: the field is found on the description's
  // cursor through its name index, and the cursor goes back where it stood.
  std::string name;
  int32_t type = 0, aggregation = 0;
  {
    ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
    TPositionGuard position(fields->Data());
    if (!fields->Find(params->Get_AsString("Поле"))) return;
    // Copied out while the cursor stands on the field: once the guard puts it back, the same
    // getters would describe another field.
    name = fields->Get_FieldName();
    type = fields->Get_FieldType();
    aggregation = fields->Get_AggregationType();
  }
  // Shared by the three link kinds. A field that is not a reference, or a reference with empty
  // keys, gives null and leaves "Ссылка" unset; a broken reference throws from here.
  auto answerReference = [&]() -> ComPtr<ILayer> {
    if (type != kReference) return {};
    ComPtr<ILayer> found = FindLinkedRecordLayer(*layer, name);
    if (found) params->Set_Value("Ссылка", Variant(found));
    return found;
  };
  // The link kind decides which answers are given; a field with any other kind gets none, even if
  // it is a reference.
  switch (aggregation) {
    case kPlainLink: {
      ComPtr<ILayer> result = answerReference();
      if (!OptionalBoolParam(*params, "ГлубокаяВыгрузка", false)) break;
      // A list already in the parameters is extended, so objects from successive calls can gather
      // in one list. A new one is stored back at once, and the caller gets a list even when
      // nothing is added.
      ComPtr<IList> objects = params->HasValue("Объекты") ? params->Get_Value("Объекты").AsInterface<IList>() : ComPtr<IList>();
      if (!objects) {
        objects = MakeCom<TArrayList>();
        params->Set_Value("Объекты", Variant(objects));
      }
      // For a detail answerReference gave null, so the detail layer takes its place. An empty
      // reference leaves `result` null and is not added.
      if (IsDetailType(type)) result = layer->GetDetail(name, false, false);
      if (result) objects->Add(ComPtr<IUnknown>(result));
      break;
    }
    case kPropertiesLink:
      answerReference();
      if (IsDetailType(type)) params->Set_Value("Свойства", Variant(layer->GetDetail(name, false, false)));
      break;
    case kOwnerLink:
      answerReference();
      break;
    default:
      break;
  }
}

void TGetLayerFieldLinkedDataWithNaturalKey::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerFieldLinkedDataWithNaturalKey", params);
  ComPtr<ISynchronizationManager> manager =
      params->HasValue("Менеджер") ? params->Get_Value("Менеджер").AsInterface<ISynchronizationManager>()
                                   : ComPtr<ISynchronizationManager>();
  const std::vector<TFieldRow> rows = FieldRowsOf(*layer->GetDescription());
  const TFieldRow* field = FindRow(rows, params->Get_AsString("Поле"));
  // Accepts references and fields linked to another field. Anything else, an unknown name or a
  // missing manager ends without an answer.
  if (!field || !manager || (field->type != kReference && field->linkedField < 1)) return;
  // Uses the alias stated by the prototype's description, not the class name from the field, as
  // the name the manager is asked for.
  const std::string alias =
      RequiredLayersManager("TGetLayerFieldLinkedDataWithNaturalKey")->GetPrototype(Variant(field->clsName))->GetDescription()->Get_Alias();
  ComPtr<IVariables> context = CoVariables::Create();
  TStaticSet& data = *layer->GetData();
  for (const TFieldRow& row : rows) {
    // Gathers the values hanging on the requested field. For field ID 7, a row with LinkedField 7,
    // LinkedName "Code" and value 12 yields "$Layer.Code" = 12. Null values are left out, so they
    // set no condition.
    if (row.linkedField != field->id) continue;
    TField* value = data.FindField(row.name);
    if (value && !value->IsNull()) context->Set("$Layer." + row.linkedName, value->Value());
  }
  // With no value at all the context would not restrict the search, so no layer is requested and
  // "Ссылка" stays unset.
  if (context->Count() > 0) params->Set_Value("Ссылка", Variant(manager->GetLayer(alias, context.Get())));
}

// --- error report and parameter answers ---

std::string ShortenMessage(const std::string& text) {
  // Positions count characters of the UTF-8 text, not bytes.
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character already counted. Since the break characters
    // are single bytes, a cut after one of them cannot split a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    ++characters;
    // The cut waits for a break at or after the limit, so words stay whole. With spaces at
    // characters 290 and 305 the text is cut after 305 and "..." follows. A line feed alone does
    // not count as a break.
    if (characters >= kShortMessageLength && (text[i] == '\t' || text[i] == '\r' || text[i] == ' ')) {
      // A break in the last byte leaves nothing to cut off, so the text goes back without dots.
      if (i + 1 == text.size()) return text;
      return text.substr(0, i + 1) + "...";
    }
  }
  return characters <= kShortMessageLength ? text : text + "...";
}

void TExportImportErrorsAlarm::Execute(IParamValues* params) {
  // A missing "Статус" counts as false, so an error text alone does not raise the exception.
  if (!OptionalBoolParam(*params, "Статус", false)) return;
  throw EBaseException("TExportImportErrorsAlarm",
                       "Процесс выгрузки компонентов завершенн не полностью: \r\n" +
                           ShortenMessage(params->Get_AsString("СообщениеОбОшибке")),
                       "ЭкспортДанных");
}

void TGetExportRootElementName::Execute(IParamValues* params) {
  // Both parameters must be present even when another parameter is being asked about.
  CheckRequiredParams("TGetExportRootElementName", params, {"ИмяПараметра", "ИмяКорневогоЭлемента"});
  // Answers for one parameter name and leaves "Результат" untouched for others, so an answer
  // already there is not overwritten.
  if (SameText(params->Get_AsString("ИмяПараметра"), "ИмяКорневогоЭлемента"))
    params->Set_AsString("Результат", params->Get_AsString("ИмяКорневогоЭлемента"));
}

void TCreateByteValue::Execute(IParamValues* params) {
  CheckRequiredParams("TCreateByteValue", params, {"ИмяПараметра", "ОпцииСлоя"});
  if (SameText(params->Get_AsString("ИмяПараметра"), "ОпцииСлоя"))
    params->Set_AsInteger("Результат", params->Get_AsInteger("ОпцииСлоя"));
}

void TAppendSystemFieldsForExport::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TAppendSystemFieldsForExport", params);
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // Existing names are kept in front and the system fields are added after them.
  std::string fields = params->HasValue("Поля") ? params->Get_AsString("Поля") : std::string();
  // A layer with a header gets the short set: "Code" becomes "Code,ID,FUID". The state, date and
  // lock fields, and the version field, are added just for layers without a header.
  if (layer->GetCaption()) {
    for (const char* name : {"ID", "FUID"}) Append(fields, name);
  } else {
    for (const char* name : {"ID", "FacialAccCls", "DocStateRef", "AcceptDate", "RejectDate", "RejectCause", "LockStatus",
                             "LockInfo", "FUID", "DateOpen", "DateClose"})
      Append(fields, name);
    if (description->Get_UseVersions() != 0) Append(fields, "LayerVersion");
  }
  if (description->IsMultiBudget()) Append(fields, "BudgetRef");
  // Depends on the option given at construction, not on the layer or the parameters.
  if (options_ & kAppendNaturalKey) Append(fields, "NaturalKey");
  params->Set_AsString("Поля", fields);
}

// --- the catalogue ---

namespace {

// This controller needs an options argument, which Make cannot pass. Zero means the registered one
// does not add "NaturalKey".
ComPtr<IController> MakeSystemFieldsAppender() { return MakeCom<TAppendSystemFieldsForExport>(0); }

// The names are the keys under which callers find the controllers, so they must keep their exact
// spelling. The trailing flag, set here for the property list alone, selects registration as a
// prototype; rows without it default to an instance.
const TSyncControllerRow kCatalogue[] = {
    {1, "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьНатуральныйКлюч", &Make<TLayerDescriptionKey>},
    {2, "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьВладельца", &Make<TGetLayerRecordParent>},
    {3, "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства", &Make<TGetLayerRecordProperty>, true},
    {4, "Платформа.Синхронизация.ЭкспортИмпорт.ПолучитьДанныеПоСсылке", &Make<TGetLayerLinkData>},
    {5, "Платформа.Синхронизация.ЭкспортИмпорт.ЗагрузитьКомпонентСДиска", &Make<TFileStreamSourceDocumentImportController>},
    {6, "Платформа.Синхронизация.ЭкспортИмпорт.Импорт", &Make<TFirstImportController>},
    {7, "Платформа.Синхронизация.ЭкспортИмпорт.ВнешняяУстановкаКомпонентов", &Make<TInstallComponentsExternal>},
    {8, "Платформа.Синхронизация.ЭкспортИмпорт.ВнешнееЧтениеКомпонентов", &Make<TReadComponentsExternal>},
    {9, "Платформа.Синхронизация.ЭкспортИмпорт.ФорматироватьКомпонентПередВыгрузкой", &Make<TFormatComponentXML>},
    {12, "Платформа.Синхронизация.ЭкспортИмпорт.ИмпортСИнтерфейса", &Make<TImportFromInterfaceController>},
    {13, "Платформа.Синхронизация.ЭкспортИмпорт.СформироватьНаборДокументов", &Make<TCreateInterfaceCollection>},
    {14, "Платформа.ФайловаяСистема.ДиалогВыбораКаталога", &Make<TCreateFileSelectDialog>},
    {15, "Платформа.ФайловаяСистема.ДиалогВыбораФайла", &Make<TShowFileOpenDialog>},
    {16, "Платформа.Синхронизация.ЭкспортИмпорт.ЭкспортДокументаВФайл", &Make<TExportComponentToFile>},
    {17, "Платформа.Синхронизация.ЭкспортИмпорт.СформироватьИмяФайлаКомпонента", &Make<TExportImportFormatComponentFileName>},
    {18, "Платформа.Синхронизация.ЭкспортИмпорт.Экспорт", &Make<TExportController>},
    {19, "Платформа.Синхронизация.ЭкспортИмпорт.ЭкспортДокументаВФайлДляДескрипторов", &Make<TExportComponentToFileDescriptiors>},
    {20, "Платформа.Синхронизация.ЭкспортИмпорт.СообщитьОбОшибке", &Make<TExportImportErrorsAlarm>},
    {21, "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьИмяКорневогоЭлемента", &Make<TGetExportRootElementName>},
    {22, "Платформа.Синхронизация.ЭкспортИмпорт.УстановитьОпцииОткрытияСлоя", &Make<TCreateByteValue>},
    {23, "Платформа.Синхронизация.ЭкспортИмпорт.СохранитьДокументВВыбранныйФайл", &Make<TSaveDocumentToFile>},
    {24, "Платформа.Синхронизация.ЭкспортИмпорт.СохранитьБлобВХМЛЭлементИзСлоя", &Make<TSaveBlobValueToXML>},
    {25, "Платформа.Синхронизация.ЭкспортИмпорт.ДабовитьВЭкспортСистемныеПоля", &MakeSystemFieldsAppender},
    {26, "Платформа.Синхронизация.ЭкспортИмпорт.СохранитьДокументНаСерверЧерезFTP", &Make<TSaveDocumentToFileFTP>},
    {27, "Платформа.Синхронизация.ЭкспортИмпорт.ЗакачатьФайлНаСерверЧерезFTP", &Make<TUploadFileToServerFTP>},
    {28, "Платформа.Синхронизация.ЭкспортИмпорт.СкачатьФайлFTPСервера", &Make<TDownloadFileServerFTP>},
    {29, "Платформа.Интерфейсы.РедакторДокументов.ПолучитьИменаФайловДляИмпортаFTP", &Make<TGetNamesFilesToImportFTP>},
    {30, "Платформа.Синхронизация.ОпределитьПутьВыгрузкиДляБлока", &Make<TGetBlockExportPath>},
};

}  // namespace

// The span refers to the static table, so it stays valid after the call and nothing is copied.
std::span<const TSyncControllerRow> SynchronizationControllerCatalogue() { return kCatalogue; }

// Creates one object per row at once, at registration and not on first use. A prototype row hands
// the factory an object to clone, which for the property list goes through its Clone; other rows
// register the object itself, so state kept in such a controller would be shared by its callers.
void RegisterSynchronizationControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  for (const TSyncControllerRow& row : kCatalogue) {
    if (row.prototype)
      registrator->RegisterPrototype(row.name, row.create());
    else
      registrator->RegisterInstance(row.name, row.create());
  }
}

}  // namespace mv
