#include "engine/layer/uLayerCustomizer.h"

#include <cxxabi.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uFieldCharSet.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uValidateFieldByRegExp.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerCustomizer";

// Field types with a meaning of their own here.
constexpr int32_t kTypeUndefined = 0;
constexpr int32_t kTypeInteger = 1;
constexpr int32_t kTypeEnum = 8;
constexpr int32_t kTypeRecordRef = 13;
constexpr int32_t kTypeMultiEnum = 18;

constexpr int kEnumTextSize = 255;
constexpr int kMultiEnumTextSize = 8192;

// Dataset options every layer dataset carries: cached updates, required fields checked on post,
// and an edit that changed nothing leaves its record unmodified.
constexpr uint32_t kLayerDatasetOptions =
    SetOptions::CachedUpdates | SetOptions::CheckRequired | SetOptions::TrackRealChanges;

// Fields that keep their objects across a rebuild of the dataset (lock caches of other units).
constexpr std::string_view kPreservedFields[] = {"LockCacheField", "LockCacheFieldForControllers", "DocStateRefName"};

constexpr std::string_view kLockField = "Lock";
constexpr std::string_view kLockFlagField = "LockFlag";
constexpr std::string_view kSharedGenerator = "G_Shared";

// The six handbook handlers every layer can use, on top of the factory's built-in ones.
const std::vector<LinkedFieldHandlerEntry>& HandbookHandlers() {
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
  if (typeid(e) == typeid(EBaseException)) return "Exception";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(e).name();
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A generator name goes into the statement's text (it cannot be a parameter), so it must be a
// plain identifier of the database.
void CheckGeneratorName(const std::string& generator) {
  constexpr size_t kMaxIdentifier = 63;
  bool valid = !generator.empty() && generator.size() <= kMaxIdentifier &&
               ((generator[0] >= 'A' && generator[0] <= 'Z') || (generator[0] >= 'a' && generator[0] <= 'z'));
  for (char c : generator)
    valid = valid && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
  if (!valid) throw EBaseException(kSender, "Недопустимое имя генератора: " + generator, "GetGenValue");
}

// Gives the detached fields back to the dataset however the rebuild ends.
class PreservedFields {
 public:
  explicit PreservedFields(TStaticSet& dataset) : dataset_(dataset) {
    for (auto name : kPreservedFields)
      if (TField* field = dataset.FindField(name)) fields_.push_back(dataset.DetachField(*field));
  }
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
}  // namespace

TLayerCustomizer::TLayerCustomizer(TLayer* layer)
    : layer_(layer), linkedHandlers_(MakeCom<TStringKeyMap>()), calcHandlers_(MakeCom<TStringKeyMap>()) {
  CreateHandlerFactory();
}

TLayerCustomizer::~TLayerCustomizer() = default;

ILayer* TLayerCustomizer::Layer() const { return layer_ ? static_cast<ILayer*>(layer_) : nullptr; }

ComPtr<ILayerDescription> TLayerCustomizer::GetLayerDescription() {
  return layer_ ? layer_->GetDescription() : nullptr;
}

ComPtr<ILayerFieldsDescription> TLayerCustomizer::FieldsDescription() {
  auto description = GetLayerDescription();
  return description ? description->Fields() : nullptr;
}

std::string TLayerCustomizer::LayerAlias() {
  auto description = GetLayerDescription();
  return description ? description->Get_Alias() : std::string();
}

void TLayerCustomizer::CreateHandlerFactory() {
  handlerFactory_ = CreateObjectAs<ILinkedFieldHandlerFactory>(kLinkedFieldHandlerFactoryName);
  if (handlerFactory_) handlerFactory_->RegisterHandlers(HandbookHandlers());
}

// --- building the fields ---

void TLayerCustomizer::CustomizeData(TStaticSet* dataset, uint8_t options) {
  if (!GetLayerDescription())
    throw EBaseException(kSender, "TLayerCustomizer.CustomizeData: описание слоя не определено", "CustomizeData");
  if (!dataset) throw EBaseException(kSender, "TLayerCustomizer.CustomizeData: нужен TStaticSet", "CustomizeData");
  dataset->SetOptions(dataset->Options() | kLayerDatasetOptions);
  dataset->Close();
  PreservedFields preserved(*dataset);
  dataset->ClearFields();
  try {
    BuildFields(*dataset, options);
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "Ошибка инициализации слоя \"" + LayerAlias() + "\": " + ExceptionClassName(e) + ": " + e.what(),
                         "CustomizeData");
  }
}

void TLayerCustomizer::BuildFields(TStaticSet& dataset, uint8_t options) {
  auto fields = FieldsDescription();
  bool needsValidator = false;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string name = fields->Get_FieldName();
    const int32_t type = fields->Get_FieldType();
    if ((options & LayerOptions::EnumsAsStrings) && (type == kTypeEnum || type == kTypeMultiEnum)) {
      dataset.AddField(name, FieldType::String, type == kTypeEnum ? kEnumTextSize : kMultiEnumTextSize);
      continue;
    }
    if (type == kTypeUndefined) throw EBaseException(kSender, "Неуказанный тип у поля " + name, "CustomizeData");
    TField& field = CreateLayerField(dataset, *fields);
    ApplyAllowedChars(field, fields->Get_RegExpress());
    needsValidator = needsValidator || !RegExpToPattern(fields->Get_RegExpress()).empty();
    HandleFieldNotifications(field);
    if (type == kTypeRecordRef) AddStateCompanion(dataset, name);
  }
  if (needsValidator) ConnectValidator();
  CreateLayerField(dataset, kTypeInteger, "$EntityIndex");
  InstallDatasetHandlers(dataset);
  if (!(options & LayerOptions::NoLinkedFields)) {
    CreateLinkedFields();
    CreateCalcFields();
  }
}

void TLayerCustomizer::ConnectValidator() {
  if (validatorConnected_ || !layer_) return;
  layer_->ConnectController(LayerEvent::CheckFieldValue, MakeCom<TValidateFieldByRegExp>());
  validatorConnected_ = true;
}

void TLayerCustomizer::ApplyAllowedChars(TField& field, const std::string& expression) {
  std::u32string allowed = GetAllowedCharSet(expression);
  if (!allowed.empty()) field.SetValidChars(std::move(allowed));
}

void TLayerCustomizer::HandleFieldNotifications(TField& field) {
  field.OnChange = [this](TField& f) { FieldChange(f); };
  field.OnValidate = [this](TField& f) { FieldValidate(f); };
}

void TLayerCustomizer::AddStateCompanion(TStaticSet& dataset, const std::string& fieldName) {
  CreateLayerField(dataset, kTypeInteger, fieldName + "$State");
}

void TLayerCustomizer::InstallDatasetHandlers(TStaticSet& dataset) {
  dataset.OnNewRecord = [this](TStaticSet& d) { DataSetNewRecord(d); };
  dataset.BeforeAction = [this](TStaticSet& d, int action) { BeforeDataSetAction(d, action); };
  dataset.AfterAction = [this](TStaticSet& d, int action) { AfterDataSetAction(d, action); };
}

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
    TField& candidate = CreateLayerField(scratch, *fields);
    TField* result = existing;
    if (!existing) {
      result = &CreateLayerField(*dataset, *fields);
      HandleFieldNotifications(*result);
      if (type == kTypeRecordRef && !dataset->FindField(name + "$State")) AddStateCompanion(*dataset, name);
      changed = true;
    } else if (existing->DataType() != candidate.DataType()) {
      const int position = existing->Index();
      dataset->RemoveField(name);
      result = &dataset->AttachField(scratch.DetachField(candidate), position);
      // The new field object must report its changes like the one it replaces.
      HandleFieldNotifications(*result);
      changed = true;
    } else {
      if (existing->Size() != candidate.Size()) existing->SetSize(candidate.Size());
      if (existing->EditMask() != candidate.EditMask()) existing->SetEditMask(candidate.EditMask());
      if (existing->IsNumeric()) {
        if (existing->EditFormat() != candidate.EditFormat()) existing->SetEditFormat(candidate.EditFormat());
        if (existing->DisplayFormat() != candidate.DisplayFormat()) existing->SetDisplayFormat(candidate.DisplayFormat());
      }
    }
    ApplyAllowedChars(*result, fields->Get_RegExpress());
  }
  if (!changed) return;
  if (options & LayerOptions::NoLinkedFields) {
    ReleaseHandlers();
    if (!fieldNames.empty()) CreateLinkedFieldsByNames(fieldNames);
  } else {
    CreateLinkedFields();
    CreateCalcFields();
  }
}

// --- linked and calculated fields ---

void TLayerCustomizer::ReleaseHandlers() {
  linkedHandlers_->Clear();
  calcHandlers_->Clear();
}

void TLayerCustomizer::CreateLinkedFields() {
  linkedHandlers_->Clear();
  auto fields = FieldsDescription();
  if (!handlerFactory_ || !fields) return;
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_HandlerName().empty()) continue;
    const std::string name = fields->Get_FieldName();
    if (auto handler = CreateLinkedField(name)) linkedHandlers_->Put(name, handler);
  }
}

ComPtr<IUnknown> TLayerCustomizer::CreateLinkedField(const std::string& fieldName) {
  auto fields = FieldsDescription();
  if (!handlerFactory_ || !fields || !fields->Find(fieldName)) return nullptr;
  const std::string handlerName = fields->Get_HandlerName();
  return handlerName.empty() ? nullptr : handlerFactory_->CreateHandler(handlerName);
}

int32_t TLayerCustomizer::CreateLinkedFieldsByNames(const std::string& fieldNames) {
  int32_t made = 0;
  for (const auto& item : SplitText(fieldNames, ',')) {
    const std::string name = Trim(item);
    if (name.empty() || linkedHandlers_->ContainsKey(name)) continue;
    if (auto handler = CreateLinkedField(name)) {
      linkedHandlers_->Put(name, handler);
      ++made;
    }
  }
  return made;
}

void TLayerCustomizer::CreateCalcFields() { calcHandlers_->Clear(); }

ComPtr<IUnknown> TLayerCustomizer::GetLinkedFieldData(const std::string&) { return nullptr; }

ComPtr<IVariables> TLayerCustomizer::HandbookCache() {
  if (!handbookCache_) handbookCache_ = CoVariables::Create();
  return handbookCache_;
}

void TLayerCustomizer::CustomizeGrid(IUnknown*) {
  throw ENotImplemented(kSender, "TLayerCustomizer.CustomizeGrid: таблицы слоёв ещё не поддерживаются", "CustomizeGrid");
}

// --- notifications ---

void TLayerCustomizer::FieldValidate(TField& field) {
  if (busy_) return;
  if (chains_.validate) chains_.validate(field);
  validated_ = true;
}

void TLayerCustomizer::FieldChange(TField& field) {
  if (busy_) return;
  validated_ = false;
  if (chains_.change) chains_.change(field);
}

void TLayerCustomizer::DataSetNewRecord(TStaticSet& dataset) {
  if (chains_.newRecord) chains_.newRecord(dataset);
}

void TLayerCustomizer::BeforeDataSetAction(TStaticSet& dataset, int action) {
  if (action == SetAction::Post) FillDefaultValues(dataset);
  if (chains_.beforeAction) chains_.beforeAction(dataset, action);
}

void TLayerCustomizer::AfterDataSetAction(TStaticSet& dataset, int action) {
  if (chains_.afterAction) chains_.afterAction(dataset, action);
}

// --- defaults ---

// Runs before every post, so it reads the description's rows in place: the description's
// cursor does not move.
void TLayerCustomizer::FillDefaultValues(TStaticSet& dataset) {
  auto fields = FieldsDescription();
  if (!fields) return;
  TStaticSet& rows = fields->Data();
  const TSector defaults = rows.FindSector("DefaultValue");
  const TSector names = rows.FindSector("FieldName");
  const TSector types = rows.FindSector("FieldType");
  if (!defaults || !names || !types) return;
  for (RecBuf row : rows.VisibleRecords()) {
    if (defaults.IsNull(row)) continue;
    const std::string text = defaults.AsString(row);
    if (text.empty()) continue;
    const std::string fieldName = names.AsString(row);
    TField* field = dataset.FindField(fieldName);
    if (!field || !field->IsNull()) continue;
    try {
      LayerFieldTypes().GetFieldType(static_cast<int32_t>(types.AsInteger(row))).SetFieldText(*field, text);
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
  for (dataset->First(); !dataset->Eof(); dataset->Next()) {
    dataset->Edit();
    FillDefaultValues(*dataset);
    dataset->Post();
  }
}

// --- generators ---

void TLayerCustomizer::SetNewRecordID(TStaticSet* dataset) {
  if (!dataset) return;
  // "ID" is read-only for the layer's users; the layer itself gives a new record its ID.
  TField& id = dataset->FieldByName("ID");
  const bool readOnly = id.ReadOnly();
  id.SetReadOnly(false);
  try {
    id.SetValue(GetGenValue(std::string(kSharedGenerator), 1));
  } catch (...) {
    id.SetReadOnly(readOnly);
    throw;
  }
  id.SetReadOnly(readOnly);
}

int64_t TLayerCustomizer::GenValueFromDatabase(const std::string& generator, int32_t count) {
  auto queryManager = GetLayerQueryManager();
  if (!queryManager) throw EBaseException(kSender, "Нет менеджера запросов слоя", "GetGenValue");
  TStaticSet result;
  queryManager->FetchInto("select Gen_Id(" + generator + ", " + std::to_string(count) + ") Gen from Single", {}, result);
  if (result.RecordCount() != 1) throw EBaseException(kSender, "GetGenValue: RecordCount <> 1.", "GetGenValue");
  result.First();
  return result.FieldByName("Gen").AsInteger();
}

int64_t TLayerCustomizer::GetGenValue(const std::string& generator, int32_t count) {
  try {
    CheckGeneratorName(generator);
    auto description = GetLayerDescription();
    if (IsRemoteWorkplaceHost() || (description && !description->GetDatabaseName().empty()))
      return GenValueFromDatabase(generator, count);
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
    return values.Array().At(values.Array().HighBound()).AsInt64();
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "TLayerCustomizer.GetGenValue: ошибка получения значения генератора " + generator + ". " + e.what(),
                         "GetGenValue");
  }
}

// --- permissions ---

bool TLayerCustomizer::RecordLocked(TStaticSet& dataset) {
  if (TField* flag = dataset.FindField(kLockFlagField)) return !flag->IsNull() && flag->AsInteger() != 0;
  if (TField* lock = dataset.FindField(kLockField)) return !lock->IsNull() && lock->AsInteger() != 0;
  return false;
}

bool TLayerCustomizer::CanModifyField(const std::string& fieldName, TStaticSet* dataset, bool) {
  if (SameText(fieldName, "_Tree") || SameText(fieldName, "_AutoGroupData")) return false;
  auto description = GetLayerDescription();
  if (!description || description->Get_ReadOnly() != 0) return false;
  auto fields = description->Fields();
  if (fields->Find(fieldName) && fields->Get_FieldRole() == FieldRole::CalculatedValue) return false;
  const bool lockColumn = SameText(fieldName, kLockField) || SameText(fieldName, kLockFlagField);
  if (lockColumn) {
    if (!lockFieldsEditable_) return false;
  } else if (editMode_ == 0 || (dataset && RecordLocked(*dataset))) {
    return false;
  }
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
  layer_->FireEvent(LayerEvent::CanInsert, params.Get());
  return params->HasValue(kInsertAllowed) ? params->Get_AsBoolean(kInsertAllowed) : true;
}

bool TLayerCustomizer::CanDelete() {
  if (!layer_) return true;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(Layer()));
  layer_->FireEvent(LayerEvent::CanDelete, params.Get());
  return params->HasValue(kDeleteAllowed) ? params->Get_AsBoolean(kDeleteAllowed) : true;
}

// --- the project and the manager ---

ComPtr<IQueryManager> TLayerCustomizer::GetLayerQueryManager() {
  if (layer_ && layer_->GetData() && layer_->GetData()->QueryManager()) return layer_->GetData()->QueryManager();
  return CreateObjectAs<IQueryManager>("TQueryManager");
}

ComPtr<IUnknown> TLayerCustomizer::GetProjectObject() {
  if (auto manager = QueryAs<ILayersManagerProject>(manager_.Get())) return manager->GetProject();
  return GetProjectServer();
}

ComPtr<IRightInfo> TLayerCustomizer::GetRightInfo() {
  if (!rightInfo_) {
    rightInfo_ = QueryAs<IRightInfo>(GetProjectObject().Get());
    if (!rightInfo_)
      throw EBaseException(kSender, "TLayerCustomizer.GetRightInfo: не могу получить интерфейс IRightInfo", "GetRightInfo");
  }
  return rightInfo_;
}

}  // namespace mv
