/*
 * Builds the dataset fields of one layer from its description and then reacts while records are
 * edited. CustomizeData creates the fields, hooks the dataset's callbacks and fills two handler
 * lists, one for linked fields and one for calculated ones. Writing a value then passes through
 * FieldValidate, which may refuse it and leaves the old value for FieldChange, which informs the
 * handlers and clears dependent fields. The same object fills new records and defaults, takes
 * record IDs from a generator or a reserved range, and answers whether fields, inserts and deletes
 * are permitted.
 */
#include "engine/layer/uLayerCustomizer.h"

#include <cxxabi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uCalcFieldLinks.h"
#include "engine/layer/uFieldCharSet.h"
#include "engine/layer/uLayerFieldsSolverItf.h"
#include "engine/layer/uLayerEnumNames.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/manager/uValidateFieldByRegExp.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostGenerators.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uSetBatch.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerCustomizer";

// Field types with a meaning of their own here.
constexpr int32_t kTypeUndefined = 0;
constexpr int32_t kTypeInteger = 1;
constexpr int32_t kTypeEnum = 8;
constexpr int32_t kTypeClassifier = 6;
constexpr int32_t kTypeRecordRef = 13;
constexpr int32_t kTypeDetail = 14;
constexpr int32_t kTypeClassifierCode = 22;

// Operation types of the solver's operations table that calculated fields come from.
constexpr int64_t kOperationPump = 1;
constexpr int64_t kOperationExpression = 3;

// A non-zero context value keeps the fields that follow a handbook's filter field when it changes.
constexpr std::string_view kKeepReferences = "$System.НеСбрасыватьСсылки";
// Differs from kTypeEnum here only in the string size it gets when enums are built as strings.
constexpr int32_t kTypeMultiEnum = 18;

// Dataset options every layer dataset carries: cached updates, required fields checked on post,
// and an edit that changed nothing leaves its record unmodified.
constexpr uint32_t kLayerDatasetOptions =
    SetOptions::CachedUpdates | SetOptions::CheckRequired | SetOptions::TrackRealChanges;

// Fields that keep their objects across a rebuild of the dataset (lock caches of other units).
constexpr std::string_view kPreservedFields[] = {"LockCacheField", "LockCacheFieldForControllers", "DocStateRefName"};

constexpr std::string_view kLockField = "Lock";
// Takes precedence over kLockField in RecordLocked: when the dataset has both fields, only this
// one is read.
constexpr std::string_view kLockFlagField = "LockFlag";
// Supplies record IDs, and also the generated fields whose description names no generator.
constexpr std::string_view kSharedGenerator = "G_Shared";

// The six handbook handlers every layer can use, on top of the factory's built-in ones.
const std::vector<LinkedFieldHandlerEntry>& HandbookHandlers() {
  // Built once at the first call and alive until the program ends, so the returned reference stays
  // valid. "FacialAcc" and "LayerData" share one class; CreateLinkedField tells them apart by the
  // handler name.
  static const std::vector<LinkedFieldHandlerEntry> handlers = {
      {"Organization", "\"Организация\"", "TOrgLinkedFieldInfo"},
      {"FacialAcc", "\"Лицевой счет\"", "TLayerHandbookObject"},
      {"Cls", "\"Классификатор\"", "TClsLinkedFieldInfo"},
      {"LayerData", "\"Данные слоя\"", "TLayerHandbookObject"},
      {"KD", "\"Код дохода\"", "TKDLinkedFieldInfo"},
      {"ClsTree", "\"Дерево БК\"", "TClsTreeHandbookObject"},
  };
  return handlers;
}

// The class name of an exception as messages show it; the base of the family is "Exception".
std::string ExceptionClassName(const std::exception& e) {
  // typeid of a reference gives the dynamic type, so only an exact EBaseException is renamed here;
  // classes derived from it go on and show their own names.
  if (typeid(e) == typeid(EBaseException)) return "Exception";
  int status = 0;
  // The demangler returns a buffer from malloc, hence std::free as the deleter. When it fails, the
  // raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(e).name();
  // Drops the namespaces: "std::out_of_range" becomes "out_of_range". A name without "::" is
  // returned whole.
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A generator name goes into the statement's text (it cannot be a parameter), so it must be a
// plain identifier of the database.
void CheckGeneratorName(const std::string& generator) {
  constexpr size_t kMaxIdentifier = 63;
  // The first character must be a Latin letter; digits, "_" and "$" are accepted only after it.
  // "G_Shared" passes, while "_G", "1G" and a name with a space, a semicolon or a Cyrillic letter
  // are refused.
  bool valid = !generator.empty() && generator.size() <= kMaxIdentifier &&
               ((generator[0] >= 'A' && generator[0] <= 'Z') || (generator[0] >= 'a' && generator[0] <= 'z'));
  for (char c : generator)
    valid = valid && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
  if (!valid) throw EBaseException(kSender, "Недопустимое имя генератора: " + generator, "GetGenValue");
}

// Gives the detached fields back to the dataset however the rebuild ends.
class PreservedFields {
 public:
  // Moves ownership of the listed fields out of the dataset, so it has to be constructed before
  // ClearFields. Names that the dataset lacks are skipped.
  explicit PreservedFields(TStaticSet& dataset) : dataset_(dataset) {
    for (auto name : kPreservedFields)
      if (TField* field = dataset.FindField(name)) fields_.push_back(dataset.DetachField(*field));
  }
  // Runs during unwinding too, when BuildFields has thrown. If the rebuild made a field of the
  // same name, the new one stays and the kept object is destroyed with fields_.
  ~PreservedFields() {
    for (auto& field : fields_)
      if (!dataset_.FindField(field->FieldName())) dataset_.AttachField(std::move(field));
  }
  PreservedFields(const PreservedFields&) = delete;
  PreservedFields& operator=(const PreservedFields&) = delete;

 private:
  TStaticSet& dataset_;
  std::vector<std::unique_ptr<TField>> fields_;
};

// Whether the layer's context keeps the fields that depend on a changed reference.
bool KeepsReferences(ILayer* layer) {
  // No layer, no context, a missing variable or a zero value mean the same: dependents are
  // cleared.
  ComPtr<IVariables> context = layer ? layer->GetContextParams() : nullptr;
  return context && context->Has(kKeepReferences) && context->Get(kKeepReferences).AsInt32Or(0) != 0;
}

}  // namespace

// The delegate comes as a pointer to the layer's own ComPtr, so CanModifyField sees whatever lock
// object the layer holds at the time of the call. Both pointers are raw, and the layer must
// outlive their use here. linkedBack_ and calcBack_ are built over the two maps, which must
// therefore be declared before them; the maps are later cleared and refilled but not replaced.
TLayerCustomizer::TLayerCustomizer(ILayer* layer, const ComPtr<ICanModifyFieldDelegate>* canModifyDelegate)
    : layer_(layer),
      canModifyDelegate_(canModifyDelegate),
      linkedHandlers_(MakeCom<TCountedKeyMap>()),
      calcHandlers_(MakeCom<TCountedKeyMap>()),
      linkedBack_(linkedHandlers_),
      calcBack_(calcHandlers_) {}

TLayerCustomizer::~TLayerCustomizer() = default;

ILayer* TLayerCustomizer::Layer() const { return layer_; }

void TLayerCustomizer::FireLayerEvent(std::string_view eventName, IParamValues* params) {
  // A layer that does not offer IConnectionPoints gets no event, and no error is raised.
  if (auto events = QueryAs<IConnectionPoints>(layer_)) events->FireEvent(eventName, params);
}

ComPtr<ILayerDescription> TLayerCustomizer::GetLayerDescription() {
  return layer_ ? layer_->GetDescription() : nullptr;
}

// Null without a layer or a description. The result is used as one row cursor: First, Next and
// Find move the current row, which the Get_ calls then read. Code that creates handlers therefore
// collects names first and does not stay in the middle of a walk.
ComPtr<ILayerFieldsDescription> TLayerCustomizer::FieldsDescription() {
  auto description = GetLayerDescription();
  return description ? description->Fields() : nullptr;
}

// An empty alias stands for a missing description, so error messages can be put together without
// further checks.
std::string TLayerCustomizer::LayerAlias() {
  auto description = GetLayerDescription();
  return description ? description->Get_Alias() : std::string();
}

// Made at the first handler asked for: most layers have no linked field, and a save inside a
// request makes a layer for every record it writes.
ILinkedFieldHandlerFactory* TLayerCustomizer::HandlerFactory() {
  // If creation fails the pointer stays null, and the next call tries again. The raw pointer
  // returned is owned by handlerFactory_.
  if (!handlerFactory_) {
    handlerFactory_ = CreateObjectAs<ILinkedFieldHandlerFactory>(kLinkedFieldHandlerFactoryName);
    if (handlerFactory_) handlerFactory_->RegisterHandlers(HandbookHandlers());
  }
  return handlerFactory_.Get();
}

// --- building the fields ---

void TLayerCustomizer::CustomizeData(TStaticSet* dataset, uint8_t options) {
  // Both preconditions are tested before the dataset is touched, so a refused call leaves its
  // fields and options as they were.
  if (!GetLayerDescription())
    throw EBaseException(kSender, "TLayerCustomizer.CustomizeData: описание слоя не определено", "CustomizeData");
  if (!dataset) throw EBaseException(kSender, "TLayerCustomizer.CustomizeData: нужен TStaticSet", "CustomizeData");
  // Adds to the options already set; none that the caller chose is removed.
  dataset->SetOptions(dataset->Options() | kLayerDatasetOptions);
  dataset->Close();
  // Has to stand before ClearFields and live past BuildFields: its destructor puts the detached
  // fields back at the end of the function, also on the way out of the catch block.
  PreservedFields preserved(*dataset);
  dataset->ClearFields();
  try {
    BuildFields(*dataset, options);
  } catch (const std::exception& e) {
    // The rethrown exception has another type than the caught one, so the original class name is
    // written into the text together with the layer's alias.
    throw EBaseException(kSender,
                         "Ошибка инициализации слоя \"" + LayerAlias() + "\": " + ExceptionClassName(e) + ": " + e.what(),
                         "CustomizeData");
  }
}

// Fields are added in the order of the description rows, with "$EntityIndex" after them. Dataset
// callbacks follow, and the linked and calculated handlers come last, when the fields they work on
// exist.
void TLayerCustomizer::BuildFields(TStaticSet& dataset, uint8_t options) {
  auto fields = FieldsDescription();
  bool needsValidator = false;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string name = fields->Get_FieldName();
    const int32_t type = fields->Get_FieldType();
    // These enum fields skip the rest of the loop: they get neither a character set nor OnValidate
    // and OnChange, so writing to them reaches no handler.
    if ((options & LayerOptions::EnumsAsStrings) && (type == kTypeEnum || type == kTypeMultiEnum)) {
      dataset.AddField(name, FieldType::String, type == kTypeEnum ? kEnumNameSize : kMultiEnumNamesSize);
      continue;
    }
    // Tested after the enum case and fatal here, whereas RefreshFields drops a field whose type is
    // undefined.
    if (type == kTypeUndefined) throw EBaseException(kSender, "Неуказанный тип у поля " + name, "CustomizeData");
    TField& field = CreateLayerField(dataset, *fields);
    ApplyAllowedChars(field, fields->Get_RegExpress());
    // One expression that yields a pattern is enough, because the validator is connected once for
    // the whole layer after the loop.
    needsValidator = needsValidator || !RegExpToPattern(fields->Get_RegExpress()).empty();
    HandleFieldNotifications(field);
    if (type == kTypeRecordRef) AddStateCompanion(dataset, name);
  }
  if (needsValidator) ConnectValidator();
  // Gets no OnValidate or OnChange here, unlike the described fields above, and neither do the
  // "$State" companions.
  CreateLayerField(dataset, kTypeInteger, "$EntityIndex");
  InstallDatasetHandlers(dataset);
  if (!(options & LayerOptions::NoLinkedFields)) {
    // The linked fields must come first: CreateLinkedFields empties both handler lists through
    // ReleaseHandlers, so in the opposite order the calculated handlers would be lost again.
    CreateLinkedFields();
    CreateCalcFields();
  }
}

void TLayerCustomizer::ConnectValidator() {
  // A rebuild calls this again; without the flag a second validator would be connected and values
  // would be checked twice. The flag is set only after connecting, so a failed attempt can be
  // repeated.
  if (validatorConnected_ || !layer_) return;
  layer_->ConnectController(LayerEvent::CheckFieldValue, MakeCom<TValidateFieldByRegExp>());
  validatorConnected_ = true;
}

void TLayerCustomizer::ApplyAllowedChars(TField& field, const std::string& expression) {
  // An empty result is read as "no restriction" and the field is left alone.
  std::u32string allowed = GetAllowedCharSet(expression);
  if (!allowed.empty()) field.SetValidChars(std::move(allowed));
}

void TLayerCustomizer::HandleFieldNotifications(TField& field) {
  // The callbacks capture this object, so the fields must not fire after it is destroyed. They
  // take the field's single OnChange and OnValidate slots; other code that wants to follow is
  // called through chains_ at the end of FieldChange and FieldValidate.
  field.OnChange = [this](TField& f) { FieldChange(f); };
  field.OnValidate = [this](TField& f) { FieldValidate(f); };
}

void TLayerCustomizer::AddStateCompanion(TStaticSet& dataset, const std::string& fieldName) {
  // A record reference "Doc" gets an integer companion named "Doc$State".
  CreateLayerField(dataset, kTypeInteger, fieldName + "$State");
}

void TLayerCustomizer::InstallDatasetHandlers(TStaticSet& dataset) {
  dataset.OnNewRecord = [this](TStaticSet& d) { DataSetNewRecord(d); };
  dataset.BeforeAction = [this](TStaticSet& d, int action) { BeforeDataSetAction(d, action); };
  dataset.AfterAction = [this](TStaticSet& d, int action) { AfterDataSetAction(d, action); };
  // A batch calls back twice: with its record count, to reserve IDs in one draw, and at its end,
  // to drop unused IDs and deliver the held post notification.
  SetBatchOwner(dataset, {[this](TStaticSet&, int count) { ReserveRecordIDs(count); },
                          [this](TStaticSet& d) { EndBatch(d); }});
}

// Compares the description with the fields the dataset already has, building a candidate for each
// typed row in a scratch dataset. A field whose type still fits keeps its object, so pointers to
// it stay valid; only missing fields and those of another type are created or replaced. Fields
// that the description does not mention are left untouched.
void TLayerCustomizer::RefreshFields(TStaticSet* dataset, uint8_t options, const std::string& fieldNames) {
  if (!dataset) throw EBaseException(kSender, "TLayerCustomizer.RefreshFields: нужен TStaticSet", "RefreshFields");
  auto fields = FieldsDescription();
  if (!fields) throw EBaseException(kSender, "TLayerCustomizer.RefreshFields: описание слоя не определено", "RefreshFields");
  dataset->Close();
  TStaticSet scratch;
  bool changed = false;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string name = fields->Get_FieldName();
    const int32_t type = fields->Get_FieldType();
    TField* existing = dataset->FindField(name);
    if (type == kTypeUndefined) {
      if (existing) dataset->RemoveField(name);
      continue;
    }
    // Owned by the scratch dataset, which ends with this function; only a candidate that replaces
    // a field of another type is moved out of it.
    TField& candidate = CreateLayerField(scratch, *fields);
    TField* result = existing;
    if (!existing) {
      result = &CreateLayerField(*dataset, *fields);
      HandleFieldNotifications(*result);
      // The companion is looked up first, since it may have stayed from an earlier build even
      // though its main field is gone.
      if (type == kTypeRecordRef && !dataset->FindField(name + "$State")) AddStateCompanion(*dataset, name);
      changed = true;
    } else if (existing->DataType() != candidate.DataType()) {
      // The position is read before RemoveField, because the existing pointer must not be used
      // afterwards. The replacement goes to the same index, so the order of the columns does not
      // change.
      const int position = existing->Index();
      dataset->RemoveField(name);
      result = &dataset->AttachField(scratch.DetachField(candidate), position);
      // The new field object must report its changes like the one it replaces.
      HandleFieldNotifications(*result);
      changed = true;
    } else {
      // Same type: the object stays, and only properties that differ are written. These
      // differences do not set the changed flag, so the handlers are not rebuilt for them.
      if (existing->Size() != candidate.Size()) existing->SetSize(candidate.Size());
      if (existing->EditMask() != candidate.EditMask()) existing->SetEditMask(candidate.EditMask());
      if (existing->IsNumeric()) {
        if (existing->EditFormat() != candidate.EditFormat()) existing->SetEditFormat(candidate.EditFormat());
        if (existing->DisplayFormat() != candidate.DisplayFormat()) existing->SetDisplayFormat(candidate.DisplayFormat());
      }
    }
    ApplyAllowedChars(*result, fields->Get_RegExpress());
  }
  // Handlers are made again only if a field object was added or replaced; otherwise the present
  // ones go on working.
  if (!changed) return;
  if (options & LayerOptions::NoLinkedFields) {
    // With linked fields switched off, both lists are emptied and only the linked fields named by
    // the caller are made again, without calculated ones.
    ReleaseHandlers();
    if (!fieldNames.empty()) CreateLinkedFieldsByNames(fieldNames);
  } else {
    // This order is required here as well, since CreateLinkedFields also clears the calculated
    // handlers.
    CreateLinkedFields();
    CreateCalcFields();
  }
}

// --- linked and calculated fields ---

void TLayerCustomizer::ReleaseHandlers() {
  // The three are cleared together because dependents_ is filled while linked handlers are set up;
  // entries left behind would clear fields on behalf of handlers that no longer exist. The maps
  // are emptied, not replaced, as linkedBack_ and calcBack_ were built over them.
  linkedHandlers_->Clear();
  calcHandlers_->Clear();
  dependents_.clear();
}

// Returns the names of rows that need a linked handler: record references and rows with a handler
// name. A null rowIDs means no filter, while an empty vector lets nothing through. Names are
// returned because creating a handler moves the description's current row.
std::vector<std::string> TLayerCustomizer::LinkedFieldRows(const std::vector<int32_t>* rowIDs) {
  std::vector<std::string> names;
  auto fields = FieldsDescription();
  if (!fields) return names;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldType() != kTypeRecordRef && fields->Get_HandlerName().empty()) continue;
    if (rowIDs && std::find(rowIDs->begin(), rowIDs->end(), fields->Get_ID()) == rowIDs->end()) continue;
    names.push_back(fields->Get_FieldName());
  }
  return names;
}

void TLayerCustomizer::CreateLinkedFields() {
  // Needed before the loop: CreateLinkedField returns a handler that is already listed, so without
  // the release nothing would be rebuilt.
  ReleaseHandlers();
  for (const auto& name : LinkedFieldRows(nullptr)) CreateLinkedField(name);
}

// Blank text means all linked fields, while names that match nothing give an empty filter and the
// result 0. The result counts calls to CreateLinkedField, including those that found an existing
// handler or could not make one.
int32_t TLayerCustomizer::CreateLinkedFieldsByNames(const std::string& fieldNames) {
  auto fields = FieldsDescription();
  if (!fields) return 0;
  std::optional<std::vector<int32_t>> rowIDs;
  if (!Trim(fieldNames).empty()) {
    rowIDs.emplace();
    std::vector<std::string> names;
    for (const auto& item : SplitText(fieldNames, ',')) names.push_back(Trim(item));
    for (fields->First(); !fields->Eof(); fields->Next()) {
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, fields->Get_FieldName()); }))
        continue;
      if (fields->Get_FieldType() == kTypeRecordRef || !fields->Get_HandlerName().empty()) rowIDs->push_back(fields->Get_ID());
      // A data field that hangs on another row brings in that main row. If "OrgName" has the
      // linked field 3, asking for "OrgName" creates the handler of row 3. An ID collected twice
      // does no harm, since LinkedFieldRows visits the rows once and only looks IDs up.
      if (fields->Get_LinkedField() != 0 && fields->Get_FieldRole() == FieldRole::Data) rowIDs->push_back(fields->Get_LinkedField());
    }
  }
  int32_t calls = 0;
  for (const auto& name : LinkedFieldRows(rowIDs ? &*rowIDs : nullptr)) {
    CreateLinkedField(name);
    ++calls;
  }
  return calls;
}

// Find also makes the row current, and the reads below depend on that. Returns null when the field
// is not described or the factory gives no handler. Otherwise the handler is configured, announced
// to the layer's listeners and put on the list.
ComPtr<IUnknown> TLayerCustomizer::CreateLinkedField(const std::string& fieldName) {
  auto fields = FieldsDescription();
  if (!fields || !fields->Find(fieldName)) return nullptr;
  // The name is taken from the description and not from the caller, so the list is keyed by the
  // description's spelling.
  const std::string name = fields->Get_FieldName();
  // A second request returns the same handler and fires no second event.
  if (auto existing = linkedHandlers_->Get(name)) return existing;
  const int32_t type = fields->Get_FieldType();
  const std::string handlerName = fields->Get_HandlerName();
  ILinkedFieldHandlerFactory* factory = HandlerFactory();
  if (!factory) return nullptr;
  // A record reference is a handbook over another layer's records, whatever its handler name.
  ComPtr<IUnknown> handler = factory->CreateHandler(type == kTypeRecordRef ? "LayerData" : handlerName);
  if (!handler) return nullptr;
  // The project and the query manager are handed over before SetUpHandbook or SetUpClsTree binds
  // the handler to its source.
  if (auto handlerEx = QueryAs<ILinkedFieldHandlerEx>(handler.Get())) {
    handlerEx->SetContext(GetProjectObject());
    handlerEx->SetQueryManager(GetLayerQueryManager());
  }
  if (SameText(handlerName, "FacialAcc")) {
    // Facial accounts always come from their own handbook, found by code.
    fields->Edit();
    fields->Set_Formula("@Платформа.СправочникЛицевыхСчетов");
    fields->Set_LinkedName("Код");
    fields->Post();
  }
  std::vector<std::string> optionalFields;
  // One handler may offer several of these interfaces. A handbook that is also a linked handler is
  // set up as a handbook; the tree set-up is considered only otherwise.
  auto linked = QueryAs<ILinkedFieldHandler>(handler.Get());
  auto handbook = QueryAs<ILayerHandbookObject>(handler.Get());
  auto tree = QueryAs<IClsTreeHandbookObject>(handler.Get());
  if (handbook && linked) optionalFields = SetUpHandbook(*fields, *handbook, *linked);
  else if (tree) SetUpClsTree(*fields, *tree);
  if (linked) {
    linked->SetMainFieldName(name);
    if ((type == kTypeClassifier || type == kTypeClassifierCode) && !fields->Get_ClsName().empty())
      linked->SetParam("ClsName", Variant(fields->Get_ClsName()));
    // Trees get no dependents linked. For other handlers this is also where the optional handbook
    // fields collected above are tied to the rows that depend on this one.
    if (!tree) LinkDependents(fields->Get_ID(), type, linked.Get(), handbook.Get(), optionalFields);
  }
  if (layer_) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Поле", handler);
    // Fired before the handler enters the list, so listeners receive it configured but not yet
    // taking part in field notifications.
    FireLayerEvent(LayerEvent::CreateLinkedField, params.Get());
  }
  linkedHandlers_->Put(name, handler);
  return handler;
}

// Splits "@alias:mapping" (or "@alias;second") at the first separator; raises when the
// formula names no source layer or there is no layers manager to find it.
std::pair<std::string, std::string> TLayerCustomizer::HandbookSource(const std::string& fieldName,
                                                                     const std::string& formula, char separator) {
  const std::string text = Trim(formula);
  if (text.empty() || text[0] != '@')
    throw EBaseException(kSender, "Не определен слой-источник для разыменовки поля " + fieldName, "CreateLinkedFields");
  if (!manager_ && !(layer_ && layer_->GetManager()))
    throw EBaseException(kSender, "TLayerCustomizer.CreateLinkedFields: менеджер слоев не определен", "CreateLinkedFields");
  const std::string source = text.substr(1);
  // Only the first separator counts: with ":" the text "@Org:A=B" gives "Org" and "A=B",
  // "@Org:x:y" gives "Org" and "x:y", and "@Org" gives "Org" with an empty second part.
  const size_t cut = source.find(separator);
  if (cut == std::string::npos) return {source, std::string()};
  return {source.substr(0, cut), source.substr(cut + 1)};
}

// Binds a handbook to its source layer in one of two ways, depending on whether the row is a
// record reference. Returns the handbook's optional fields under their names in this layer;
// LinkDependents uses them to know what to clear when one of them changes.
std::vector<std::string> TLayerCustomizer::SetUpHandbook(ILayerFieldsDescription& row, ILayerHandbookObject& handbook,
                                                         ILinkedFieldHandler& handler) {
  const std::string name = row.Get_FieldName();
  const bool aggregated = row.Get_AggregationType() == 3;
  std::string sourceAlias, mapping;
  if (row.Get_FieldType() == kTypeRecordRef) {
    // A record reference names its source before the colon of the class name, and its mapping
    // comes from a formula that begins with "@" or else from the text after the colon. "Docs:A=B"
    // with an empty formula gives "Docs" and "A=B"; with the formula "@C=D" the mapping is "C=D".
    const std::string clsName = row.Get_ClsNameRaw();
    const size_t colon = clsName.find(':');
    sourceAlias = clsName.substr(0, colon);
    const std::string formula = Trim(row.Get_Formula());
    if (!formula.empty() && formula[0] == '@') mapping = formula.substr(1);
    else if (colon != std::string::npos) mapping = clsName.substr(colon + 1);
    if (!aggregated) handbook.SetDisplayField(row.Get_LinkedName());
  } else {
    std::tie(sourceAlias, mapping) = HandbookSource(name, row.Get_Formula(), ':');
    const std::string linkedName = row.Get_LinkedName();
    // Other handbook fields link themselves: the source field is the linked name, or "ID" when
    // that is empty, and the link is marked as reverse.
    handler.AddLink(linkedName.empty() ? "ID" : linkedName, LinkFlags::Reverse, name);
    handbook.AddHandbookField(name, true);
  }
  handbook.Bind(Layer(), sourceAlias, aggregated);
  handbook.ApplyFieldsMapping(mapping);
  if (row.Get_ValidateValues() != 0) handbook.SetValueCheck(true);
  std::vector<std::string> optionalFields;
  // With this option the optional fields are not reported, so no dependents are recorded and a
  // changed filter field clears nothing.
  if (layer_ && (layer_->GetLayerOptions() & LayerOptions::NoLinkedFields)) return optionalFields;
  ComPtr<IList> handbookFields = handbook.GetHandbookFields();
  for (int32_t i = 0; handbookFields && i < handbookFields->Size(); ++i)
    if (auto field = QueryAs<IHandbookField>(handbookFields->Get(i).Get()); field && field->IsOptional()) {
      optionalFields.push_back(field->LayerFieldName());
      // Only creates an empty entry; LinkDependents adds the names. Keys are in upper case, so
      // ClearDependents finds them whatever the spelling.
      dependents_[UpperCase(field->LayerFieldName())];
    }
  return optionalFields;
}

void TLayerCustomizer::SetUpClsTree(ILayerFieldsDescription& row, IClsTreeHandbookObject& tree) {
  // The tree formula uses ";" where handbooks use ":", so "@Tree;Second" gives the source "Tree"
  // and the second value "Second".
  auto [source, second] = HandbookSource(row.Get_FieldName(), row.Get_Formula(), ';');
  tree.Bind(Layer(), source, second);
}

void TLayerCustomizer::LinkDependents(int32_t rowID, int32_t mainType, ILinkedFieldHandler* handler,
                                      ILayerHandbookObject* handbook, const std::vector<std::string>& optionalFields) {
  ComPtr<IList> rows = FieldsDescription()->GetFieldList();
  for (int32_t i = 0; i < rows->Size(); ++i) {
    auto dependent = QueryAs<ILayerFieldDescription>(rows->Get(i).Get());
    if (!dependent || dependent->Get_LinkedField() != rowID) continue;
    const std::string name = dependent->Get_FieldName();
    const int32_t role = dependent->Get_FieldRole();
    // A dependent with a source name is linked here; only such a link gives the handbook a field.
    if (!dependent->Get_LinkedName().empty()) {
      // A link is reversed in two cases: the dependent is an editable data field, or it is a
      // visible key or value field of a record reference. A read-only data field is linked with
      // flags 0.
      const bool reverse =
          (role == FieldRole::Data && !dependent->IsEffectiveReadOnly()) ||
          (mainType == kTypeRecordRef && (role == FieldRole::Key || role == FieldRole::Value) && !dependent->IsHidden());
      handler->AddLink(dependent->Get_LinkedName(), reverse ? LinkFlags::Reverse : 0, name);
      if (handbook) handbook->AddHandbookField(name, role != FieldRole::Data);
    }
    // Also done for dependents without a source name, which get no link above. With the optional
    // field "OrgRef" and the dependent "AccName" the entry becomes "ORGREF" with "ACCNAME" in it,
    // so a changed OrgRef clears AccName.
    for (const auto& field : optionalFields) dependents_[UpperCase(field)].insert(UpperCase(name));
  }
}

void TLayerCustomizer::CreateCalcFields() {
  calcHandlers_->Clear();
  // On the remote workplace server the formulas come straight from the description rows; elsewhere
  // they come from the solver's operations table. Without a solver, a layer or operations the list
  // stays empty.
  if (IsRemoteWorkplaceServer()) {
    CreateQuotedFormulaHandlers();
  } else if (auto solver = CreateObjectAs<ILayerFieldsSolver>(kLayerSolverName); solver && layer_) {
    if (TStaticSet* operations = solver->GetSolveOperations(Layer())) CreateSolverHandlers(*operations);
  }
  if (calcHandlers_->Size() > 0) OrderCalcHandlers(*calcHandlers_, LayerAlias());
}

void TLayerCustomizer::AddExpressionHandler(const std::string& fieldName, const std::string& formula) {
  ILinkedFieldHandlerFactory* factory = HandlerFactory();
  auto handler = factory ? QueryAs<ILinkedFieldHandler>(factory->CreateHandler("Expression").Get()) : nullptr;
  // Without a factory or an "Expression" handler the field simply stays uncalculated; no error is
  // raised.
  if (!handler) return;
  handler->SetMainFieldName(fieldName);
  handler->SetParam("Formula", Variant(formula));
  calcHandlers_->Put(fieldName, handler);
}

void TLayerCustomizer::CreateQuotedFormulaHandlers() {
  std::vector<std::pair<std::string, std::string>> formulas;
  auto fields = FieldsDescription();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string formula = fields->Get_Formula();
    // Three characters is the shortest text with something between the quotes, and both quotes
    // must be the same kind. The formula "A+B" in double quotes is passed on as A+B; an empty pair
    // of quotes or an unquoted formula is ignored.
    if (formula.size() >= 3 && (formula.front() == '"' || formula.front() == '\'') && formula.back() == formula.front())
      formulas.emplace_back(fields->Get_FieldName(), formula.substr(1, formula.size() - 2));
  }
  // Handlers are made after the walk, so whatever their creation does to the description cannot
  // disturb it.
  for (const auto& [name, formula] : formulas) AddExpressionHandler(name, formula);
}

void TLayerCustomizer::CreateSolverHandlers(TStaticSet& operations) {
  for (operations.First(); !operations.Eof(); operations.Next()) {
    const int64_t type = operations.FieldByName("OperationType").AsInteger();
    const bool ownLayer = operations.FieldByName("SourceLayerName").AsString().empty();
    // A pump operation without a source layer name gives one expression per item of its mapping.
    // Other pump operations and expression operations give one handler each, if their insert flag
    // is 0; the remaining operations are skipped.
    if (type == kOperationPump && ownLayer) {
      for (const auto& item : SplitFormulaList(operations.FieldByName("FieldsMapping").AsString())) {
        // Only the first "=" separates name and formula: "A=B=C" gives the field A and the formula
        // "B=C". Items without "=", or with an empty side, are passed over.
        const size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = Trim(item.substr(0, equals));
        const std::string formula = StripAggregate(Trim(item.substr(equals + 1)));
        if (!name.empty() && !formula.empty()) AddExpressionHandler(name, formula);
      }
    } else if ((type == kOperationPump || type == kOperationExpression) && operations.FieldByName("InsertFlag").AsInteger() == 0) {
      auto handler = MakeCom<TLinkedCalcFieldInfo>(Layer());
      handler->SetMainFieldName(operations.FieldByName("FieldName").AsString());
      // Receives the whole dataset positioned on the current operation, so it must run before the
      // loop moves on.
      handler->LoadOperation(operations);
      calcHandlers_->Put(handler->GetMainFieldName(), handler);
    }
  }
}

ComPtr<IUnknown> TLayerCustomizer::GetLinkedFieldData(const std::string&) { return nullptr; }

// Returns the handbook layer even when no record matches; found alone tells whether the handbook
// was positioned on the record the field refers to. Null means the field has no handbook handler.
ComPtr<ILayer> TLayerCustomizer::GetLinkedFieldHandbook(const std::string& fieldName, bool& found) {
  found = false;
  auto handbook = QueryAs<ILayerHandbookObject>(linkedHandlers_->Get(fieldName).Get());
  if (!handbook) return nullptr;
  ComPtr<ILayer> layer = handbook->GetHandbookLayer();
  TStaticSet* owner = layer_ ? layer_->GetData() : nullptr;
  // Locating needs a current record of the owner. An empty dataset has none, except while its
  // first record is being inserted.
  if (owner && (!owner->IsEmpty() || owner->State() == DataSetState::Insert)) found = handbook->LocateHandbookRecord(*owner);
  return layer;
}

// Collects the handbook layers under keys that show their state: a field "Org" appears as "Org"
// when its handbook has records, as "{Нет данных} Org" when it is empty and as "{Ошибка!}Org" with
// a null value when it failed. One failure does not stop the others, and null is returned when
// nothing was collected.
ComPtr<IVariables> TLayerCustomizer::HandbookCache() {
  ComPtr<IVariables> cache = CoVariables::Create();
  for (const auto& name : linkedHandlers_->Keys()) {
    if (cache->Has(name)) continue;
    try {
      bool found = false;
      ComPtr<ILayer> handbook = GetLinkedFieldHandbook(name, found);
      if (!handbook) continue;
      if (handbook->GetData() && !handbook->GetData()->IsEmpty())
        cache->Set(name, Variant(ComPtr<IUnknown>(handbook)));
      else
        cache->Set("{Нет данных} " + name, Variant(ComPtr<IUnknown>(handbook)));
    } catch (const std::exception&) {
      cache->Set("{Ошибка!}" + name, Variant::Null());
    }
  }
  return cache->Count() > 0 ? cache : nullptr;
}

void TLayerCustomizer::ColumnEditChange(const std::string& fieldName, TEditDropDown& list) {
  if (layer_) TLayerGrid(*this, Layer()).ColumnEditChange(fieldName, list);
}

void TLayerCustomizer::CustomizeGrid(IUnknown* grid) {
  TLayerGrid(*this, Layer()).CustomizeGrid(grid);
  // From here on inserted records are checked again by RevalidateFields, which does nothing until
  // a grid has been customized.
  gridCustomized_ = true;
}

// --- notifications ---

void TLayerCustomizer::FieldValidate(TField& field) {
  // The flag is up while RevalidateFields clears a refused value; without it the clearing would
  // start the checks again.
  if (busy_) return;
  TStaticSet& dataset = *field.DataSet();
  // The old value only tells whether the fields depending on this one are cleared (ClearDependents).
  const bool keepOld = !dependents_.empty() && dataset.State() != DataSetState::Insert && !dataset.IsEmpty();
  // A null old value makes FieldChange keep the dependents. That covers a record being inserted,
  // an empty dataset and a layer that has no dependents at all.
  oldValue_ = keepOld ? field.OldValue() : Variant::Null();
  const std::string& name = field.FieldName();  // a field keeps its name while it lives
  // Most layers have no linked handlers: then no field's description needs searching.
  const bool linked = linkedHandlers_->Size() > 0;
  if (const auto* described = linked ? Described(name) : nullptr; described && described->validates)
    if (auto own = QueryAs<ILinkedFieldHandler>(linkedHandlers_->Get(described->name).Get())) {
      std::string message;
      if (!own->ValidateField(dataset, name, message)) throw EBaseException(kSender, message, "FieldValidate");
    }
  // Handbooks check the value, while other handlers are told of the change already here.
  // FieldChange calls FieldChanged on the linked handlers again, so a handler must bear being told
  // twice about one write.
  linkedBack_.ForEach(name, [&](ILinkedFieldHandler& handler) {
    if (auto handbook = QueryAs<ILayerHandbookObject>(&handler))
      CheckInHandbook(field, handler, *handbook);
    else
      handler.FieldChanged(dataset, name);
  });
  if (chains_.validate) chains_.validate(field);
  // Set last, so a value refused by an exception does not count as validated.
  validated_ = true;
}

// A value missing from the handbook is not always refused: the handbook may be read again first,
// and even then some fields let the value pass.
void TLayerCustomizer::CheckInHandbook(TField& field, ILinkedFieldHandler& handler, ILayerHandbookObject& handbook) {
  std::string message;
  if (handbook.CheckValueInHandbook(field, message)) return;
  const std::string mainField = handler.GetMainFieldName();
  const auto* main = Described(mainField);
  const int32_t mainType = main ? main->type : 0;
  const bool mainValidates = main && main->validates;
  // A reference has to point to an existing record, so its handbook is always read again after a
  // miss and a second miss is always refused. Other types are read again only if the handbook
  // reports a change.
  const bool referenceType = mainType == kTypeRecordRef || mainType == kTypeDetail;
  // The handbook may be stale: read it again before refusing.
  if (referenceType || handbook.HandbookChanged()) {
    handbook.ReleaseHandbook();
    // The text of the first attempt is dropped, so a refusal shows what the reread handbook said.
    message.clear();
    if (handbook.CheckValueInHandbook(field, message)) return;
  }
  // Apart from references, only the main field itself is held to the handbook, and only if its
  // description asks for validation. An unknown value typed into a dependent field of such a
  // handbook is accepted.
  if ((mainValidates && SameText(mainField, field.FieldName())) || referenceType)
    throw EBaseException(kSender, message, "FieldValidate");
}

void TLayerCustomizer::FieldChange(TField& field) {
  if (busy_) return;
  // The flag and the old value are taken into locals and reset before a handler runs. Handlers
  // write other fields, whose own FieldValidate and FieldChange use the same members and would
  // overwrite them.
  const bool validated = validated_;
  validated_ = false;
  const Variant oldValue = std::exchange(oldValue_, Variant::Null());  // read once, by this change
  TStaticSet& dataset = *field.DataSet();
  const std::string& name = field.FieldName();  // a field keeps its name while it lives
  // Filling the record from the field's own handler needs a value; a cleared field only goes
  // through the notifications below.
  if (!field.IsNull() && linkedHandlers_->Size() > 0) {
    if (const auto* described = Described(name))
      if (auto own = QueryAs<ILinkedFieldHandler>(linkedHandlers_->Get(described->name).Get()))
        own->FillCurrentRecord(dataset);
  }
  const auto changed = [&](ILinkedFieldHandler& handler) { handler.FieldChanged(dataset, name); };
  // Linked handlers come before calculated ones, so formulas work with values that the linked
  // handlers have just filled in.
  linkedBack_.ForEach(name, changed);
  calcBack_.ForEach(name, changed);
  // Dependents are cleared only if a validated change replaced a non-null value by another one or
  // by null. 5 to 7 and 5 to null clear them; 5 to 5 and null to 7 do not.
  if (validated && !oldValue.IsNull() && !(!field.IsNull() && field.Value() == oldValue)) ClearDependents(dataset, name);
  if (chains_.change) chains_.change(field);
}

void TLayerCustomizer::ClearDependents(TStaticSet& dataset, const std::string& fieldName) {
  if (dependents_.empty()) return;
  const auto found = dependents_.find(UpperCase(fieldName));
  // The context is asked last: most fields have no dependents.
  if (found == dependents_.end() || KeepsReferences(layer_)) return;
  // Clearing goes through the notifications of the dependent field too, so its own dependents can
  // follow. Fields that are already null are skipped.
  for (const auto& dependent : found->second)
    if (TField* field = dataset.FindField(dependent); field && !field->IsNull()) field->Clear();
}

// Fills the system fields of a new record. The chained callback runs last, so it finds them filled
// and may still change them.
void TLayerCustomizer::DataSetNewRecord(TStaticSet& dataset) {
  auto description = GetLayerDescription();
  if (description) {
    auto fields = description->Fields();
    // Only an ID described as a system field is numbered; otherwise its value is left to others.
    if (const auto* id = Described("ID"); id && id->role == FieldRole::System) SetNewRecordID(&dataset);
    if (TField* layerRef = dataset.FindField("LayerRef")) SetSystemValue(*layerRef, Variant(description->Get_ID()));
    for (auto name : {kLockField, kLockFlagField})
      if (TField* lock = dataset.FindField(name); lock && Described(std::string(name)))
        SetSystemValue(*lock, Variant(int32_t{0}));
    // The right info is asked for only if the field exists, because GetRightInfo raises when the
    // project does not offer it.
    if (TField* owner = dataset.FindField("OwnerUser"))
      SetSystemValue(*owner, Variant(GetRightInfo()->GetCurrentUserID()));
    const TDescribedFields::GeneratedList generated = describedFields_.GeneratedFields(fields);
    // These fields draw one number each straight from their generator. The reserved range serves
    // only "ID", even when a field here uses the shared generator.
    for (const auto& [name, generator] : *generated)
      if (TField* field = dataset.FindField(name))
        SetSystemValue(*field, Variant(GetGenValue(generator.empty() ? std::string(kSharedGenerator) : generator, 1)));
  }
  if (chains_.newRecord) chains_.newRecord(dataset);
}

const TDescribedFields::Field* TLayerCustomizer::Described(const std::string& fieldName) {
  return describedFields_.Find(FieldsDescription(), fieldName);
}

void TLayerCustomizer::BeforeDataSetAction(TStaticSet& dataset, int action) {
  // Defaults are filled before the chained callback, so it sees the record as it will be posted.
  if (action == SetAction::Post) FillDefaultValues(dataset);
  if (chains_.beforeAction) chains_.beforeAction(dataset, action);
}

void TLayerCustomizer::AfterDataSetAction(TStaticSet& dataset, int action) {
  if (action == SetAction::Insert && linkedHandlers_->Size() > 0) RevalidateFields(dataset);
  // Inside a batch the chained post callback is not called per record; the flag remembers that it
  // is owed, and EndBatch delivers it once.
  if (action == SetAction::Post && InSetBatch(dataset)) {
    postHeld_ = true;
    return;
  }
  if (chains_.afterAction) chains_.afterAction(dataset, action);
}

void TLayerCustomizer::EndBatch(TStaticSet& dataset) {
  reservedIDs_ = {};  // what the batch left untaken is not handed out later
  // The flag is reset before the call. The dataset must no longer count as being in a batch here,
  // or the notification would be held again instead of delivered.
  if (std::exchange(postHeld_, false)) AfterDataSetAction(dataset, SetAction::Post);
}

// A record inserted from a grid may carry values copied from another; they must pass the
// linked handlers' checks as typed ones would.
void TLayerCustomizer::RevalidateFields(TStaticSet& dataset) {
  if (!gridCustomized_) return;
  for (int32_t i = 0; i < dataset.FieldCount(); ++i) {
    TField& field = dataset.Fields(i);
    if (field.IsNull() || !Described(field.FieldName())) continue;
    try {
      FieldValidate(field);
    } catch (...) {
      // The refused value is removed without starting another round of checks, and the exception
      // then goes on to the caller. Fields after the refused one are not examined.
      busy_ = true;
      field.Clear();
      busy_ = false;
      throw;
    }
  }
}

// --- defaults ---

// Runs before every post: the rows with defaults are read once while the description stays.
void TLayerCustomizer::FillDefaultValues(TStaticSet& dataset) {
  const TDescribedFields::Defaults defaults = describedFields_.DefaultValues(FieldsDescription());
  for (const auto& [fieldName, type, text] : *defaults) {
    TField* field = dataset.FindField(fieldName);
    // A default never replaces a value: only null fields are filled, and a default for a field the
    // dataset lacks is ignored.
    if (!field || !field->IsNull()) continue;
    try {
      // The text is converted by the layer's field type. A text that does not fit ends the post
      // with a message that names the layer and the field.
      LayerFieldTypes().GetFieldType(type).SetFieldText(*field, text);
    } catch (const std::exception&) {
      throw EBaseException(kSender,
                           "TLayerCustomizer.FillDefaultValues::(" + LayerAlias() +
                               "): неверно задано значение по-умолчанию для поля " + fieldName,
                           "FillDefaultValues");
    }
  }
}

void TLayerCustomizer::FillAllDefaultValues(TStaticSet* dataset) {
  if (!dataset) return;
  // Leaves the dataset at its end. Records are edited and posted even if nothing was missing; the
  // real-changes option set in CustomizeData keeps such records unmodified.
  for (dataset->First(); !dataset->Eof(); dataset->Next()) {
    dataset->Edit();
    FillDefaultValues(*dataset);
    dataset->Post();
  }
}

// --- generators ---

void TLayerCustomizer::SetNewRecordID(TStaticSet* dataset) {
  if (!dataset) return;
  // The range is used up once next has passed last: with 5 and 6 reserved, two records get 5 and 6
  // and the third draws from the generator.
  const bool reserved = reservedIDs_.next <= reservedIDs_.last;
  const int64_t id = reserved ? reservedIDs_.next++ : GetGenValue(std::string(kSharedGenerator), 1);
  SetSystemValue(dataset->FieldByName("ID"), Variant(id));
}

void TLayerCustomizer::ReserveRecordIDs(int count) {
  reservedIDs_ = {};
  // A single record gains nothing from a reservation, and the old range is dropped in any case.
  if (count < 2 || !TakesReservedIDs()) return;
  // Records beyond this limit find the range used up and draw their numbers singly.
  const int32_t drawn = std::min(count, kMaxGeneratorValues);
  const int64_t last = GetGenValue(std::string(kSharedGenerator), drawn);
  // The generator returns the last number of the draw: for 10 drawn and the result 110 the range
  // is 101 to 110.
  reservedIDs_ = {last - drawn + 1, last};
}

// Passes the front part of this reservation to another customizer, so that it need not draw its
// own. Returns how many IDs were given, which may be fewer than asked, or 0 if lending is not
// possible.
int32_t TLayerCustomizer::LendReservedRecordIDs(ILayerCustomizer& borrower, int32_t count) {
  // Only this class reserves IDs, so a borrower of another class has nowhere to keep them.
  auto* taker = dynamic_cast<TLayerCustomizer*>(&borrower);
  const int64_t left = reservedIDs_.last - reservedIDs_.next + 1;
  if (!taker || taker == this || count < 1 || left < 1) return 0;
  // A borrower that still has IDs of its own keeps them; they are not overwritten.
  if (taker->reservedIDs_.next <= taker->reservedIDs_.last || !taker->TakesReservedIDs()) return 0;
  // IDs are unique only within the generator they came from, so both sides must draw from the same
  // object.
  if (taker->GeneratorSource().Get() != GeneratorSource().Get()) return 0;
  const int64_t lent = std::min<int64_t>(count, left);
  // With 101 to 110 left and 3 asked for, the borrower gets 101 to 103 and this object goes on
  // with 104. The two ranges must not overlap, or two records would share an ID.
  taker->reservedIDs_ = {reservedIDs_.next, reservedIDs_.next + lent - 1};
  reservedIDs_.next += lent;
  return static_cast<int32_t>(lent);
}

// A sequence yields one number per statement whatever count is asked for, so no range can be
// derived from it and reserving is ruled out.
bool TLayerCustomizer::TakesReservedIDs() {
  const auto* id = Described("ID");
  return id && id->role == FieldRole::System && !DrawsBySequence();
}

// Makes the same choice between layer database and project as GetGenValue; the two must stay in
// step, since LendReservedRecordIDs relies on this answer.
ComPtr<IUnknown> TLayerCustomizer::GeneratorSource() {
  if (DrawsFromLayerDatabase()) return ComPtr<IUnknown>(GetLayerQueryManager());
  return GetProjectObject();
}

bool TLayerCustomizer::DrawsFromLayerDatabase() {
  auto description = GetLayerDescription();
  return IsRemoteWorkplaceHost() || (description && !description->GetDatabaseName().empty());
}

bool TLayerCustomizer::DrawsBySequence() {
  if (!DrawsFromLayerDatabase()) return false;
  auto queryManager = GetLayerQueryManager();
  auto manager = QueryAs<ILayersManager>(manager_.Get());
  // When a query manager or layers manager is missing the answer is no, and GenValueFromDatabase
  // uses the Gen_Id form.
  return queryManager && manager && manager->GetDBType(queryManager.Get()) == 1;
}

// System fields are read-only for the layer's users; the layer itself fills them.
void TLayerCustomizer::SetSystemValue(TField& field, const Variant& value) {
  TFieldWriteGuard writable(field);
  field.SetValue(value);
}

// The generator name is concatenated into the statement, so it must have passed
// CheckGeneratorName, as it has in GetGenValue.
int64_t TLayerCustomizer::GenValueFromDatabase(const std::string& generator, int32_t count) {
  auto queryManager = GetLayerQueryManager();
  if (!queryManager) throw EBaseException(kSender, "Нет менеджера запросов слоя", "GetGenValue");
  TStaticSet result;
  // Gen_Id advances the generator by count and gives the last number, for example "select
  // Gen_Id(G_Shared, 10) Gen from Single". The NextVal form ignores count.
  queryManager->FetchInto(DrawsBySequence() ? "select " + generator + ".NextVal Gen from Single"
                                   : "select Gen_Id(" + generator + ", " + std::to_string(count) + ") Gen from Single",
                          {}, result);
  if (result.RecordCount() != 1) throw EBaseException(kSender, "GetGenValue: RecordCount <> 1.", "GetGenValue");
  result.First();
  return result.FieldByName("Gen").AsInteger();
}

int64_t TLayerCustomizer::GetGenValue(const std::string& generator, int32_t count) {
  try {
    // Stands before the branches, so the name is checked whichever source supplies the number. A
    // refusal is wrapped by the catch below like other failures.
    CheckGeneratorName(generator);
    if (DrawsFromLayerDatabase()) return GenValueFromDatabase(generator, count);
    auto project = GetProjectObject();
    if (IsRemoteWorkplaceServer()) {
      auto server = QueryAs<IGenIDObject>(project.Get());
      if (!server)
        throw EBaseException(kSender, "TLayerCustomizer.GetGenValue: Не могу получить интерфейс IGenIDObject", "GetGenValue");
      return server->GetGenID(generator, count);
    }
    auto generators = QueryAs<IGEN>(project.Get());
    if (!generators)
      throw EBaseException(kSender, "TLayerCustomizer.GetGenValue: Не могу получить интерфейс IGEN", "GetGenValue");
    const Variant values = generators->GetGenValues(generator, count);
    // The last element of the returned array is used, which fits the rule that callers count a
    // range back from its last number.
    return values.Array().At(values.Array().HighBound()).AsInt64();
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "TLayerCustomizer.GetGenValue: ошибка получения значения генератора " + generator + ". " + e.what(),
                         "GetGenValue");
  }
}

// --- permissions ---

bool TLayerCustomizer::RecordLocked(TStaticSet& dataset) {
  // A null lock value counts as unlocked, and so does a dataset with neither field.
  if (TField* flag = dataset.FindField(kLockFlagField)) return !flag->IsNull() && flag->AsInteger() != 0;
  if (TField* lock = dataset.FindField(kLockField)) return !lock->IsNull() && lock->AsInteger() != 0;
  return false;
}

// Goes through the reasons to refuse one after another and allows the field only if none applies.
// Without a dataset the tests on the record's lock and on "TaskRef" are left out.
bool TLayerCustomizer::CanModifyField(const std::string& fieldName, TStaticSet* dataset, bool currentRecord) {
  if (SameText(fieldName, "_Tree") || SameText(fieldName, "_AutoGroupData")) return false;
  auto description = GetLayerDescription();
  if (!description || description->Get_ReadOnly() != 0) return false;
  auto fields = description->Fields();
  if (fields->Find(fieldName) && fields->Get_FieldRole() == FieldRole::CalculatedValue) return false;
  // The layer's lock object (its "МожноРедактироватьПоле" delegate) may close a field the
  // description leaves open, never open one it closes.
  if (ICanModifyFieldDelegate* locks = canModifyDelegate_ ? canModifyDelegate_->Get() : nullptr)
    if (!locks->CanModify(Layer(), fieldName, currentRecord)) return false;
  // Lock columns depend on their own switch and not on the edit mode or the record's lock;
  // otherwise the lock of a locked record could not be edited.
  const bool lockColumn = SameText(fieldName, kLockField) || SameText(fieldName, kLockFlagField);
  if (lockColumn) {
    if (!lockFieldsEditable_) return false;
  } else if (editMode_ == 0 || (dataset && RecordLocked(*dataset))) {
    return false;
  }
  // The version may be changed only while the record has no task reference.
  if (SameText(fieldName, "LayerVersion") && dataset) {
    TField* task = dataset->FindField("TaskRef");
    if (task && !task->IsNull()) return false;
  }
  return true;
}

bool TLayerCustomizer::CanInsert() {
  if (!layer_) return true;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(Layer()));
  FireLayerEvent(LayerEvent::CanInsert, params.Get());
  // A listener refuses by putting the answer into the parameters. If no listener sets it,
  // inserting is allowed, as it is without a layer.
  return params->HasValue(kInsertAllowed) ? params->Get_AsBoolean(kInsertAllowed) : true;
}

bool TLayerCustomizer::CanDelete() {
  if (!layer_) return true;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(Layer()));
  FireLayerEvent(LayerEvent::CanDelete, params.Get());
  // Works like CanInsert with its own event and answer name: silence means permission.
  return params->HasValue(kDeleteAllowed) ? params->Get_AsBoolean(kDeleteAllowed) : true;
}

// --- the project and the manager ---

ComPtr<IQueryManager> TLayerCustomizer::GetLayerQueryManager() {
  // The query manager of the layer's dataset is preferred, so generator queries run where the
  // layer's data is read. Without one, a new object is created at each call.
  if (layer_ && layer_->GetData() && layer_->GetData()->QueryManager()) return layer_->GetData()->QueryManager();
  return CreateObjectAs<IQueryManager>("TQueryManager");
}

ComPtr<IUnknown> TLayerCustomizer::GetProjectObject() {
  if (auto manager = QueryAs<ILayersManagerProject>(manager_.Get())) return manager->GetProject();
  return GetProjectServer();
}

TStaticSet* TLayerCustomizer::UsersLayerData() {
  // The users layer is created and opened once and then kept, so later calls return the same data
  // without reading it again. The dataset belongs to that layer, and the result is null when there
  // is no layers manager.
  if (!usersLayer_) {
    auto manager = QueryAs<ILayersManager>(layer_ ? layer_->GetManager().Get() : nullptr);
    if (!manager) return nullptr;
    usersLayer_ = manager->CreateLayer(Variant("Платформа.Права.Пользователи"));
    usersLayer_->Open(nullptr, false);
  }
  return usersLayer_->GetData();
}

ComPtr<IRightInfo> TLayerCustomizer::GetRightInfo() {
  if (!rightInfo_) {
    // Kept after the first success. A failure raises instead of returning null, so callers can use
    // the result directly.
    rightInfo_ = QueryAs<IRightInfo>(GetProjectObject().Get());
    if (!rightInfo_)
      throw EBaseException(kSender, "TLayerCustomizer.GetRightInfo: не могу получить интерфейс IRightInfo", "GetRightInfo");
  }
  return rightInfo_;
}

ComPtr<IUnknown> LinkedFieldHandlerOf(ILayerCustomizer& customizer, const std::string& fieldName) {
  ComPtr<ILayerDescription> description = customizer.GetLayerDescription();
  std::string handlerField = fieldName;
  if (description) {
    // Searches a copy of the rows, so the current row of code that is walking the description does
    // not move.
    ComPtr<ILayerFieldsDescription> fields = description->Fields()->CloneFields();
    // A field without a handler name of its own is answered with the handler of the field it is
    // linked to. If there is no such field, its own name is looked up.
    if (fields->Find(fieldName) && fields->Get_HandlerName().empty() && fields->GotoLinkedField())
      handlerField = fields->Get_FieldName();
  }
  return customizer.LinkedFieldsList()->Get(handlerField);
}

}  // namespace mv
