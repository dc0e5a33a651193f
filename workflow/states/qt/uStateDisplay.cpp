/*
 * Turns the state code of a workflow document into something visible: a picture index with a hint,
 * a bound side picture, or a state name in a grid. Each Execute first checks its parameters, then
 * converts them to typed interfaces, so a missing or wrong one stops the call before anything
 * changes. The name path loads the workflow's states into a small lookup set, and both the grid
 * column and the data's change handler read names from that set through StateName. The picture
 * path builds a bind, stores it in the caller's cache and connects it once its objects are set.
 */
#include "workflow/states/qt/uStateDisplay.h"

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictures.h"
#include "workflow/states/qt/uGridParam.h"
#include "workflow/states/uLayerStatefulDocument.h"

namespace mv {

namespace {

constexpr const char* kStatePicturesBind = "Платформа.Состояния.Аспекты.БоковыеКартинкиВнутренний";
constexpr uint32_t kStateTitleOptions = 0x2C;
constexpr uint32_t kEditableOption = 0x1;
constexpr uint32_t kNotCopiedOption = 0x200;
constexpr int32_t kButtonFaceColor = static_cast<int32_t>(0x8000000F);
constexpr int32_t kStateColumnWidth = 110;

template <class I>
ComPtr<I> ParamAs(IParamValues* params, const char* name, const char* what) {
  return SupportsOrRaise<I>(params->Get_AsItf(name).Get(), what);
}

// The picture collection a parameter holds: the object, or its object handle (binds carry it as
// a boxed integer).
ComPtr<IPictureResource> PicturesParam(IParamValues* params, const char* name) {
  // The type of the value decides the route: a number is resolved as a handle and cross-cast to
  // IUnknown, while anything else is read as an interface. A handle that resolves to no such
  // object raises an error instead of passing a null on.
  const Variant value = params->Get_Value(name);
  if (!value.IsNumeric()) return ParamAs<IPictureResource>(params, name, "IPictureResource");
  auto* object = dynamic_cast<IUnknown*>(ResolveHandle(value.AsInt64()));
  if (!object) RaiseBadHandle(value.AsInt64());
  return SupportsOrRaise<IPictureResource>(object, "IPictureResource");
}

// The name of the state of that code; nothing when the set has no such code.
std::optional<std::string> StateName(TStaticSet& states, const Variant& code) {
  // Null and empty codes are answered before the search. Locate moves the set's current record and
  // the name is then read from that record, so callers must not count on the position of `states`
  // after this call.
  if (code.IsNullOrEmpty() || !states.Locate("Code", code)) return std::nullopt;
  return states.FieldByName("Name").AsString();
}

// Reloads the lookup set from the workflow. The set is closed and reopened first because one
// instance may run Execute repeatedly over the same set.
void FillStates(TStaticSet& states, IStateWorkflow& workflow) {
  states.Close();
  states.Open();
  ComPtr<IList> list = workflow.Get_States();
  for (int32_t i = 0; i < list->Size(); ++i) {
    auto state = QueryAs<IState>(list->Get(i));
    states.Append();
    states.FieldByName("Code").SetAsInteger(state->Get_Code());
    states.FieldByName("Name").SetAsString(state->Get_Name());
    states.Post();
  }
  states.SetIndexFieldNames("Code");
}

void AddStateColumn(TCoolGrid& grid, const std::shared_ptr<TStaticSet>& states) {
  TGridColumn& column = grid.GetActiveColumns().Add();
  column.fieldName = kDocStateField;
  column.name = kDocStateField;
  column.caption = kStateColumnCaption;
  // The title bits are added to whatever the new column already has, whereas the options below
  // also lose a bit: options of 0x3, for example, become 0x202, no longer editable and marked as
  // not copied.
  column.titleOptions |= kStateTitleOptions;
  column.readOnly = true;
  column.options = (column.options & ~kEditableOption) | kNotCopiedOption;
  column.color = kButtonFaceColor;
  column.width = kStateColumnWidth;
  // The lambda holds its own shared pointer to the set, so a later FillStates on that set changes
  // what the column shows without touching the column. An unknown code gives an empty text.
  column.displayText = [states](TField& field) { return StateName(*states, field.Value()).value_or(std::string()); };
  grid.GetActiveColumns().Changed();
}

// Writes the names into every row through the store, so no row counts as changed by it.
void FillStateNames(TStaticSet& data, TStaticSet& states) {
  // Both sectors are looked up once, before the loop, and then addressed by record, so the loop
  // needs no current row in `data`. StateName does move the position in `states`.
  TSector codes = data.SectorByName(kDocStateField);
  TSector names = data.SectorByName(kStateNameField);
  data.DisableControls();
  try {
    for (RecBuf record : data.VisibleRecords()) names.SetString(record, StateName(states, codes.AsVariant(record)).value_or(std::string()));
    data.Synchronize();
    data.First();
  } catch (...) {
    // Controls are enabled again on the failing path too, before the error goes on; otherwise the
    // grid would stay detached from its data.
    data.EnableControls();
    throw;
  }
  data.EnableControls();
}

}  // namespace

void TGetImageIndexController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "КоллекцияКартинок", "СхемаДокументооборота"});
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  ComPtr<IPictureResource> pictures = PicturesParam(params, "КоллекцияКартинок");
  auto workflow = ParamAs<IStateWorkflow>(params, "СхемаДокументооборота", "IStateWorkflow");
  // With no current record there is no document to ask for a state. Returning here, or below for
  // an unknown state, leaves both answers unset, so the caller must cope with their absence.
  if (!layer->GetData() || layer->GetData()->RecordCount() == 0) return;
  ComPtr<IState> state = workflow->GetStateByCode(GetLayerStatefulDocument(layer.Get(), workflow.Get())->GetStateCode());
  if (!state) return;
  params->Set_Value("Индекс", Variant(int32_t{pictures->IndexOfPicture(state->Get_PictureName())}));
  params->Set_Value("Хинт", Variant(state->Get_Name()));
}

void TAddSidePicturesMetaData::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаБоковыхКартинок", "СхемаСостояний", "ПутьВРеестре", "Кэш", "Слой"});
  auto schema = ParamAs<ISidePicturesSchema>(params, "СхемаБоковыхКартинок", "ISidePicturesSchema");
  auto workflow = ParamAs<IStateWorkflow>(params, "СхемаСостояний", "IStateWorkflow");
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  const std::string path = params->Get_AsString("ПутьВРеестре");
  ComPtr<IPictureResource> pictures;
  // A factory error and a null result end in the same message below, which names the registry path
  // the user can check.
  try {
    pictures = CreateObjectAs<IPictureResource>(std::string(kPictureListsCaption) + "." + path);
  } catch (const std::exception&) {
    pictures = nullptr;
  }
  if (!pictures)
    throw EBaseException(ClassName(), "Не удалось получить коллекцию картинок из ветки реестра : " + path,
                         "TAddSidePicturesMetaData");
  ComPtr<TSidePicture> picture = TSidePicture::CreateWithImages("SidePicturesForStates", pictures->Images());
  schema->AddPicture(picture.Get());
  ComPtr<IObjectsBindDef> definition = FindBindDef(kStatePicturesBind);
  if (!definition) throw EBaseException(ClassName(), std::string("Не удалось найти связь ") + kStatePicturesBind, "Perform");
  ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
  // The bind is otherwise held only by a local variable, so the cache entry is what keeps it once
  // Execute returns.
  cache->Put("SidePicturesBind", Variant(bind), true);
  bind->Set_Obj("Объект", QueryAs<IObject>(picture));
  bind->Set_Obj("Слой", QueryAs<IObject>(layer));
  bind->Set_Obj("СхемаСостояний", QueryAs<IObject>(workflow));
  // The collection travels as its integer handle, the form PicturesParam accepts as a number. The
  // reference cast throws if the collection is no HandleOwner.
  bind->Set_Obj("КоллекцияКартинок", MakeCom<TIntegerValue>(dynamic_cast<HandleOwner&>(*pictures).ObjectHandle()));
  bind->Set_Obj("ПутьВРеестре", MakeCom<TStringValue>(path));
  bind->Connect();
}

void TAddDereferenceStateFldControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Грид", "СхемаСостояний"});
  TCoolGrid& grid = GridOfParam(params, "Грид");
  auto workflow = ParamAs<IStateWorkflow>(params, "СхемаСостояний", "IStateWorkflow");
  // The fields are defined once per instance. Later calls refill the same set, so closures made
  // earlier see the new names.
  if (!states_) {
    states_ = std::make_shared<TStaticSet>();
    states_->AddField("Code", FieldType::Integer);
    states_->AddField("Name", FieldType::String, 255);
  }
  FillStates(*states_, *workflow);
  if (!grid.ColumnByFieldName(kDocStateField)) AddStateColumn(grid, states_);

  TStaticSet* data = grid.GetActiveDataSet();
  // The column above needs no data, so it is added even when the grid has no active set yet; the
  // steps below do need one.
  if (!data) return;
  if (!data->FindField(kStateNameField)) {
    TField& name = data->AddField(kStateNameField, FieldType::String, kStateNameSize);
    name.SetDisplayLabel(kStateNameField);
  }
  TField* code = data->FindField(kDocStateField);
  if (!code) return;
  // A local copy is captured because naming the member in the lambda would capture `this` and tie
  // the handler to this controller's lifetime.
  std::shared_ptr<TStaticSet> states = states_;
  code->OnChange = [states](TField& field) {
    field.DataSet()->FieldByName(kStateNameField).SetAsString(StateName(*states, field.Value()).value_or(std::string()));
  };
  // The handler covers only later changes of the code, so the rows already loaded get their names
  // here.
  if (data->Active()) FillStateNames(*data, *states_);
}

}  // namespace mv
