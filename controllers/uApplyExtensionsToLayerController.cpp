/*
 * Merges extension metadata into an opened metadata layer. Execute first loads system-data
 * extensions, then picks at most one further merge by the layer's alias. The two description
 * merges go through ForEachExtendedLayer, which narrows the kept layer descriptions to those the
 * target shows and IsExtended accepts, while the component merge walks component extension records
 * and takes their details. The kept layers are opened on first use and shared between calls, so
 * their filters and cursors are shared state: code that walks one sets its own filter or starts
 * from the first record. Refresh drops these layers but not the manager that makes them.
 */
#include "controllers/uApplyExtensionsToLayerController.h"

#include <functional>
#include <memory>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerExtensions.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TApplyExtensionsToLayerController";
constexpr const char* kMarkField = "Extensions_RecordModified";
constexpr const char* kLayerDescriptions = "Платформа.Слои.ОписанияСлоев";
constexpr const char* kFieldDescriptions = "Платформа.Слои.ОписанияПолей";
constexpr const char* kHandlerConnections = "Платформа.Компоненты.ОписаниеПодключенийОбработчиков";
constexpr const char* kAspectConnections = "Платформа.Компоненты.ОписаниеПодключенийАспектов";
constexpr const char* kPropertySettings = "Платформа.Компоненты.ОписаниеНастроекСвойств";
constexpr const char* kComponentExtensions = "Платформа.ДескрипторыБлоков.РасширенияКомпонентов";
constexpr const char* kLayerExtensions = "Платформа.ДескрипторыБлоков.РасширенияСлоев";
constexpr const char* kSystemDataHandbook = "Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник";
constexpr const char* kControllerDescriptions = "Платформа.Контроллеры.ОписаниеКонтроллеров";
constexpr const char* kDereference = "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки";
constexpr const char* kNaturalKeys = "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя";
constexpr const char* kMainField = "ГлавноеПоле";
// Passed to CreateLayerEx both for the kept metadata layers and for the extended layers whose
// descriptions are merged. The system-data handbook and the component owner layers are made by
// plain CreateLayer instead.
constexpr uint8_t kKeptLayerOptions = 1;
constexpr LocateOptions kNoCase{true, false};

// The metadata layers that own components, with the field naming the component and its key.
struct TComponentOwner {
  const char* alias;
  const char* nameField;
  // The value of this field becomes "ИДЗаголовка" of the merged rows. Layer descriptions spell it
  // "ID", the other owners "ИД", so it has to be given per layer.
  const char* keyField;
};
constexpr TComponentOwner kComponentOwners[] = {
    {"Платформа.Слои.Регистры.Регистры", "Алиас", "ИД"},
    {"Платформа.Блокировки.Схемы", "ИмяСхемы", "ИД"},
    {"Платформа.Состояния.СхемыДокументооборота", "Название", "ИД"},
    {"Платформа.Интерфейсы.ОписаниеИнтерфейсов", "Наименование", "ИД"},
    {"Платформа.Компоненты.Соединения.ОписаниеСоединений", "Имя", "ИД"},
    {"Платформа.Контроллеры.ОписаниеКонтроллеров", "Наименование", "ИД"},
    {"Платформа.Слои.ОписанияСлоев", "АлиасСлоя", "ID"},
};
// The name field of a caption layer; block descriptors extend the component "[NO-ALIAS]".
constexpr std::pair<const char*, const char*> kCaptionNameFields[] = {
    {"Платформа.Слои.ОписанияСлоев", "АлиасСлоя"},
    {"Платформа.Контроллеры.ОписаниеКонтроллеров", "Наименование"},
    {"Платформа.Компоненты.Соединения.ОписаниеСоединений", "Имя"},
    {"Платформа.Интерфейсы.ОписаниеИнтерфейсов", "Наименование"},
    {"Платформа.Состояния.СхемыДокументооборота", "Название"},
    {"Платформа.ДескрипторыБлоков", nullptr},
    {"Платформа.Блокировки.Схемы", "ИмяСхемы"},
    {"Платформа.Слои.Регистры.Регистры", "Алиас"},
};

std::string Alias(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

std::string IdText(ILayer& layer) { return std::to_string(layer.GetDescription()->Get_ID()); }

// The parameter name is an argument because the controllers differ: natural keys take the layer as
// "Слой", dereferencing takes it as "Layer". A new controller is created on each call.
void RunController(const char* name, const char* paramName, ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(paramName, Variant(ComPtr<ILayer>(&layer)));
  CreateController(name)->Execute(params.Get());
}

// The layer IDs the target shows, by the rule, in a set indexed by "ID".
std::unique_ptr<TStaticSet> PresentLayerIDs(TStaticSet& target, const char* rule) {
  auto ids = std::make_unique<TStaticSet>();
  ids->AddField("ID", FieldType::Integer);
  ids->Open();
  ids->GroupData(&target, rule);
  // FindKey in ForEachExtendedLayer searches by this index, so it has to be set before the set is
  // handed over.
  ids->SetIndexFieldNames("ID");
  return ids;
}

// "Field=DBName;" for the target's stored fields that the source has, then the tail.
std::string FieldMapping(ILayer& target, TStaticSet& source, const std::string& tail, bool mark) {
  std::string mapping;
  TStaticSet& fields = target.GetDescription()->Fields()->Data();
  TViewGuard view(fields);
  // With the filter on, fields hidden by the current view would be missing from the mapping and
  // their values would not be merged.
  fields.SetFiltered(false);
  for (fields.First(); !fields.Eof(); fields.Next()) {
    const int64_t role = fields.FieldByName("FieldRole").AsInteger();
    const std::string dbName = Trim(fields.FieldByName("DBName").AsString());
    if ((role == 1 || role == 2) && !dbName.empty() && source.FindField(dbName))
      mapping += fields.FieldByName("FieldName").AsString() + "=" + dbName + ";";
  }
  mapping += tail;
  // The 1 is a constant in the rule, not a source column. The target must have the field by the
  // time the rule runs, which Merge sees to.
  if (mark) mapping += " Extensions_RecordModified=1;";
  return mapping;
}

// Marks the target when asked, then merges.
void Merge(TStaticSet& target, TStaticSet& source, const std::string& rule, bool mark) {
  if (mark) AddRecordModifiedField(target);
  target.GroupData(&source, rule);
}

// The handbook handler of the linked field "ГлавноеПоле" of the layer, if it has one.
ComPtr<ILayerHandbookObject> MainFieldHandbook(ILayer& layer) {
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  if (!customizer || !layer.GetData()->FindField(kMainField)) return nullptr;
  return QueryAs<ILayerHandbookObject>(LinkedFieldHandlerOf(*customizer, kMainField).Get());
}

// The component a detail layer of components belongs to: its name and the caption record's key.
struct TOwner {
  std::string name;
  std::string key;
};
// Gives no owner in three cases: there is no caption, the caption's alias is not in the table, or
// the caption has no record. MergeComponents then searches the owner layers instead.
std::optional<TOwner> CaptionOwner(ILayer& target) {
  ComPtr<ILayer> caption = target.GetCaption();
  if (!caption) return std::nullopt;
  const std::string alias = Alias(*caption);
  TStaticSet& data = *caption->GetData();
  for (const auto& [owner, nameField] : kCaptionNameFields) {
    if (!SameText(alias, owner)) continue;
    if (data.IsEmpty()) return std::nullopt;
    // Caption layers name their key differently, so the data itself is asked. "ИД" wins when both
    // columns exist.
    const char* keyField = data.FindField("ИД") ? "ИД" : "ID";
    // A null name field marks block descriptors, whose extensions are recorded under the fixed
    // name rather than under a value of the caption record.
    return TOwner{nameField ? data.FieldByName(nameField).AsString() : std::string("[NO-ALIAS]"),
                  data.FieldByName(keyField).AsString()};
  }
  return std::nullopt;
}

}  // namespace

// Adding a column means closing the set, which loses its rows, so they make a round trip through a
// copy. A second call returns at once, which lets the merges call this before each GroupData.
void AddRecordModifiedField(TStaticSet& data) {
  if (data.FindField(kMarkField)) return;
  const std::string filter = data.Filter();
  const bool filtered = data.Filtered();
  // The filter goes off before copying; otherwise the records it hides would not reach the copy
  // and would be lost on closing.
  data.SetFiltered(false);
  data.SetFilter("");
  TStaticSet saved;
  saved.AssignFields(data);
  saved.Open();
  saved.PumpData(data, UpdateStatus::Unmodified);
  // Reopening must not read the rows again: they come back from the copy.
  const ComPtr<IQueryManager> queries = data.QueryManager();
  // The query manager is taken away only for the time of closing and opening, and is put back
  // before the rows return.
  data.SetQueryManager({});
  data.Close();
  data.AddField(kMarkField, FieldType::Integer);
  data.Open();
  data.SetQueryManager(queries);
  data.PumpData(saved, UpdateStatus::Unmodified);
  // The filter comes back only after the rows do. The cursor ends on the first record, so a caller
  // walking this set loses its place.
  data.SetFilter(filter);
  data.SetFiltered(filtered);
  data.First();
}

// Two groupings are needed: duplicates are counted per priority, but the new numbers must lie
// above the maximum over all priorities of the same key and owner. Example: IDs 10, 11 and 12
// share priority 5 and the maximum is 7; 10 keeps 5, 11 gets 7+0+1=8 and 12 gets 7+1+1=9.
void RenumberConnectionPriorities(ILayer& target) {
  TStaticSet& data = *target.GetData();
  const auto groupSet = [&] {
    auto set = std::make_unique<TStaticSet>();
    set->AssignFields(data);
    set->AddField("IDs", FieldType::String, 2048);
    set->AddField("c", FieldType::Integer);
    set->AddField("MaxPriority", FieldType::Integer);
    set->Open();
    return set;
  };
  auto groups = groupSet();
  groups->GroupData(&data, "keys=ПриоритетПодключения,NaturalKey,ИДЗаголовка; IDs=LIST(ID); c=Count(ID); default=true; insert=true");
  auto highest = groupSet();
  highest->GroupData(&data, "keys=NaturalKey,ИДЗаголовка; IDs=LIST(ID); MaxPriority=MAX(ПриоритетПодключения)");
  // Copies the maximum into each matching priority group. With insert=false the coarser grouping
  // adds no groups of its own.
  groups->GroupData(highest.get(), "keys=NaturalKey,ИДЗаголовка; insert=false; update=true; default=false; MaxPriority=MaxPriority");

  // Counts over all groups and is not reset between them. If one owner has duplicates at
  // priorities 5 and 6 under a maximum of 7, the second group goes on after the numbers given to
  // the first; a reset would hand out 8 twice. The price is gaps in the numbers of later owners.
  int64_t moved = 0;
  for (groups->First(); !groups->Eof(); groups->Next()) {
    if (groups->FieldByName("c").AsInteger() <= 1) continue;
    const int64_t maxPriority = groups->FieldByName("MaxPriority").AsInteger();
    const std::vector<std::string> ids = SplitText(groups->FieldByName("IDs").AsString(), ',');
    // Starts at 1 because the first ID of the group keeps its priority.
    for (size_t i = 1; i < ids.size(); ++i) {
      if (!data.Locate("ID", Variant(Trim(ids[i])))) continue;
      data.Edit();
      data.FieldByName("ПриоритетПодключения").SetAsInteger(maxPriority + moved + 1);
      data.Post();
      ++moved;
    }
  }
  // Natural keys are recalculated only after a real change, once for the whole layer.
  if (moved > 0) RunController(kNaturalKeys, "Слой", target);
}

// --- kept layers ---

ILayersManager& TApplyExtensionsToLayerController::Manager() {
  if (!manager_) {
    manager_ = CreateObjectAs<ILayersManager>("TLayersManager");
    if (!manager_) throw EClassNotSupported("TLayersManager");
  }
  return *manager_;
}

ComPtr<ILayer> TApplyExtensionsToLayerController::OpenKept(const char* alias) {
  ComPtr<ILayer> layer = Manager().CreateLayerEx(Variant(alias), kKeptLayerOptions);
  layer->Open(nullptr, false);
  return layer;
}

ILayer& TApplyExtensionsToLayerController::LayerDescriptions() {
  if (!layerDescriptions_) layerDescriptions_ = OpenKept(kLayerDescriptions);
  return *layerDescriptions_;
}

ILayer& TApplyExtensionsToLayerController::ComponentExtensions() {
  if (!componentExtensions_) componentExtensions_ = OpenKept(kComponentExtensions);
  return *componentExtensions_;
}

// The outer optional tells "not looked up yet" from "looked up and absent". An absent layer is
// therefore not asked for again until Refresh resets the optional. The result is null when the
// layer does not exist.
ILayer* TApplyExtensionsToLayerController::LayerExtensions() {
  if (!layerExtensions_)
    layerExtensions_ = Manager().LayerExists(kLayerExtensions) ? OpenKept(kLayerExtensions) : ComPtr<ILayer>();
  return layerExtensions_->Get();
}

// Finds the IDs of the two setter controllers and opens only the handler connections that belong
// to them. With IDs 12 and 15 the restriction reads "ИДКонтроллера in 12,15". A null result is a
// valid answer, kept like a found layer, so callers must check for it.
ILayer* TApplyExtensionsToLayerController::Connections(TSetterConnections& setters) {
  if (setters.built) return setters.layer.Get();
  std::string ids;
  if (Manager().LayerExists(kControllerDescriptions)) {
    ComPtr<IList> found = Manager().GetSystemEntityManager()->GetEntityList(kControllerDescriptions)->GetByFilter(
        "Наименование=" + ExprLiteral(Variant(setters.first)) + " or Наименование=" + ExprLiteral(Variant(setters.second)));
    for (int32_t i = 0; i < found->Size(); ++i)
      if (auto entity = QueryAs<IEntity>(found->Get(i)))
        ids += (ids.empty() ? "" : ",") + entity->Get_AttributeValue("ИД").AsString();
  }
  // Without a setter controller nothing is connected to one (an empty list would restrict nothing).
  if (!ids.empty()) {
    ComPtr<ILayer> layer = Manager().CreateLayerEx(Variant(kHandlerConnections), kKeptLayerOptions);
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$Layer.ИДКонтроллера", Variant(ids));
    context->Set("$Layer.ИДКонтроллера.Ограничение", Variant("in"));
    layer->Open(context.Get(), false);
    setters.layer = layer;
  }
  // Set last, so that an exception on the way leaves the set unbuilt and the next call tries
  // again.
  setters.built = true;
  return setters.layer.Get();
}

// An entry in the layer extensions settles the question without touching the components. Otherwise
// a component extension of this name counts only if a setter connection has its "ИД" as
// "ИДЗаголовка"; with no setter connections the answer is no.
bool TApplyExtensionsToLayerController::IsExtended(const std::string& alias, TSetterConnections& setters) {
  if (ILayer* extensions = LayerExtensions())
    if (extensions->GetData()->Locate("LAYERALIAS", Variant(alias), kNoCase)) return true;
  TStaticSet& components = *ComponentExtensions().GetData();
  // This filter stays on the kept layer after the return. MergeComponents uses the same layer and
  // therefore sets or clears the filter itself before walking it.
  components.SetFilter("ИмяКомпонента=" + ExprLiteral(Variant(alias)));
  components.SetFiltered(true);
  ILayer* connections = Connections(setters);
  if (!connections) return false;
  for (components.First(); !components.Eof(); components.Next())
    if (connections->GetData()->Locate("ИДЗаголовка", components.FieldByName("ИД").Value())) return true;
  return false;
}

// Resetting the outer optional makes the existence of the layer extensions be checked again. The
// controller names in the setter structures stay; only the built state and the layer go.
void TApplyExtensionsToLayerController::Refresh() {
  layerDescriptions_.Reset();
  componentExtensions_.Reset();
  layerExtensions_.reset();
  for (TSetterConnections* setters : {&layerSetters_, &fieldSetters_}) {
    setters->built = false;
    setters->layer.Reset();
  }
}

// --- Execute ---

void TApplyExtensionsToLayerController::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> target = RequiredLayerParam(kClassName, params);
  // A missing parameter means no marking, and so does a value that AsBoolOr cannot take as a
  // boolean.
  const bool mark = params->HasValue("ОтметитьИзменения") && params->Get_Value("ОтметитьИзменения").AsBoolOr(false);
  // Comes before the choice by alias and does not depend on it, so one layer can receive
  // system-data extensions and a merge of its own.
  ApplySystemData(*target, mark);
  const std::string alias = Alias(*target);
  if (SameText(alias, kLayerDescriptions))
    MergeLayerDescriptions(*target, mark);
  else if (SameText(alias, kFieldDescriptions))
    MergeFieldDescriptions(*target, mark);
  else if (SameText(alias, kHandlerConnections))
    MergeComponents(*target, "ПодключениеОбработчиков", mark);
  else if (SameText(alias, kAspectConnections))
    MergeComponents(*target, "ПодключениеАспектов", mark);
  else if (SameText(alias, kPropertySettings))
    MergeComponents(*target, "ЗначенияСвойств", mark);
}

// The handbook is opened anew on each call rather than kept, so its changes count without a
// Refresh. A layer it does not list keeps its data and structure untouched.
void TApplyExtensionsToLayerController::ApplySystemData(ILayer& target, bool mark) {
  if (!Manager().LayerExists(kSystemDataHandbook)) return;
  ComPtr<ILayer> handbook = Manager().CreateLayer(Variant(kSystemDataHandbook));
  handbook->Open(nullptr, false);
  const std::string alias = Alias(target);
  // A handbook without the alias column lists no data set.
  TStaticSet& listed = *handbook->GetData();
  if (!listed.FindField("АлиасСлоя") || !listed.Locate("АлиасСлоя", Variant(alias), kNoCase)) return;
  TStaticSet& data = *target.GetData();
  if (mark) AddRecordModifiedField(data);
  // The extensions are loaded through the manager's query manager, leased for the inner block
  // only. The block ends the lease before the target's own query manager is put back; without the
  // block the lease would outlive that line.
  const ComPtr<IQueryManager> own = data.QueryManager();
  {
    TQueryManagerLease lease(data, Manager().GetQueryManager());
    LoadLayerExtensions(LayerExtensionKind::SystemData, data, alias, mark);
  }
  data.SetQueryManager(own);
}

void TApplyExtensionsToLayerController::ForEachExtendedLayer(TStaticSet& target, const char* idRule,
                                                             TSetterConnections& setters,
                                                             const std::function<void(const std::string&)>& merge) {
  // The IDs are gathered before the first merge, so rows that the merges insert do not change
  // which layers are visited.
  const auto present = PresentLayerIDs(target, idRule);
  // Called for its effect: the connections are built before the loop, and an error in building
  // them reaches the caller before anything is merged.
  Connections(setters);
  TStaticSet& descriptions = *LayerDescriptions().GetData();
  for (descriptions.First(); !descriptions.Eof(); descriptions.Next()) {
    if (!present->FindKey({descriptions.FieldByName("ID").Value()})) continue;
    const std::string alias = descriptions.FieldByName("АлиасСлоя").AsString();
    if (!IsExtended(alias, setters)) continue;
    // Only the merge is guarded, so one failing layer does not stop the others. Errors from
    // IsExtended still propagate.
    try {
      merge(alias);
    } catch (const std::exception& e) {
      ShowWarning("Ошибка при создании слоя: " + alias + "\r\n" + e.what(), kClassName);
    }
  }
}

void TApplyExtensionsToLayerController::MergeLayerDescriptions(ILayer& target, bool mark) {
  TStaticSet& data = *target.GetData();
  // Built from the first extended layer and reused for the rest, which relies on all the layer
  // descriptions having the same columns.
  std::optional<std::string> mapping;
  ForEachExtendedLayer(data, "keys=ID;insert=true;update=false;default=false;ID=ID", layerSetters_,
                       [&](const std::string& alias) {
                         ComPtr<ILayer> extended = Manager().CreateLayerEx(Variant(alias), kKeptLayerOptions);
                         ComPtr<ILayerDescription> description = extended->GetDescription();
                         // The manager may answer with a layer of another alias; its description
                         // must not be merged as this one's.
                         if (!SameText(description->Get_Alias(), alias)) return;
                         TStaticSet& source = description->Data();
                         if (!mapping) mapping = FieldMapping(target, source, " NaturalKey=Alias; ", mark);
                         // Rows are matched by ID and only updated: insert=false keeps layers the
                         // target does not show from being added.
                         Merge(data, source,
                               "keys=ID; insert=false; update=true; default=false; " + *mapping + " ID=ID;" +
                                   " LayerRef=" + IdText(target) + "; ",
                               mark);
                       });
}

void TApplyExtensionsToLayerController::MergeFieldDescriptions(ILayer& target, bool mark) {
  TStaticSet& data = *target.GetData();
  const bool intoMainSource = (target.GetLayerOptions() & 1) == 0;
  // Null when bit 0 is set or no handbook handler is found; the callback then stops after merging
  // into the target.
  ComPtr<ILayerHandbookObject> mainHandbook = intoMainSource ? MainFieldHandbook(target) : nullptr;
  bool mainSourceUsed = false;
  std::optional<std::string> mapping;
  ForEachExtendedLayer(data, "keys=ID;insert=true;update=false;default=false;ID=СлойИД", fieldSetters_,
                       [&](const std::string& alias) {
    ComPtr<ILayer> extended = Manager().CreateLayerEx(Variant(alias), kKeptLayerOptions);
    const int32_t layerID = extended->GetDescription()->Get_ID();
    TStaticSet& fields = extended->GetDescription()->Fields()->Data();
    // Every row names its layer, so the merge can key the rows by layer and field name.
    for (fields.First(); !fields.Eof(); fields.Next()) {
      fields.Edit();
      fields.FieldByName("RECORDINDEX").SetAsInteger(layerID);
      fields.Post();
    }
    // Applied after the loop above, which has to number the unfiltered rows. Flags 4, 8 or 13
    // pass, because 12 covers the bits 4 and 8; flags 3 do not.
    fields.SetFilter("(FieldFlags & 12)<>0");
    fields.SetFiltered(true);
    for (fields.First(); !fields.Eof(); fields.Next())
      if (fields.FieldByName("FieldFlags").AsInteger() & 1) {
        fields.Edit();
        fields.FieldByName("FieldType").SetAsInteger(21);
        fields.Post();
      }
    if (!mapping) mapping = FieldMapping(target, fields, "Формула=FORMULA1+FORMULA2; NaturalKey=FieldName; ", mark);
    // Unlike the layer descriptions, this merge may insert, since an extension can bring fields
    // the target has no row for. The key needs the layer as well, because different layers can
    // have fields of the same name.
    Merge(data, fields,
          "keys=ИмяПоля,СлойИД; insert=true; update=true; default=false; " + *mapping + " ID=ID;" + " LayerRef=" +
              IdText(target) + "; ",
          mark);
    if (!mainHandbook) return;
    if (ComPtr<ILayer> source = mainHandbook->GetHandbookLayer()) {
      // With update=false, rows the source layer already has are left as they are and only missing
      // fields are added. The layer ID is written into the rule as a constant.
      source->GetData()->GroupData(&fields, "keys=ИмяПоля,СлойИД; insert=true; update=false; default=false; "
                                            "ИмяПоля=FieldName; NaturalKey=FieldName; ID=ID; LayerRef=" +
                                                IdText(*source) + ";" + "СлойИД=" + std::to_string(layerID) + ";" +
                                                "ТипПоля=FieldType; ");
      mainSourceUsed = true;
    }
  });
  if (!mainSourceUsed) return;
  // The handbook may remember matches from before the new rows were added, so its cache is cleared
  // before dereferencing looks the values up.
  if (auto lookup = QueryAs<ILayerHandbookLookup>(mainHandbook)) lookup->ClearMatchCache();
  RunController(kDereference, "Layer", target);
}

// With a known caption owner, extension rows are inserted or updated under that owner. Without
// one, each owner layer is searched for the extended component and only rows the target already
// has are updated.
void TApplyExtensionsToLayerController::MergeComponents(ILayer& target, const std::string& detailName, bool mark) {
  const bool handlers = detailName == "ПодключениеОбработчиков";
  TStaticSet& data = *target.GetData();
  ILayer& extensionsLayer = ComponentExtensions();
  TStaticSet& extensions = *extensionsLayer.GetData();
  // The flag changes only the order of the assignments, not their set. For key 42 with handlers
  // and marking, both orders set "ИДЗаголовка" to 42, "Тип" to 1 and the mark to 1.
  const auto prefixFor = [&](const std::string& key, bool typeFirst) {
    std::string prefix = "ИДЗаголовка=" + key + ";";
    if (typeFirst && handlers) prefix += " Тип=1; ";
    if (mark) prefix += " Extensions_RecordModified=1;";
    if (!typeFirst && handlers) prefix += " Тип=1;";
    return prefix;
  };
  // Merges the detail of the current extension record, when it has records.
  const auto mergeDetail = [&](const std::string& rule) {
    // The detail follows the current record of the extensions layer, so callers must have the
    // cursor on the wanted extension first.
    ComPtr<ILayer> detail = extensionsLayer.GetDetail(detailName, false, false);
    if (!detail || detail->GetData()->IsEmpty()) return false;
    // The field is added here even when marking was not asked for; the rule then simply assigns
    // nothing to it.
    AddRecordModifiedField(data);
    data.GroupData(detail->GetData(), rule);
    return true;
  };

  bool merged = false;
  if (std::optional<TOwner> owner = CaptionOwner(target)) {
    extensions.SetFilter("ИмяКомпонента=" + ExprLiteral(Variant(owner->name)));
    extensions.SetFiltered(true);
    const std::string rule = "keys=ID; default=true; insert=true; update=true;" + prefixFor(owner->key, true);
    // mergeDetail stands on the left of "||" so that it still runs once merged is true; the other
    // way round, later extensions would be skipped.
    for (extensions.First(); !extensions.Eof(); extensions.Next()) merged = mergeDetail(rule) || merged;
  } else {
    for (const TComponentOwner& kind : kComponentOwners) {
      ComPtr<ILayer> owners;
      try {
        if (!Manager().LayerExists(kind.alias)) continue;
        owners = Manager().CreateLayer(Variant(kind.alias));
        owners->Open(nullptr, false);
      } catch (const std::exception&) {
        continue;
      }
      TStaticSet& ownerData = *owners->GetData();
      // Clears what IsExtended or an earlier caption merge left on the kept layer; otherwise only
      // the extensions of one component would be seen.
      extensions.SetFiltered(false);
      extensions.SetFilter("");
      for (extensions.First(); !extensions.Eof(); extensions.Next()) {
        // An extension whose component is not in this owner layer is passed over here and may
        // match in another one.
        if (!ownerData.Locate(kind.nameField, extensions.FieldByName("ИмяКомпонента").Value(), kNoCase)) continue;
        merged = mergeDetail("keys=ID; update=true; insert=false; " +
                             prefixFor(ownerData.FieldByName(kind.keyField).AsString(), false)) ||
                 merged;
      }
    }
  }
  // Without merged rows the priorities and the dereferenced values are still valid, so both steps
  // are skipped.
  if (!merged) return;
  if (handlers) RenumberConnectionPriorities(target);
  RunController(kDereference, "Layer", target);
}

}  // namespace mv
