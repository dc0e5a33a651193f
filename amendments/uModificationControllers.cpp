/*
 * Reads, edits, applies and collects amendment rows, that is, rows of a data layer that carry a
 * kind in "UpdateStatus" and their operation in "UpdateGroupIndex"; base rows leave the latter
 * null. Handlers connected to each data layer choose which of the two a query sees. The apply
 * controllers open the rows of one operation and group them into a target by its keys, while the
 * save controller goes the other way and turns pending edits into amendment rows. The remaining
 * controllers open document windows, copy register rows into a layer, or build grouping options
 * from the mapping of an operation and merge its rows. Registration at the end binds them to the
 * names they are created by.
 */
#include "amendments/uModificationControllers.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "amendments/uAmendmentsRegister.h"
#include "amendments/uModificationEntityAdapters.h"
#include "amendments/uModificationHelpers.h"
#include "engine/fields/uCommonUtils.h"
#include "controllers/uControllerParams.h"
#include "controllers/uLayerHelpers.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerConnectionSlots.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/versions/uLayerDataVersion.h"
#include "workflow/versions/uVersionAssignParams.h"

namespace mv {

namespace {

constexpr const char* kLayerRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr const char* kAmendmentParamsEvent = "ПрисвоениеПараметровПриПолученииДанныхПоправок";
constexpr const char* kPassParamsEvent = "ПередачаПараметров";
constexpr const char* kWithBaseData = "$Modification.ВыбратьПоправкиСОсновнымиДанными";
constexpr const char* kHideDeleted = "$Modification.НеПоказыватьУдаленные";
constexpr const char* kGroupIndex = "UpdateGroupIndex";
constexpr const char* kStatus = "UpdateStatus";
// Kinds in "UpdateStatus": 1 is a changed row, 2 an added one, 3 a deletion mark. The save
// controller writes these numbers and the picture table below reads them.
constexpr int32_t kDeletionMark = 3;
constexpr int32_t kQueryPassing = 6;

ComPtr<IDocCondition> Condition(int32_t operation, const std::vector<Variant>& operands) {
  return ConditionConstructor()->CreateCondition(operation, operands);
}

ComPtr<IConditionOperandField> FieldOperand(const char* name) { return ConditionConstructor()->CreateFieldOperand(name); }

// Whether the variables ask to hide deletion marks: a text that reads as a non-zero integer.
bool HidesDeletionMarks(IVariables* vars) {
  if (!vars || !vars->Has(kHideDeleted)) return false;
  const Variant value = vars->Get(kHideDeleted);
  if (value.IsNullOrEmpty()) return false;
  int32_t number = 0;
  // "1" and "-1" hide the marks; "0", or a text that is no integer, leaves them visible just as a
  // missing variable does.
  return TryTextToInteger(value.AsString(), number) && number != 0;
}

// The amendment kind of the current row: its "UpdateStatus", null read as 0.
int64_t AmendmentKindOf(TStaticSet& data) {
  // A set without the column gives 0 as well, so callers treat its rows like base rows instead of
  // failing.
  TField* status = data.FindField(kStatus);
  return status && !status->IsNull() ? status->AsInteger() : 0;
}

void Set(IParamValues& params, std::string_view name, ComPtr<IUnknown> value) { params.Set_Value(name, Variant(value)); }

}  // namespace

// --- Per-layer handlers ----------------------------------------------------------------------

void ConnectModificationHandlers(ILayer& layer) {
  // Other layers get no handler at all. For data layers the second event below matters most to
  // this code: OpenAmendmentRows fires it to fill the context of the layer it is about to open.
  if (!layer.IsLayerDataClass()) return;
  layer.ConnectController(kLayerRestrictions, MakeCom<TModificationCommonLayerCondition>());
  layer.ConnectController(kAmendmentParamsEvent, MakeCom<TModificationAssignParamsController>());
  layer.ConnectController(kPassParamsEvent, MakeCom<TModificationAssignParamsCommonController>());
}

// Builds up to two independent conditions and joins them with AND. With both in force the query
// reads rows whose group index is null and whose status is either null or not 3. With neither, the
// empty result adds no restriction.
ComPtr<IDocCondition> TModificationCommonLayerCondition::GetCondition(IConditionEvent* event) {
  if (!event) return {};
  auto layer = QueryAs<ILayer>(event->GetSender().Get());
  ComPtr<IVariables> vars = EventParams(event);
  ComPtr<IDocCondition> condition;
  // A query reads base rows unless it works inside an operation or asks for amendments too.
  if (EventForQuery(event) && layer && layer->IsLayerDataClass() && !ParamHasValue(vars.Get(), "$Layer.UpdateGroupIndex") &&
      !ParamHasValue(vars.Get(), kWithBaseData))
    condition = Condition(coIsNull, {Variant(FieldOperand(kGroupIndex))});
  // This test stands outside the one above, so deletion marks are hidden also when the query works
  // inside an operation or asks for amendments together with base rows.
  if (HidesDeletionMarks(vars.Get())) {
    // Base rows have no status: NOT IN alone would hide them too.
    auto hidden = ConditionOrNull(
        Condition(coNot, {Variant(Condition(coIn, {Variant(FieldOperand(kStatus)), Variant(kDeletionMark)}))}).Get(), kStatus);
    condition = condition ? Condition(coAnd, {Variant(condition), Variant(hidden)}) : hidden;
  }
  return condition;
}

// Answers the event OpenAmendmentRows fires: the source variables are those of the layer being
// amended, the target variables those its amendment rows will be opened with. Both must be
// variable sets, otherwise nothing is assigned and the call raises.
void TModificationAssignParamsController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TModificationAssignParamsController";
  CheckRequiredParams(kSender, params, {"Слой", "ПараметрыИсточника", "ПараметрыПриемника"});
  ComPtr<ILayer> copy = RequiredLayerParam(kSender, params);
  auto source = QueryAs<IVariables>(params->Get_AsItf("ПараметрыИсточника").Get());
  auto target = QueryAs<IVariables>(params->Get_AsItf("ПараметрыПриемника").Get());
  if (!source || !target)
    throw EIllegalArgumentException(kSender, std::string(kSender) + ".Perform: параметры источника и приёмника должны быть наборами переменных",
                                    "Perform");
  // The version listener is called directly with an event built by hand, so the amendment rows are
  // looked up under version parameters derived from the source layer.
  auto versions = MakeCom<TSelfLayerVersionAssignParamsListener>();
  versions->AssignParams(MakeCom<TAssignParamsEvent>(QueryAs<IObject>(copy.Get()), source, target, 0).Get());
  // Restrictions on key fields are carried over as well, so that the amendment rows are narrowed
  // by key as the source layer is.
  CopyKeyFieldRestrictions(*copy, *source, *target);
}

void TModificationAssignParamsCommonController::AssignParams(IAssignParamsEvent* event) {
  // Other ways of assigning parameters are ignored; the flag below travels only when parameters
  // are handed to a query.
  if (!event || event->GetAssignVariant() != kQueryPassing) return;
  ComPtr<IVariables> source = event->GetSourceParams();
  ComPtr<IVariables> target = event->GetTargetParams();
  // Copied only when it has a value, so an unset source never wipes the flag of the target. In the
  // target it switches off the base-rows-only condition of GetCondition.
  if (target && ParamHasValue(source.Get(), kWithBaseData)) target->Set(kWithBaseData, source->Get(kWithBaseData));
}

// --- Applying amendment rows by keys ---------------------------------------------------------

void TModificationBaseController::Execute(IParamValues* params) {
  // Common course of the apply controllers: check the parameters, open the amendment rows of one
  // operation and one kind, then let the derived class merge them into the target.
  CheckRequiredParams(Sender(), params, {"Слой", "Операция.ИД"});
  ComPtr<ILayer> target = RequiredLayerParam(Sender(), params);
  const int32_t operation = OperationIDParam(Sender(), *params);
  auto extra = QueryAs<IVariables>(params->Get_AsItf("ПараметрыОграниченийОпераций").Get());
  ComPtr<ILayer> rows = OpenAmendmentRows(*target, operation, extra.Get());
  ApplyAmendmentRows(*params, *target, *rows);
}

ComPtr<ILayer> TModificationBaseController::OpenAmendmentRows(ILayer& target, int32_t operationID, IVariables* extra) {
  // The manager that owns the target is preferred, so both layers come from the same one; the
  // host's manager serves only a target that cannot name its own.
  auto manager = QueryAs<ILayersManager>(target.GetManager().Get());
  if (!manager) manager = RequiredLayersManager(Sender());
  // A second layer of the same description is opened, which leaves the target's rows alone until
  // the merge.
  ComPtr<ILayer> rows = manager->CreateLayer(Variant(target.GetDescription()->Get_ID()));
  ComPtr<IVariables> context = CoVariables::Create();
  auto event = MakeCom<TParamValues>();
  Set(*event, "Слой", rows);
  Set(*event, "ПараметрыИсточника", target.GetContextParams());
  Set(*event, "ПараметрыПриемника", context);
  rows->Get_ConnectionPoints()->FireEvent(kAmendmentParamsEvent, event.Get());
  // Kind and operation are written after the event, so nothing the handlers assigned can change
  // them. The caller's extra restrictions come last and may override any variable set so far.
  context->Set("$Layer.UpdateStatus", Variant(UpdateStatusKind()));
  context->Set("$Layer.UpdateGroupIndex", Variant(operationID));
  CopyVariables(extra, context.Get());
  rows->Open(context.Get(), true);
  return rows;
}

void TApplyModificationBaseController::ApplyAmendmentRows(IParamValues& params, ILayer& target, ILayer& rows) {
  TStaticSet& source = *rows.GetData();
  if (source.IsEmpty()) return;
  ComPtr<IVariables> context = target.GetContextParams();
  // A missing variable means yes for both switches. A present one that cannot be read means no, so
  // an unreadable "Поправки.СвернутьПоправки" leads to appending instead of merging.
  const bool sourceData =
      !context->Has("$Modifications.SourceData") || context->Get("$Modifications.SourceData").AsDoubleOr(0) != 0;
  const bool collapse = !context->Has("Поправки.СвернутьПоправки") || context->Get("Поправки.СвернутьПоправки").AsBoolOr(false);
  // Without collapsing, the amendment rows are appended as they are, next to the base rows with
  // the same keys.
  if (!collapse) {
    target.GetData()->PumpData(source, UpdateStatus::Unmodified);
    return;
  }
  // The tail stamps the merged row as an amendment: for kind 1 and operation 25 it reads
  // ";UpdateStatus=1;UpdateGroupIndex=25;ID=ID". The last pair gives the row the ID of the
  // amendment row in place of its own.
  const std::string options = GroupOptions(target, sourceData) + ";UpdateStatus=" + std::to_string(UpdateStatusKind()) +
                              ";UpdateGroupIndex=" + std::to_string(OperationIDParam(Sender(), params)) + ";ID=ID";
  target.GetData()->GroupData(&source, options);
}

namespace {
// When the target holds source data, an amendment row whose key is not found there must not create
// a row. Without source data there is nothing to match, so the amendment rows themselves are
// inserted.
std::string InsertOption(bool sourceData) { return sourceData ? "insert=false;" : "insert=true;"; }
std::string Keys(ILayer& target) { return target.GetDescription()->GetKeyFieldList(); }
std::string Assignments(ILayer& target) { return target.GetDescription()->GetGroupMappingWithoutAggregates(); }
}  // namespace

// A changed row overwrites the mapped fields of the target row with the same keys.
std::string TApplyModifiedByKeysController::GroupOptions(ILayer& target, bool sourceData) const {
  return "default=false;" + InsertOption(sourceData) + "keys=" + Keys(target) + ";" + Assignments(target);
}

// An added row is only ever inserted: update=false leaves a target row that already has the key as
// it is. The source-data switch has no say here.
std::string TApplyInsertedByKeysController::GroupOptions(ILayer& target, bool) const {
  return "default=false;update=false;keys=" + Keys(target) + ";" + Assignments(target);
}

// No field assignments are given, so the values of the row stay readable. The row is not removed
// either: ApplyAmendmentRows adds UpdateStatus=3, which turns it into a deletion mark.
std::string TApplyDeletedByKeysController::GroupOptions(ILayer& target, bool sourceData) const {
  return InsertOption(sourceData) + "default=false;keys=" + Keys(target);
}

// --- Editing a layer as amendment rows -------------------------------------------------------

namespace {

// The ID of the user the host project works for, or -1 when it cannot say.
int32_t CurrentUserID(ILayer& layer) {
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  ComPtr<IUnknown> project = customizer ? customizer->GetProjectObject() : nullptr;
  auto rights = QueryAs<IRightInfo>(project.Get());
  // The -1 makes the save controller leave empty owner fields empty.
  return rights ? rights->GetCurrentUserID() : -1;
}

// Keeps the update kinds a set shows, its current record and its controls off while it lives.
class TShownKindsGuard {
 public:
  explicit TShownKindsGuard(TStaticSet& set) : set_(set), kinds_(set.UpdateRecordTypes()) {
    set_.DisableControls();
    position_ = set_.GetBookmark();
  }
  // The shown kinds go back first, so the bookmark is tested against the rows the caller will see.
  // If its record is no longer valid, the position is left where the work ended. Controls come on
  // last and show the final state only.
  ~TShownKindsGuard() {
    set_.SetUpdateRecordTypes(kinds_);
    if (set_.Active() && set_.BookmarkValid(position_)) set_.GotoBookmark(position_);
    set_.EnableControls();
  }
  TShownKindsGuard(const TShownKindsGuard&) = delete;
  TShownKindsGuard& operator=(const TShownKindsGuard&) = delete;

 private:
  TStaticSet& set_;
  uint32_t kinds_;
  TBookmark position_;
};

}  // namespace

// Rewrites the pending changes of a layer so that saving them stores amendment rows of one
// operation. It only changes records and their update states in memory; it does not itself commit
// them.
void TSaveModificationController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TSaveModificationController";
  CheckRequiredParams(kSender, params, {"Слой", "Операция.ИД"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params);
  TStaticSet* data = layer->GetData();
  if (!data) throw EBaseException(kSender, "TSaveModificationController.Perform: в Layer.Data требуется TStaticSet", "Perform");
  const int32_t operation = OperationIDParam(kSender, *params);
  // Must precede the next line, since it remembers the kinds shown before they are widened.
  TShownKindsGuard keep(*data);
  // Deleted records have to be visible too, otherwise the loop would pass them by and their
  // deletion would reach the base rows.
  data->SetUpdateRecordTypes(UpdateKinds::All);
  TField& status = data->FieldByName(kStatus);
  TField& group = data->FieldByName(kGroupIndex);
  TField& id = data->FieldByName("ID");
  TField* owner = data->FindField("OwnerUser");
  const int32_t user = CurrentUserID(*layer);
  // System fields are read-only to users; the controller writes them.
  auto write = [&](auto&& change) {
    TFieldWriteGuard ids(id), statuses(status), groups(group);
    // A guard needs an existing field, and "OwnerUser" is optional in the table, hence the
    // optional guard.
    std::optional<TFieldWriteGuard> owners;
    if (owner) owners.emplace(*owner);
    data->Edit();
    change();
    data->Post();
  };
  // A record edited or deleted outside the operation becomes an inserted amendment row of it;
  // the row it was read from stays in the table as it is.
  auto makeAmendmentRow = [&](int32_t kind) {
    const int32_t newID = GenerateIdentifier();
    // The state changes before the fields do: as an inserted record under a new ID it is saved by
    // an insert, with no update or delete sent for the row it came from.
    data->SetUpdateStatus(UpdateStatus::Inserted);
    write([&] {
      id.SetAsInteger(newID);
      status.SetAsInteger(kind);
      group.SetAsInteger(operation);
    });
  };
  // A null group counts as not belonging, so a base row never passes for a row of the operation.
  auto ofOperation = [&] { return !group.IsNull() && group.AsInteger() == operation; };
  // For operation 25, a modified base row becomes an inserted row with a new ID, kind 1 and group
  // 25, and so does a modified row of operation 7. A modified row that already belongs to 25 keeps
  // its ID and kind and is saved in place.
  for (data->First(); !data->Eof(); data->Next()) {
    switch (data->GetUpdateStatus()) {
      case UpdateStatus::Modified:
        if (status.IsNull() || !ofOperation()) makeAmendmentRow(1);
        break;
      case UpdateStatus::Inserted:
        // A new record is kind 2 of this operation whatever it held in these two fields before.
        write([&] {
          status.SetAsInteger(2);
          group.SetAsInteger(operation);
        });
        break;
      // For operation 25: a deleted base row, or a changed or added row of operation 7, becomes an
      // inserted mark of kind 3. A deleted row of 25 itself stays deleted. A deleted mark of
      // operation 7 is reverted, so the deletion is undone.
      case UpdateStatus::Deleted:
        // The operation's own row is withdrawn as deleted; another operation's deletion mark stays.
        if (status.IsNull() || (!ofOperation() && status.AsInteger() != kDeletionMark))
          makeAmendmentRow(kDeletionMark);
        else if (!ofOperation())
          data->RevertRecord();
        break;
      default:
        break;
    }
    // Only rows the save writes take an owner: an unchanged base row is never touched.
    const UpdateStatus now = data->GetUpdateStatus();
    // The update state is read again because the switch above may have changed it. An owner that
    // is already filled in is kept, also on a modified row.
    if (owner && owner->IsNull() && user != -1 && (now == UpdateStatus::Inserted || now == UpdateStatus::Modified))
      write([&] { owner->SetAsInteger(user); });
  }
}

void TModificationCanModifyField::Execute(IParamValues* params) {
  constexpr const char* kSender = "TModificationCanModifyField";
  CheckRequiredParams(kSender, params, {"Слой", "ИмяПоля"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params);
  const std::string name = params->Get_AsString("ИмяПоля");
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // Stays false when the description has no field of that name, so an unknown field cannot be
  // edited.
  bool result = false;
  if (fields->Locate("FieldName", Variant(name), LocateOptions{.caseInsensitive = true})) {
    // A field of role 2 may be edited in rows of kind 0, 1 or 2, a key field only in rows of kind
    // 2. Nothing may be edited in a deletion mark, and "LayerVersion" is refused in every row.
    const int64_t kind = AmendmentKindOf(*layer->GetData());
    // Keys and other non-value fields are edited only in rows the amendment adds.
    if (fields->Get_FieldRole() == 2 || kind == 2) result = !SameText(name, "LayerVersion") && kind != kDeletionMark;
  }
  params->Set_AsBoolean("Результат", result);
}

void TModificationCheckUniqueKeys::Execute(IParamValues* params) {
  constexpr const char* kSender = "TModificationCheckUniqueKeys";
  CheckRequiredParams(kSender, params, {"Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params);
  TStaticSet& data = *layer->GetData();
  // Changed rows need no check, as their keys are not editable. Withdrawing a deletion mark does
  // need one: the row it hid counts again, and another row may have taken its key meanwhile.
  const int64_t kind = AmendmentKindOf(data);
  // An added row, or a deletion mark being withdrawn.
  if (kind != 2 && !(kind == kDeletionMark && data.GetUpdateStatus() == UpdateStatus::Deleted)) return;
  ComPtr<IVariables> context = CoVariables::Create();
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Role 1 marks the key fields; each becomes an equality restriction with the value of the
    // current row.
    if (fields->Get_FieldRole() != 1) continue;
    const std::string name = fields->Get_FieldName();
    context->Set("$Layer." + name, data.FieldByName(name).Value());
    context->Set("$Layer." + name + ".Ограничение", Variant("="));
  }
  // Every row of the version counts, amendment rows of any operation too, but the row itself.
  context->Set(kWithBaseData, Variant(1));
  // Without this exclusion a row that is already stored would find itself and be reported as a
  // duplicate. A row with no ID yet has nothing to exclude.
  if (TField* id = data.FindField("ID"); id && !id->IsNull()) {
    context->Set("$Layer.ID", id->Value());
    context->Set("$Layer.ID.Ограничение", Variant("<>"));
  }
  // The search runs on a clone, so the current record and rows of the edited layer are untouched.
  // The version listener adds the version parameters of the layer's own context, and any row found
  // then means a clash.
  auto clone = QueryAs<ILayer>(layer->Clone().Get());
  auto versions = MakeCom<TSelfLayerVersionAssignParamsListener>();
  versions->AssignParams(
      MakeCom<TAssignParamsEvent>(QueryAs<IObject>(clone.Get()), layer->GetContextParams(), context, 0).Get());
  clone->Open(context.Get(), true);
  if (!clone->GetData()->IsEmpty())
    throw EBaseException(kSender, "Запись с такими ключевыми полми уже существует.", "Perform");
}

void TGetImageIndexForModification::Execute(IParamValues* params) {
  constexpr const char* kSender = "TGetImageIndexForModification";
  CheckRequiredParams(kSender, params, {"Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params);
  if (!layer->GetData()) return;
  // Kinds other than 1, 2 and 3, the 0 of a base row included, match no picture, and "Индекс" and
  // "Хинт" keep whatever the caller put there.
  const int64_t kind = AmendmentKindOf(*layer->GetData());
  static constexpr struct {
    int64_t status;
    int32_t index;
    const char* hint;
  } kPictures[] = {{1, 5, "Запись была изменена"}, {2, 6, "Запись была добавлена"}, {3, 7, "Запись была удалена"}};
  for (const auto& picture : kPictures)
    if (kind == picture.status) {
      params->Set_AsInteger("Индекс", picture.index);
      params->Set_AsString("Хинт", picture.hint);
    }
}

// --- Amendment document windows --------------------------------------------------------------

namespace {

// The declared interface `name` for the layer `alias` opened with `layerParams`, given the other
// values of `base` (may be nil) too.
ComPtr<IUserInterface> CreateInterface(const char* sender, const std::string& name, IParamValues* base,
                                       const std::string& alias, IVariables* layerParams) {
  auto params = MakeCom<TParamValues>();
  // The values of `base` go in first, so the alias and layer parameters set below replace any of
  // the same name.
  if (base) params->Assign(base);
  params->Set_Value("АлиасСлоя", Variant(alias));
  params->Set_Value("ПараметрыСлоя", Variant(ComPtr<IUnknown>(layerParams)));
  ComPtr<IUnknown> created;
  // A factory that reports success but hands back nothing is treated like an unknown name.
  if (!ObjectFactory()->CreateObjectGetItf(name, IUserInterface::IID, created, params.Get()) || !created)
    throw EBaseException(sender, "Интерфейс с именем \"" + name + "\" не поддерживается", "Perform");
  return QueryAs<IUserInterface>(created.Get());
}

// Shows the interface modally and finalises it however the showing ends.
void ShowModalAndFinalize(IUserInterface& window) {
  try {
    window.ShowModal(kAmendmentWindowCaption);
  } catch (...) {
    window.Finalize();
    throw;
  }
  window.Finalize();
}

}  // namespace

void TModificationShowEditor::Execute(IParamValues* params) {
  constexpr const char* kSender = "TModificationShowEditor";
  CheckRequiredParams(kSender, params, {"АлиасСлоя", "ИДГруппыИзменений", "НомерВерсии"});
  // Here "Интерфейс" carries the name of the declared interface to open. In the result controllers
  // below the same parameter receives the created window instead.
  ComPtr<IVariables> layerParams = CoVariables::Create();
  SetLayerVersionVariable(layerParams.Get(), params->Get_AsInteger("НомерВерсии"));
  layerParams->Set("ИДГруппыИзменений", Variant(params->Get_AsInteger("ИДГруппыИзменений")));
  ComPtr<IUserInterface> window =
      CreateInterface(kSender, params->Get_AsString("Интерфейс"), nullptr, params->Get_AsString("АлиасСлоя"), layerParams.Get());
  ShowModalAndFinalize(*window);
}

void TModificationCreateItfForResult::Execute(IParamValues* params) {
  constexpr const char* kSender = "TModificationCreateItfForResult";
  CheckRequiredParams(kSender, params, {"Сборка", "ИмяИнтерфейса", "АлиасСлоя"});
  // Creates the window without showing it and returns it in "Интерфейс". From then on the caller
  // owns its life and has to call Finalize, as TModificationShowResult does after the modal
  // showing.
  ComPtr<IVariables> layerParams = CoVariables::Create();
  layerParams->Set("$Version.Сборка", Variant(params->Get_AsInteger("Сборка")));
  ComPtr<IUserInterface> window = CreateInterface(kSender, params->Get_AsString("ИмяИнтерфейса"), params,
                                                  params->Get_AsString("АлиасСлоя"), layerParams.Get());
  // If the window cannot be handed over, no caller will ever hold it, so it is finalised here
  // before the error goes on.
  try {
    params->Set_Value("Интерфейс", Variant(ComPtr<IUnknown>(window)));
  } catch (...) {
    window->Finalize();
    throw;
  }
}

void TModificationShowResult::Execute(IParamValues* params) {
  CheckRequiredParams("TModificationShowResult", params, {"Сборка", "ИмяИнтерфейса", "АлиасСлоя"});
  MakeCom<TModificationCreateItfForResult>()->Execute(params);
  ShowModalAndFinalize(*QueryAs<IUserInterface>(params->Get_AsItf("Интерфейс").Get()));
}

void TModificationCreateItfAsDetail::Execute(IParamValues* params) {
  CheckRequiredParams("TModificationCreateItfAsDetail", params,
                      {"Сборка", "ИмяИнтерфейса", "АлиасСлоя", "ИДДетализации", "ТребуемыйИД", "ДетализацияОткрыта"});
  // The window is created only for the detail that is open and wanted: IDs 3 and 3 with a
  // non-empty alias create it, IDs 3 and 4 do not.
  if (params->Get_AsBoolean("ДетализацияОткрыта") &&
      params->Get_AsInteger("ИДДетализации") == params->Get_AsInteger("ТребуемыйИД") &&
      !params->Get_AsString("АлиасСлоя").empty()) {
    MakeCom<TModificationCreateItfForResult>()->Execute(params);
    return;
  }
  // An explicit null replaces any window left in the parameter by an earlier call.
  params->Set_Value("Интерфейс", Variant::Null());
}

// --- Reading the register into a layer ------------------------------------------------------

namespace {

ComPtr<IVariables> VariablesParam(IParamValues& params, std::string_view name) {
  return QueryAs<IVariables>(params.Get_AsItf(name).Get());
}

// "Слой" when given, else a new layer of `alias`, written back into "Слой".
ComPtr<ILayer> TargetLayer(const char* sender, IParamValues& params, const char* alias) {
  if (params.HasValue("Слой")) return RequiredLayerParam(sender, &params);
  ComPtr<ILayer> target = RequiredLayersManager(sender)->CreateLayer(Variant(alias));
  params.Set_Value("Слой", Variant(ComPtr<IUnknown>(target)));
  return target;
}

void RequireRestrictions(const char* sender, IParamValues& params) {
  // One of the two is enough. With neither, the calls that follow would start from every request
  // in the register.
  if (!params.HasValue("ПараметрыОграниченийЗаявок") && !params.HasValue("ПараметрыОграниченийОпераций"))
    throw EBaseException(sender, std::string(sender) + ": нужно задать параметры ограничений для заявок или для операций",
                         "Perform");
}

// The target's rows become those of `source`; the source's context variables join the target's.
void ReplaceRows(ILayer& target, ILayer& source) {
  TStaticSet& data = *target.GetData();
  // A layer that was never opened has no active set to clear or fill, so it is first opened empty.
  if (!data.Active()) target.OpenEmpty();
  data.Clear();
  data.PumpData(*source.GetData(), UpdateStatus::Unmodified);
  // Variables the source does not have stay in the target's context; those of the same name are
  // replaced.
  CopyVariables(source.GetContextParams().Get(), target.GetContextParams().Get());
}

// The restrictions narrow in two steps: first the requests, then the operations of the requests
// found. A "$Layer.Заявка_ИД" list among the operation restrictions replaces the second step's
// IDs, and the requests found no longer matter.
ComPtr<ILayer> OperationsOfChosenRequests(IParamValues& params) {
  ComPtr<ILayer> requests = OpenAmendmentRequests(VariablesParam(params, "ПараметрыОграниченийЗаявок").Get());
  return GetOperationsOfRequests(requests.Get(), VariablesParam(params, "ПараметрыОграниченийОпераций").Get());
}

}  // namespace

void TGetRequests::Execute(IParamValues* params) {
  // No restriction is demanded here: without "ПараметрыОграниченийЗаявок" the target receives
  // every request.
  ComPtr<ILayer> target = TargetLayer("TGetRequests", *params, kRequestsRegisterLayer);
  ReplaceRows(*target, *OpenAmendmentRequests(VariablesParam(*params, "ПараметрыОграниченийЗаявок").Get()));
}

void TGetRequestsOperations::Execute(IParamValues* params) {
  constexpr const char* kSender = "TGetRequestsOperations";
  // Checked before the target is made, so a refused call does not leave a new layer in "Слой".
  RequireRestrictions(kSender, *params);
  ComPtr<ILayer> target = TargetLayer(kSender, *params, kOperationsRegisterLayer);
  ReplaceRows(*target, *OperationsOfChosenRequests(*params));
}

void TGetRequestsContent::Execute(IParamValues* params) {
  constexpr const char* kSender = "TGetRequestsContent";
  CheckRequiredParams(kSender, params, {"Слой"});
  ComPtr<ILayer> target = RequiredLayerParam(kSender, params);
  RequireRestrictions(kSender, *params);
  // Opened empty at the start, so the target is usable and free of old rows also when no operation
  // is found and the method returns early.
  target->OpenEmpty();
  ComPtr<ILayer> operations = OperationsOfChosenRequests(*params);
  TStaticSet& rows = *operations->GetData();
  if (rows.IsEmpty()) return;
  std::vector<std::string> ids;
  TField& id = rows.FieldByName("ИД");
  for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(id.AsString());
  // The rows are read through the target's own alias, so they have the same fields as the layer
  // they are copied into.
  ComPtr<ILayer> data = OpenLayerDataOfOperations(target->GetDescription()->Get_Alias(), CommaText(ids),
                                                  VariablesParam(*params, "ПараметрыОграниченийДанных").Get());
  ReplaceRows(*target, *data);
}

// --- Operations that group their rows into a layer -------------------------------------------

namespace {

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  ReplaceTextAll(text, from, to);
  return text;
}

// The names (before "=") of the key pairs, joined by ",".
std::string KeyNames(const std::string& keys) {
  std::vector<std::string> names;
  // "A=B,C=D" gives "A,C": the left side of a pair is the field of the layer, the right side the
  // field of the operation rows.
  for (const std::string& item : ReadMappingList("TModificationsController", keys)) names.push_back(ExtractPairName(item));
  return JoinText(names, ",");
}

void AddBudgetAndExtras(std::string& keys, std::string& params, const std::string& extraKeys,
                        const std::string& extraMapping, bool budget) {
  // The budget pair is added before the extra keys are merged, so it is part of the key list
  // whenever both sets have the field.
  if (budget) keys += ",BudgetRef=BudgetRef";
  if (!extraKeys.empty()) MergeMappingList(keys, extraKeys);
  if (!extraMapping.empty()) MergeMappingList(params, extraMapping);
}

struct TBindingMappings {
  std::string keys, params, values;
};

TBindingMappings ReadBindingMappings(const TOperationCall& call) {
  TBindingMappings mappings{OperationParam(call.params.Get(), "Маппинг.Ключи"),
                            OperationParam(call.params.Get(), "Маппинг.Параметры"),
                            OperationParam(call.params.Get(), "Маппинг.Значения")};
  // Values may be left out, keys and parameters may not: without them there is nothing to match
  // rows by or to change. The error names the operation type and layer whose binding needs the
  // setting.
  for (const auto& [name, text] : {std::pair{"Маппинг.Ключи", &mappings.keys}, {"Маппинг.Параметры", &mappings.params}})
    if (text->empty())
      throw EBaseException("TModificationsController", std::string("Не определен параметр ") + name + " в настройках операции " +
                                                           std::to_string(call.typeCode) + " для слоя " +
                                                           call.layer->GetDescription()->Get_Alias(),
                           "Perform");
  return mappings;
}

// The register fields the extra mapping names join the operation rows ("Поправки.сОперации" and
// "Поправки.сЗаявки" give the operations and requests layers); the mapping keeps the other items.
void AddRegistryFields(IParamValues& params, const TOperationCall& call, TStaticSet& rows, std::string& extraMapping) {
  // The call below may rewrite `extraMapping`, so this has to run before the grouping options are
  // built from it.
  if (extraMapping.empty()) return;
  auto operations = QueryAs<ILayer>(params.Get_AsItf("Поправки.сОперации").Get());
  auto requests = QueryAs<ILayer>(params.Get_AsItf("Поправки.сЗаявки").Get());
  AddRegistryFieldsToAmendmentData(rows, call.descriptionLayer, *call.layer, operations.Get(), extraMapping, requests.Get());
}

bool BothHaveBudget(TStaticSet& rows, TStaticSet& data) { return rows.FindField("BudgetRef") && data.FindField("BudgetRef"); }

void RunLayerController(const char* name, const char* parameter, ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(parameter, Variant(ComPtr<IUnknown>(&layer)));
  CreateController(name)->Execute(params.Get());
}

void RecalculateLayer(ILayer& layer) {
  // Computed fields are recalculated before the lookups run. The two controllers take the layer
  // under different parameter names, "Слой" and "Layer", hence the name passed along.
  RunLayerController("Платформа.Слои.ПересчитатьВычислимыеПоля", "Слой", layer);
  RunLayerController("Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки", "Layer", layer);
}

// Gives a set's records-taken-in hook to `handler` while it lives; the previous hook comes back
// however the work in between ends.
class TPumpedHook {
 public:
  // The previous handler is moved aside and is not called while this object lives. The set must
  // outlive the guard, which refers to it in its destructor.
  TPumpedHook(TStaticSet& set, TStaticSet::PumpedHandler handler) : set_(set), previous_(std::move(set.OnRecordPumped)) {
    set_.OnRecordPumped = std::move(handler);
  }
  ~TPumpedHook() { set_.OnRecordPumped = std::move(previous_); }
  TPumpedHook(const TPumpedHook&) = delete;
  TPumpedHook& operator=(const TPumpedHook&) = delete;

 private:
  TStaticSet& set_;
  TStaticSet::PumpedHandler previous_;
};

// The fields of the layer's data with a described default, and "LayerRef" with the layer's ID.
std::vector<std::pair<TSector, std::string>> CollectDefaultFields(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  std::vector<std::pair<TSector, std::string>> defaults;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string text = fields->Get_DefaultValue();
    // Fields the data does not have are skipped. "LayerRef" is left out even if a default is
    // described for it, because its value is the ID of this very layer, added below.
    if (!text.empty() && !SameText(fields->Get_FieldName(), "LayerRef") && data.FindField(fields->Get_FieldName()))
      defaults.emplace_back(data.SectorByName(fields->Get_FieldName()), text);
  }
  if (data.FindField("LayerRef"))
    defaults.emplace_back(data.SectorByName("LayerRef"), std::to_string(layer.GetDescription()->Get_ID()));
  return defaults;
}

// Merges or appends the operation's rows by `options`.
void GroupOperationRows(TStaticSet& data, TStaticSet& rows, bool collapse, const std::string& options) {
  if (collapse)
    data.GroupData(&rows, options);
  else
    data.PumpData(rows, UpdateStatus::Unmodified);
}

}  // namespace

std::string BuildRelativeChangeOptions(std::string keys, std::string params, const std::string& values,
                                       const std::string& extraKeys, const std::string& extraMapping, bool budget,
                                       bool mark) {
  // "A=B,C=D" becomes "A=sum(B,C=sum(D" after the first replacement, "A=sum(B),C=sum(D" after the
  // second, and the added bracket closes the last sum. The text must therefore be non-empty and
  // free of other commas and equals signs.
  params = Replaced(Replaced(params, "=", "=sum("), ",", "),") + ")";
  // Values and extra mapping join after the wrapping, so their fields are assigned and not summed.
  if (!values.empty()) params += "; " + values;
  AddBudgetAndExtras(keys, params, extraKeys, extraMapping, budget);
  // With keys "K=L", parameters "A=B" and the mark this gives
  // "default=false;keys=K;K=L;A=sum(B);UpdateGroupIndex=UpdateGroupIndex". No insert=false is set,
  // unlike in the two other option builders, so a change for a key the layer lacks can add a row.
  return "default=false;keys=" + KeyNames(keys) + ";" + Replaced(keys, ",", ";") + ";" + Replaced(params, ",", ";") +
         (mark ? ";UpdateGroupIndex=UpdateGroupIndex" : "");
}

std::string BuildNoteOptions(std::string keys, std::string params, const std::string& values,
                             const std::string& extraKeys, const std::string& extraMapping, bool budget) {
  if (!values.empty()) params += "; " + values;
  AddBudgetAndExtras(keys, params, extraKeys, extraMapping, budget);
  // With insert=false a note for a key the layer does not hold adds no row. Parameters are
  // assigned as they are, without sums.
  return "insert=false;default=false;keys=" + KeyNames(keys) + ";" + Replaced(keys, ",", ";") + ";" + params;
}

// --- Indexing --------------------------------------------------------------------------------

std::vector<std::string> TakeIndexingChunk(std::vector<std::string>& ids) {
  // A short list is handed over whole and left empty, which ends the caller's loop.
  if (ids.size() < kIndexingChunk) return std::exchange(ids, {});
  // Parts are cut from the end, where shrinking the vector moves no other element, so each part
  // comes out in reverse order. With kIndexingChunk + 3 IDs the first call returns the last
  // kIndexingChunk of them and the second call the remaining 3.
  std::vector<std::string> chunk(ids.rbegin(), ids.rbegin() + kIndexingChunk);
  ids.resize(ids.size() - kIndexingChunk);
  return chunk;
}

namespace {

constexpr const char* kIndexing = "TIndexingController";

// A pair of layer field "A" and operation field "B" gives "A_B", so one layer field can take part
// in several pairs without a clash.
std::string PercentFieldName(const TMappingPair& pair) { return pair.layerField + "_" + pair.operationField; }

// Gives `data` the percent field of every parameter pair it lacks, typed as the pair's layer field.
void AddPercentFields(TStaticSet& data, const std::vector<TMappingPair>& mapping) {
  for (const TMappingPair& pair : mapping) {
    // Role 2 marks a parameter pair, role 1 a key pair. A pair that occurs twice adds its field
    // once.
    if (pair.role != 2 || data.FindField(PercentFieldName(pair))) continue;
    const TField& field = data.FieldByName(pair.layerField);
    data.AddField(PercentFieldName(pair), field.DataType(), field.Size());
  }
}

// The rows of the operations, with "Ключи" (the layer fields of the key pairs the row fills) and
// "Параметры" (the layer fields of the parameter pairs).
std::unique_ptr<TStaticSet> LoadOperationRows(const TOperationCall& call, const std::vector<TMappingPair>& mapping,
                                              IVariables* extra, int32_t assembly) {
  std::vector<std::string> ids = ReadCommaList(call.operationIDs);
  ComPtr<ILayer> source = RequiredLayersManager(kIndexing)->CreateLayerEx(Variant(call.descriptionLayer), 1);
  auto rows = std::make_unique<TStaticSet>();
  ComPtr<IVariables> context = CoVariables::Create();
  // The body runs at least once, even for an empty ID list, because the fields of `rows` are taken
  // from the first opening.
  do {
    // The extra variables are copied first on every turn, so they can add restrictions but cannot
    // replace the assembly or the part of the list written after them.
    CopyVariables(extra, context.Get());
    context->Set("$Version.Сборка", Variant(assembly));
    context->Set("$Layer.UpdateGroupIndex", Variant(CommaText(TakeIndexingChunk(ids))));
    context->Set("$Layer.UpdateGroupIndex.Ограничение", Variant("in"));
    source->Open(context.Get(), true);
    if (!rows->Active()) {
      // The two service fields have to be added between taking over the structure and opening the
      // set.
      rows->AssignFields(*source->GetData());
      rows->AddField("Ключи", FieldType::String, 8192);
      rows->AddField("Параметры", FieldType::String, 8192);
      rows->Open();
    }
    rows->PumpData(*source->GetData(), UpdateStatus::Unmodified);
  } while (!ids.empty());
  std::vector<std::pair<std::string, TField*>> keys;
  std::string params;
  for (const TMappingPair& pair : mapping) {
    TField& field = rows->FieldByName(pair.operationField);
    if (pair.role == 1) keys.emplace_back(pair.layerField, &field);
    else params += (params.empty() ? "" : ",") + pair.layerField;
  }
  TField& keyList = rows->FieldByName("Ключи");
  TField& paramList = rows->FieldByName("Параметры");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    // With keys A and B, a row whose source field for B is null gets "A" only. An empty key of an
    // operation thus widens its reach instead of matching null.
    std::string filled;
    for (const auto& [name, field] : keys)
      if (!field->IsNull()) filled += (filled.empty() ? "" : ",") + name;
    rows->Edit();
    keyList.SetAsString(filled);
    paramList.SetAsString(params);
    rows->Post();
  }
  // Settles the edits made while filling in the two lists, so the rows do not go on as modified
  // ones.
  rows->CommitUpdates();
  return rows;
}

// The grouping of the operation rows into the working copy: the keys the last row fills, each
// percent field from the row's field of its layer field's name, the key pairs and the values.
std::string BuildIndexingOptions(const TOperationCall& call, const std::vector<TMappingPair>& mapping,
                                 const std::string& keyList) {
  std::string percents;
  for (const TMappingPair& pair : mapping)
    if (pair.role == 2) percents += PercentFieldName(pair) + "=" + pair.layerField + ";";
  // With insert=false indexing changes only rows the layer already has. For a pair of A and P the
  // percent part reads "A_P=A;", which keeps the percent apart from the value it will scale.
  return "insert=false;default=false;keys=" + keyList + ";" + percents + ";" +
         Replaced(OperationParam(call.params.Get(), "Маппинг.Ключи"), ",", ";") + ";" +
         OperationParam(call.params.Get(), "Маппинг.Значения") + ";";
}

}  // namespace

void TIndexingController::Execute(IParamValues* params) {
  const TOperationCall call = ReadOperationParams(kIndexing, *params);
  ILayer& layer = *call.layer;
  ComPtr<IVariables> context = layer.GetContextParams();
  // An assembly of -1 stands for a layer opened without one and is passed on as such.
  const int32_t assembly = context->Has("$Version.Сборка") ? context->Get("$Version.Сборка").AsInt32Or(-1) : -1;
  TOperationSwitches switches = ReadOperationSwitches(layer, *params);
  // The operation fields the mapping names must be there before the rows are read.
  std::vector<TMappingPair> mapping = BuildOperationMapping(call.params.Get(), switches.extraKeys, "");
  std::unique_ptr<TStaticSet> rows = LoadOperationRows(call, mapping, switches.extraVariables.Get(), assembly);
  AddRegistryFields(*params, call, *rows, switches.extraMapping);
  // Built a second time because the extra mapping could not take part before: the register fields
  // it names have only now joined the rows.
  mapping = BuildOperationMapping(call.params.Get(), switches.extraKeys, switches.extraMapping);
  TStaticSet& data = *layer.GetData();
  if (!switches.collapse) {
    data.PumpData(*rows, UpdateStatus::Unmodified);
    return;
  }
  // The layer is rewritten only once the working copy holds the result.
  TStaticSet work;
  work.AssignFields(data);
  work.Open();
  // The percent fields are added to the working copy, so the structure of the layer's own data is
  // not changed here.
  AddPercentFields(work, mapping);
  work.PumpData(data, UpdateStatus::Unmodified);
  std::vector<std::pair<TSector, TSector>> percents;
  for (const TMappingPair& pair : mapping)
    if (pair.role == 2) percents.emplace_back(work.SectorByName(PercentFieldName(pair)), work.SectorByName(pair.layerField));
  {
    // The percent is the new share of the old value, not an increment: 110 over a value of 200
    // gives 110 * 200 / 100 = 220. A null percent means that no operation set one for this record,
    // and its value stays.
    TPumpedHook hook(work, [&percents](TStaticSet&, RecBuf record, int, int) {
      for (const auto& [percent, value] : percents)
        if (!percent.IsNull(record)) value.SetFloat(record, percent.AsFloat(record) * value.AsFloat(record) / 100);
    });
    const bool budget = BothHaveBudget(*rows, data);
    rows->Last();
    std::string keyList = rows->IsEmpty() ? std::string() : rows->FieldByName("Ключи").AsString();
    // The budget has to be in the key list as well as among the pairs added below, otherwise rows
    // of different budgets would match each other.
    if (budget) keyList += ",BudgetRef";
    std::string options = BuildIndexingOptions(call, mapping, keyList);
    if (budget) options += ";BudgetRef=BudgetRef";
    if (switches.mark) options += ";UpdateGroupIndex=UpdateGroupIndex";
    work.GroupData(rows.get(), options);
  }
  // The old rows go out only here, after the grouping succeeded, so an error raised earlier leaves
  // the layer as it was.
  data.Clear();
  data.PumpData(work, UpdateStatus::Unmodified);
}

void TCreatePercentFieldsController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TCreatePercentFieldsController";
  CheckRequiredParams(kSender, params, {"Операция.ИсходныеДанные"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Операция.ИсходныеДанные");
  const std::string alias = layer->GetDescription()->Get_Alias();
  ComPtr<IList> bindings = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName)->GetEntityList(kOperationBindingsLayer);
  ComPtr<IList> percentParams = MakeCom<TArrayList>();
  for (int32_t i = 0; i < bindings->Size(); ++i) {
    auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(i).Get());
    // Only bindings of operation type 1 made for this layer's alias count; records of another kind
    // are skipped by the null test.
    if (!binding || binding->GetOperationType() != 1 || binding->GetLayerAlias() != alias) continue;
    ComPtr<IList> own = binding->GetParams();
    for (int32_t k = 0; own && k < own->Size(); ++k)
      if (auto param = QueryAs<IOperationBindingParamRecord>(own->Get(k).Get()); param && param->GetParamName() == "Маппинг.Параметры")
        percentParams->Add(own->Get(k));
  }
  // Works from the declared bindings alone, with no extra keys or mapping. The names follow
  // PercentFieldName, so TIndexingController finds these fields in the structure it copies and
  // does not add them again.
  AddPercentFields(*layer->GetData(), BuildOperationMapping(percentParams.Get(), "", ""));
}

void TModificationsController::Execute(IParamValues* params) {
  const TOperationCall call = ReadOperationParams("TModificationsController", *params);
  // Read first, so an incomplete binding raises before the data of the layer is touched.
  const TBindingMappings mappings = ReadBindingMappings(call);
  TStaticSet& data = *call.layer->GetData();
  TSector id = data.SectorByName("ID");
  // New rows get a temporary ID and the described defaults.
  TPumpedHook hook(data, [id, defaults = CollectDefaultFields(*call.layer)](TStaticSet& set, RecBuf record, int, int) {
    if (id.IsNull(record)) {
      // The temporary ID is the negated place of the record, counted from 1: index 0 gives -1,
      // index 4 gives -5. A record not yet in the list gets the number after the last one, so with
      // four records it is -5.
      const auto& order = set.RecordBuffers();
      id.SetInteger(record, -(std::find(order.begin(), order.end(), record) - order.begin() + 1));
    }
    // Defaults fill null fields only, so a value the mapping brought in is kept.
    for (const auto& [field, text] : defaults)
      if (field.IsNull(record)) field.SetString(record, text);
  });
  TOperationSwitches switches = ReadOperationSwitches(*call.layer, *params);
  ComPtr<ILayer> rows = OpenLayerDataOfOperations(call.descriptionLayer, call.operationIDs, switches.extraVariables.Get());
  TStaticSet& source = *rows->GetData();
  // Has to precede the building of options below, which uses the extra mapping as this call leaves
  // it.
  AddRegistryFields(*params, call, source, switches.extraMapping);
  GroupOperationRows(data, source, switches.collapse,
                     switches.collapse ? BuildRelativeChangeOptions(mappings.keys, mappings.params, mappings.values,
                                                                    switches.extraKeys, switches.extraMapping,
                                                                    BothHaveBudget(source, data), switches.mark)
                                       : std::string());
  // Recalculation is on unless the caller turns it off. A caller that does so has to recalculate
  // the layer itself, or computed and looked-up fields keep their earlier values.
  if (OptionalBoolParam(*params, "ВыполнитьРазыменовки", true)) RecalculateLayer(*call.layer);
}

void TNoteController::Execute(IParamValues* params) {
  const TOperationCall call = ReadOperationParams("TNoteController", *params);
  const TBindingMappings mappings = ReadBindingMappings(call);
  // From here the course is that of TModificationsController without the hook for temporary IDs
  // and defaults: merged notes add no rows that would need them.
  TOperationSwitches switches = ReadOperationSwitches(*call.layer, *params);
  ComPtr<ILayer> rows = OpenLayerDataOfOperations(call.descriptionLayer, call.operationIDs, switches.extraVariables.Get());
  TStaticSet& data = *call.layer->GetData();
  TStaticSet& source = *rows->GetData();
  AddRegistryFields(*params, call, source, switches.extraMapping);
  GroupOperationRows(data, source, switches.collapse,
                     switches.collapse ? BuildNoteOptions(mappings.keys, mappings.params, mappings.values,
                                                          switches.extraKeys, switches.extraMapping,
                                                          BothHaveBudget(source, data))
                                       : std::string());
  // Unlike in TModificationsController, no parameter can switch this off.
  RecalculateLayer(*call.layer);
}

// --- Registration ----------------------------------------------------------------------------

void RegisterModificationOperationControllers() {
  // Controllers are looked up by these texts at run time, so a changed name fails at the caller
  // and not when building.
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Поправки.Операции.Индексирование", MakeCom<TIndexingController>());
  registrator->RegisterInstance("Платформа.Поправки.Операции.ОтносительныеИзменения", MakeCom<TModificationsController>());
  registrator->RegisterInstance("Платформа.Поправки.Операции.СозданиеПроцентныхПолей", MakeCom<TCreatePercentFieldsController>());
  registrator->RegisterInstance("Платформа.Поправки.Операции.Примечание", MakeCom<TNoteController>());
  registrator->RegisterInstance("Платформа.Поправки.ПолучитьДанные", MakeCom<TGetRequestsContent>());
  registrator->RegisterInstance("Платформа.Поправки.ПолучитьОперации", MakeCom<TGetRequestsOperations>());
  registrator->RegisterInstance("Платформа.Поправки.ПолучитьЗаявки", MakeCom<TGetRequests>());
}

namespace {
// Adapts ConnectModificationHandlers to the signature of a layer connection; the context is not
// needed.
void ConnectAmendmentHandlers(ILayer& layer, const TLayerConnectionContext&) { ConnectModificationHandlers(layer); }
}  // namespace

void RegisterModificationControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Поправки.ПрименитьВставку", MakeCom<TApplyInsertedByKeysController>());
  registrator->RegisterInstance("Платформа.Поправки.ПрименитьИзменение", MakeCom<TApplyModifiedByKeysController>());
  registrator->RegisterInstance("Платформа.Поправки.ПрименитьУдаление", MakeCom<TApplyDeletedByKeysController>());
  registrator->RegisterInstance("Платформа.Поправки.СохранитьИзмененияСлояВПоправку", MakeCom<TSaveModificationController>());
  registrator->RegisterInstance("РеестрПоправок.Документы.РедактироватьПоправкиВМодальномОкне",
                                MakeCom<TModificationShowEditor>());
  registrator->RegisterInstance("РеестрПоправок.Документы.ПоказатьДанныеВМодальномОкне", MakeCom<TModificationShowResult>());
  registrator->RegisterInstance("РеестрПоправок.Документы.СоздатьИнтерфейсКакДетализацию",
                                MakeCom<TModificationCreateItfAsDetail>());
  registrator->RegisterInstance("Платформа.Поправки.ЗапретРедактированияКлючевыхПолей", MakeCom<TModificationCanModifyField>());
  registrator->RegisterInstance("Платформа.Поправки.ПроверитьУникальностьКлючей", MakeCom<TModificationCheckUniqueKeys>());
  registrator->RegisterInstance("Платформа.Поправки.ПолучениеИндексаКартинкиПоправки",
                                MakeCom<TGetImageIndexForModification>());
  // Through this slot data layers get their handlers; without it a plain query would read
  // amendment rows among the base rows.
  SetLayerConnection("ConnectAmendmentHandlers", &ConnectAmendmentHandlers);
}

}  // namespace mv
