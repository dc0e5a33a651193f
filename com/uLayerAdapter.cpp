/*
 * Presents an engine layer as an automation object. A call by name is resolved through one table
 * whose entries convert the arguments, call the wrapped layer and wrap layers it returns in new
 * adapters. In the other direction, automation layers, variables and data sets passed in are
 * turned back into engine objects. Calculation from sources, control runs and grouping through a
 * buffer take several steps and use helpers that the object factory creates by name. One thing is
 * carried between calls here: SetControlSources stores sources that the next ControlLayerData
 * takes.
 */
#include "com/uLayerAdapter.h"

#include <algorithm>

#include "com/uAdapterConversions.h"
#include "engine/components/uComValueConversion.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookFormItf.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/layer/uLayerBufferItf.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerAdapter";
constexpr const char* kCastFailure = "Переданный объект не является слоем";
constexpr const char* kFilterDetailCastFailure = "FilterDetailForCaption: Не могу привести переданный слой к ILayer!";
constexpr const char* kGroupDataAutoSource = "ILayer::GroupDataAuto: В Source передан неподходящий объект";
constexpr const char* kLocateForBufferPrefix = "Ошибка при поиске записи по ключам буфера: \r\n";
// The merge of one control run into the results, and of the results back into the layer.
constexpr const char* kCollectControlResults =
    "insert=true;default=false;keys=ID;ID=ID;ControlResult=Max(ControlResult);"
    "ControlMessage=Sum((ControlMessage=\"\")?(\"\"):(ControlMessage + \",\"))";
// The reverse of the mapping above: here the collected results are the source and the layer's
// rows, matched by ID, are the target.
constexpr const char* kApplyControlResults =
    "insert=false;default=false;keys=ID;ID=ID;ControlResult=ControlResult;ControlMessage=ControlMessage";
constexpr int32_t kControlFailed = 3;
// The target of a control run may be edited (the checker writes its results into it).
constexpr uint8_t kControlEditMode = 2;
// Drops bit 7 when the mode is read: a stored 0x82 reads as 2. The Put entry does not apply the
// mask, so a script that reads the mode and writes it back also clears that bit.
constexpr int32_t kEditModeMask = 0x7F;

enum TLayerDataAction { laInsert = 1, laModify = 2, laDelete = 3 };

using Args = TAutomationArgs;

// An optional text argument; empty when the caller left it out.
std::string OptionalText(const Variant& value) { return value.IsMissing() ? std::string() : value.AsString(); }

// Raises when the factory is not registered, so callers use the result at once without a test.
ComPtr<ILayerBufferFactory> BufferFactory() {
  auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
  if (!factory) throw EClassNotSupported(kLayerBufferFactoryName);
  return factory;
}

// The combined kind lets one helper both read properties such as "Data" and call methods such as
// "GetKeyValues", whichever way the object implements the name.
Variant CallByName(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

// An object that does not offer IDispatch raises `message`; the result is therefore never null,
// and callers dereference it directly.
ComPtr<IDispatch> RequireDispatch(const Variant& value, const char* message) {
  auto object = QueryAs<IDispatch>(value.IfUnknown());
  if (!object) throw EBaseException(kSender, message);
  return object;
}

}  // namespace

TLayerAdapter::TLayerAdapter(IAdapterOwner* owner, ComPtr<ILayer> layer)
    : ComImplements(owner), layer_(std::move(layer)) {
  // The test looks at the member because the parameter has been moved from by now. The other
  // methods use `layer_` without testing it and depend on this.
  if (!layer_) throw EIllegalArgumentException(kSender, "Не задан слой", "Create");
}

// Short entries forward straight to the layer; those that need several steps call a method of the
// adapter. Layers returned by the engine go through Wrap, so the script gets an adapter or nil. In
// a Put entry the new value is the last argument: args[0] for "EditMode", but args[1] for
// "Attribute", where args[0] is the attribute's name.
const TAutomationTable<TLayerAdapter>& TLayerAdapter::AutomationMembers() {
  using A = TLayerAdapter;
  // Built once, at the first call, and then shared by all layer adapters; the entries must
  // therefore take everything from the adapter passed in and capture nothing.
  static const auto table =
      TAutomationTable<A>("ILayer")
          .Member("Manager", &A::ManagerMember)
          .Member("LayerId", [](A& a, Args) { return a.layer_->GetLayerID(); })
          .Member("Description",
                  [](A& a, Args) { return MakeLayerDescriptionAdapter(a.Owner(), a.layer_->GetDescription()); })
          .Member("Customizer", [](A& a, Args) { return MakeLayerCustomizerAdapter(a.Owner(), a.Customizer()); })
          .Member("LayerData", [](A& a, Args) { return a.LayerData(); })
          .Member("Clone", [](A& a, Args) { return a.Wrap(a.layer_->Clone().As<ILayer>()); })
          .Member("Open", [](A& a, Args) { a.layer_->Open(nullptr, false); })
          .Member("OpenWithCalculate", [](A& a, Args) { a.layer_->Open(nullptr, true); })
          .Member("OpenEmpty", [](A& a, Args) { a.layer_->OpenEmpty(); })
          .Member("Calculate", [](A& a, Args) { a.layer_->CalculateSimple(); })
          .Member("CalculateFromSource", [](A& a, Args args) { a.CalculateFromSource(args[0]); })
          .Member("InnerObject", [](A& a, Args) { return ObjectHandleOf(a.layer_.Get()); })
          .Member("Commit", [](A& a, Args) { a.layer_->CommitUpdates(false); })
          .Member("Rollback", [](A& a, Args) { a.layer_->Rollback(false); })
          .Member("IsCalculatedLayer", [](A& a, Args) { return a.layer_->IsCalculatedLayer(); })
          .Member("SelectData", [](A& a, Args args) { a.layer_->Open(OptionalVariables(args[0]).Get(), true); })
          .Member("ShowModal", [](A& a, Args args) { return a.ShowModal(OptionalText(args[0]), args[1]); })
          .Member("EditMode", [](A& a, Args) { return int32_t{a.Customizer()->GetEditMode()} & kEditModeMask; })
          .Put("EditMode", [](A& a, Args args) { a.Customizer()->SetEditMode(static_cast<uint8_t>(args[0].AsInt32())); })
          .Member("CreateLayerCalculator",
                  [](A& a, Args) {
                    return MakeLayerCalculatorAdapter(a.Owner(), std::make_unique<TLayerCalculator>(a.layer_));
                  })
          .Member("CheckData", [](A& a, Args) { return a.layer_->CheckData(); })
          .Member("ControlLayerData",
                  [](A& a, Args args) { return a.ControlLayerData(args[0].AsString(), args[1].AsInt32()); })
          .Member("ContextParams", [](A& a, Args) { return a.layer_->GetContextParams(); })
          .Member("BeginUpdates", [](A& a, Args) { a.layer_->BeginUpdates(); })
          .Member("EndUpdates", [](A& a, Args) { a.layer_->EndUpdates(); })
          .Member("GetDetail", [](A& a, Args args) { return a.Wrap(a.layer_->GetDetail(args[0].AsString(), false, false)); })
          .Member("GetCaption", [](A& a, Args) { return a.Wrap(a.layer_->GetCaption()); })
          .Member("GetDetailsNames", [](A& a, Args) { return a.layer_->GetDetailsNames(0); })
          .Member("GetExtendedContext", [](A& a, Args) { return a.layer_->GetExtendedContext(); })
          .Member("DoControl", [](A& a, Args args) { return a.DoControl(args[0], args[1], args[2].AsBool()); })
          .Member("FireEvent", [](A& a, Args args) { a.FireEvent(args[0].AsString(), args[1]); })
          .Member("LocateForDetail", [](A& a, Args args) { return a.LocateForDetail(args[0]); })
          .Member("IsFixedLineLayer", [](A& a, Args) { return a.layer_->IsFixedLineLayer(); })
          .Member("DisableEvents", [](A& a, Args args) { a.layer_->DisableEvents(args[0].AsString()); })
          .Member("EnableEvents", [](A& a, Args args) { a.layer_->EnableEvents(args[0].AsString()); })
          .Member("GetDetailByID",
                  [](A& a, Args args) { return a.Wrap(a.layer_->GetDetailByID(args[0].AsInt64(), args[1].AsString())); })
          .Member("DeleteDetailByID",
                  [](A& a, Args args) { a.layer_->DeleteDetailByID(args[0].AsInt64(), args[1].AsString()); })
          .Member("UpdatesPending", [](A& a, Args) { return a.layer_->GetUpdatesPending(); })
          .Member("IsGeneralized", [](A& a, Args) { return a.layer_->GetDescription()->IsGeneralized(); })
          .Member("HasChangedDetails",
                  [](A& a, Args args) { return a.layer_->HasChangedDetails(args[0].AsString(), args[1].AsInt64()); })
          .Member("IsMultiBudget", [](A& a, Args) { return a.layer_->GetDescription()->IsMultiBudget(); })
          .Member("GetOptions", [](A& a, Args) { return int32_t{a.layer_->GetLayerOptions()}; })
          .Member("SetOptions", [](A& a, Args args) { return a.SetOptions(args[0].AsInt32()); })
          .Member("SetControlSources",
                  [](A& a, Args args) { a.controlSources_ = EngineLayerMap(OptionalVariables(args[0]).Get()); })
          .Member("SolverCache", [](A& a, Args) { return CacheView(a.Owner(), a.layer_->SolverCache().Get()); })
          .Member("GetHandbookForRecord", [](A& a, Args args) { return a.GetHandbookForRecord(args[0].AsString(), args[1]); })
          .Member("FilterDetailForCaption", [](A& a, Args args) { a.FilterDetailForCaption(args[0].AsString(), args[1]); })
          .Member("ReplaceConstsInText", [](A& a, Args args) { return a.layer_->ReplaceConstsInText(args[0].AsString()); })
          .Member("EntityManager", [](A& a, Args) { return a.layer_->GetEntityManager(); })
          .Put("EntityManager", [](A& a, Args args) { a.layer_->SetEntityManager(args[0].IfUnknown()); })
          .Member("GroupDataAuto",
                  [](A& a, Args args) { a.GroupDataAuto(args[0], args[1].AsString(), args[2].AsInt32()); })
          .Member("CreateBuffer", [](A& a, Args args) { return a.CreateBuffer(args[0].AsInt32()); })
          .Member("GroupDataFromBuffer", [](A& a, Args args) { a.GroupDataFromBuffer(args[0], args[1].AsInt32()); })
          .Member("DeleteAllData", [](A& a, Args) { a.DeleteAllData(); })
          .Member("LocateForBuffer", [](A& a, Args args) { return a.LocateForBuffer(args[0], args[1].AsInt32()); })
          .Member("GroupDataInternal", [](A& a, Args args) { a.GroupDataInternal(args[0].AsString()); })
          .Member("CanAction", [](A& a, Args args) { return a.CanAction(args[0].AsInt32(), OptionalText(args[1])); })
          .Member("Attribute", [](A& a, Args args) { return a.Attributes()->GetAttribute(args[0].AsString()); })
          .Put("Attribute", [](A& a, Args args) { a.Attributes()->SetAttribute(args[0].AsString(), args[1]); });
  return table;
}

// A request for ILayer is answered by the engine layer itself, so engine code given an adapter
// gets the real layer. Later queries on that pointer go to the engine layer, not to this adapter.
// A null `out` is left to the base class.
HRESULT TLayerAdapter::QueryInterface(const GUID& iid, void** out) {
  if (out && iid == ILayer::IID) return layer_->QueryInterface(iid, out);
  return ComImplements::QueryInterface(iid, out);
}

bool TLayerAdapter::Equals(IObject* other) {
  if (!other) return false;
  // The other side judges: an automation layer through the engine object behind it.
  if (auto implementator = QueryAs<ILayerImplementator>(other)) {
    // Taking the other adapter's native layer first means that two adapters around one layer
    // compare engine layer with engine layer. An implementator whose native layer is no object
    // compares as unequal.
    auto inner = QueryAs<IObject>(implementator->GetNativeLayer().IfUnknown());
    return inner && inner->Equals(layer_.Get());
  }
  return other->Equals(layer_.Get());
}

std::string TLayerAdapter::ToString() { return "TLayerAdapter"; }
// This reaches through to the engine layer, so it affects everyone who holds that layer, not just
// this adapter.
void TLayerAdapter::Finalize() { layer_->Finalize(); }
// The copy is a new adapter around a cloned engine layer; it is taken out of the variant that Wrap
// builds for scripts.
ComPtr<IObject> TLayerAdapter::Clone() { return QueryAs<IObject>(Wrap(layer_->Clone().As<ILayer>()).IfUnknown()); }
int32_t TLayerAdapter::HashCode() { return layer_->HashCode(); }
std::string TLayerAdapter::GetClass() { return layer_->GetClass(); }
std::string TLayerAdapter::GetInternalObjectName() { return layer_->GetInternalObjectName(); }
void TLayerAdapter::SetInternalObjectName(const std::string& name) { layer_->SetInternalObjectName(name); }

// The two getters give the two faces of one layer: the automation object for scripts and the
// engine layer for engine code. Equals relies on the second.
Variant TLayerAdapter::GetImplementator() { return Variant(ComPtr<IDispatch>(static_cast<IDispatchById*>(this))); }
Variant TLayerAdapter::GetNativeLayer() { return Variant(layer_); }

// A missing layer becomes an empty object in the variant, so a detail or caption that does not
// exist reaches the script as nil instead of raising.
Variant TLayerAdapter::Wrap(ComPtr<ILayer> layer) const {
  if (!layer) return Variant(ComPtr<IUnknown>());
  return Variant(MakeLayerAdapter(Owner(), std::move(layer)));
}

// Attributes are a separate interface that a layer may lack; this raises then, so both "Attribute"
// entries can use the result directly.
ComPtr<ILayerAttributes> TLayerAdapter::Attributes() const {
  auto attributes = layer_.As<ILayerAttributes>();
  if (!attributes) throw EBaseException(kSender, "Слой не хранит атрибуты", "Attribute");
  return attributes;
}

// Raises for a layer without a customizer, which lets the edit mode entries and CanAction chain
// calls on the result.
ComPtr<ILayerCustomizer> TLayerAdapter::Customizer() const {
  auto customizer = layer_->GetCustomizer();
  if (!customizer) throw EBaseException(kSender, "У слоя нет настройщика", "Customizer");
  return customizer;
}

ComPtr<IDispatch> TLayerAdapter::LayerData() {
  TStaticSet* data = layer_->GetData();
  if (!data) throw EBaseException(kSender, "У слоя нет данных", "LayerData");
  // GetData returns a plain pointer that carries no ownership, so the layer goes along as a
  // counted reference.
  return GetDataSetAdapter(nullptr, *data, ComPtr<IUnknown>(layer_));
}

// All sources are prepared before the calculation starts, so a bad one raises while this layer is
// still unchanged. Each variable's name becomes the key of its source in the map. Without
// variables the calculation still runs, with an empty map.
void TLayerAdapter::CalculateFromSource(const Variant& sourceLayers) {
  auto sources = MakeCom<TInterfaceMap>();
  if (ComPtr<IVariables> variables = OptionalVariables(sourceLayers)) {
    for (int32_t i = 0; i < variables->Count(); ++i) {
      // A source is an automation layer; its InnerObject reaches the engine layer.
      auto source = RequireDispatch(variables->ValueAt(i), kCastFailure);
      // The handle is the 64-bit number that the "InnerObject" entry of an adapter returns; one
      // that does not resolve to a layer raises below.
      auto layer = ComPtr<ILayer>(ResolveHandleAs<ILayer>(CallByName(*source, "InnerObject").AsInt64()));
      if (!layer) throw EBaseException(kSender, kCastFailure, "CalculateFromSource");
      // The calculation works on a copy, so the caller's source stays as it is.
      auto copy = layer->Clone().As<ILayer>();
      copy->OpenEmpty();
      // The copy has to be opened before it can take rows. They enter as unmodified, so they do
      // not look like insertions waiting for a commit.
      copy->GetData()->PumpData(*layer->GetData(), UpdateStatus::Unmodified);
      sources->Put(variables->NameAt(i), copy);
    }
  }
  layer_->Calculate(nullptr, sources.Get(), false);
}

// "*" counts as all described controls just when it is the whole text; in "*,A" it is looked up as
// an alias like any other. Listed aliases keep their order, and one named twice gives its ID
// twice, so that control runs twice.
std::vector<int32_t> TLayerAdapter::ControlLayerIDs(const std::string& controlAlias) {
  std::vector<int32_t> ids;
  if (controlAlias == "*") {
    auto controls = layer_->GetDescription()->GetControlDescription();
    for (controls->First(); !controls->Eof(); controls->Next()) ids.push_back(controls->Get_ControlRef());
    return ids;
  }
  ComPtr<ILayersManager> manager = Owner()->EngineManager();
  for (const std::string& alias : ReadCommaList(controlAlias)) {
    const int32_t id = manager->GetLayerID(alias, true);
    // Stop at the first unknown alias: no control runs under an ID that names no layer.
    if (id == -1) throw EBaseException(kSender, "ControlLayerData: не найден контрольный слой \"" + alias + "\"");
    ids.push_back(id);
  }
  return ids;
}

bool TLayerAdapter::ControlLayerData(const std::string& controlAlias, int32_t showForm) {
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  if (!checker) throw EClassNotSupported(kLayerCheckerName);
  auto form = CreateObjectAs<IControlForm>(kControlFormName);
  // A missing form is tolerated when showForm is 0, since the controls can run without one. With 1
  // the form is shown, and with 2 it is also told to show all.
  if (!form && showForm != 0) throw EClassNotSupported(kControlFormName);
  if (form) form->SetShowAll(showForm == 2);

  TStaticSet results;
  // The field names must match those in the two mapping texts, which refer to them by name.
  results.AddField("ID", FieldType::Integer);
  results.AddField("ControlResult", FieldType::Integer);
  results.AddField("ControlMessage", FieldType::String, 8192);
  results.Open();

  // The aliases are resolved before the stored sources are taken. An unknown alias therefore
  // raises with the sources still in place, and a corrected call can use them.
  const std::vector<int32_t> ids = ControlLayerIDs(controlAlias);
  // The sources serve this one call.
  ComPtr<IInterfaceMap> sources = std::move(controlSources_);
  TStaticSet& data = *layer_->GetData();
  for (int32_t id : ids) {
    checker->ControlLayer(layer_.Get(), id, form.Get(), showForm != 0, sources.Get(), kControlEditMode, nullptr);
    // Each run writes its outcome into the layer's own rows, so it must be collected before the
    // next control overwrites it. Max keeps the highest result: a row that gets 1 from one control
    // and 3 from another ends with 3. Each message that is not empty is added with a comma after
    // it.
    results.GroupData(&data, kCollectControlResults);
  }

  bool passed = true;
  // With no collected rows, as when no control was named, nothing is written back and the run
  // counts as passed.
  if (results.RecordCount() > 0) {
    for (results.First(); !results.Eof(); results.Next())
      if (results.FieldByName("ControlResult").AsInteger() == kControlFailed) passed = false;
    // Written back after the last run, so the layer shows the combined outcome of all controls and
    // not that of the last one. This happens whether or not the controls passed.
    data.GroupData(&results, kApplyControlResults);
  }
  return passed;
}

// Unlike ControlLayerData, this runs one control given as a layer, with sources passed in the
// call; stored control sources are neither used nor cleared. The arguments are converted first, so
// a wrong object raises before the checker is created.
bool TLayerAdapter::DoControl(const Variant& controlLayer, const Variant& sources, bool analysis) {
  ComPtr<IInterfaceMap> sourceMap = EngineLayerMap(OptionalVariables(sources).Get());
  ComPtr<ILayer> control = RequireEngineLayer(controlLayer, kCastFailure);
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  if (!checker) throw EClassNotSupported(kLayerCheckerName);
  return checker->CalculateControl(analysis, layer_.Get(), control.Get(), sourceMap.Get());
}

int32_t TLayerAdapter::ShowModal(const std::string& caption, const Variant& params) {
  auto form = CreateObjectAs<IHandbookForm>(kHandbookFormName);
  if (!form) throw EClassNotSupported(kHandbookFormName);
  auto options = MakeCom<TParamValues>();
  if (ComPtr<IVariables> given = OptionalVariables(params))
    for (int32_t i = 0; i < given->Count(); ++i) options->Set_Value(given->NameAt(i), given->ValueAt(i));
  // Set after the copied parameters, so the caption argument replaces a "Заголовок" among them,
  // even when the caption was left out and is empty.
  options->Set_AsString("Заголовок", caption);
  // The guard's scope spans the modal call on the next line, so it must be declared before it and
  // ends after the form has closed, also when the form raises.
  TFocusGuard focus;
  return form->ShowHandbook(layer_.Get(), options.Get());
}

// Parameters travel both ways: they are copied into engine values, the handlers may change those,
// and the result is copied back into the caller's variables. If a handler's exception comes
// through, the copy back is skipped and the variables keep their old values. Without variables the
// event gets null.
void TLayerAdapter::FireEvent(const std::string& eventName, const Variant& params) {
  ComPtr<IVariables> variables = OptionalVariables(params);
  ComPtr<IParamValues> values = variables ? VariablesToParamValues(variables.Get()) : ComPtr<IParamValues>();
  layer_->Get_ConnectionPoints()->FireEvent(eventName, values.Get());
  if (variables) ParamValuesToVariables(values.Get(), variables);
}

bool TLayerAdapter::LocateForDetail(const Variant& detail) {
  // No object simply means not found, while an object that is not a layer raises.
  if (!detail.IfUnknown()) return false;
  return layer_->LocateForDetail(RequireEngineLayer(detail, kCastFailure).Get());
}

// `found` is the caller's second argument, used as an output. It is set to 0 at the start, so it
// is defined on every return. The handbook comes back even when the record was not located in it;
// a nil result means there is no such handbook.
Variant TLayerAdapter::GetHandbookForRecord(const std::string& handbookName, Variant& found) {
  found = Variant(int32_t{0});
  bool located = false;
  ComPtr<ILayer> handbook = layer_->FindHandbookForRecord(handbookName, kNoBuffer, located);
  if (!handbook) return Variant(ComPtr<IUnknown>());
  if (located) found = Variant(int32_t{1});
  return Wrap(std::move(handbook));
}

void TLayerAdapter::FilterDetailForCaption(const std::string& detailPath, const Variant& layer) {
  std::string path = detailPath;
  // Dots become commas so that the comma list reader can split the path: "A.B.C" gives A, B and C.
  // Commas in the path separate names too.
  std::replace(path.begin(), path.end(), '.', ',');
  std::vector<std::string> names = ReadCommaList(path);
  if (names.empty()) throw EBaseException(kSender, "FilterDetailForCaption: не задан путь к детали");
  ComPtr<ILayer> reached = layer_;
  // Walks all names but the last, since the final detail is named to the layer that owns it. For
  // "A.B.C" it goes through A and B and then filters C there; for "A" the loop does not run and
  // this layer does the filtering.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    reached = reached->GetDetail(names[i], false, false);
    if (!reached) throw EBaseException(kSender, "FilterDetailForCaption: деталь \"" + names[i] + "\" не найдена");
  }
  ComPtr<ILayer> target = RequireEngineLayer(layer, kFilterDetailCastFailure);
  reached->FilterDetailForCaption(target.Get(), names.back());
}

// Returns the options in force before the change, so a caller can restore them with a second call.
// The low eight bits are kept: 0x101 sets 1.
int32_t TLayerAdapter::SetOptions(int32_t flags) {
  const int32_t previous = layer_->GetLayerOptions();
  layer_->SetLayerOptions(static_cast<uint8_t>(flags & 0xFF));
  return previous;
}

// The field name matters just for a modification; the other actions ignore it. An action number
// outside 1 to 3 is answered with false, not with an error.
bool TLayerAdapter::CanAction(int32_t action, const std::string& fieldName) {
  switch (action) {
    case laInsert:
      return Customizer()->CanInsert();
    case laModify:
      return Customizer()->CanModifyField(fieldName, layer_->GetData(), true);
    case laDelete:
      return Customizer()->CanDelete();
    default:
      return false;
  }
}

void TLayerAdapter::DeleteAllData() {
  TStaticSet& data = *layer_->GetData();
  data.First();
  // A row that stays in view (a set showing its deleted rows) is stepped over, so every row is
  // visited once.
  while (!data.Eof() && data.RecordCount() > 0) {
    const int count = data.RecordCount();
    const RecBuf row = data.CurrentRecord();
    data.Delete();
    // Deleting normally removes the row and leaves the cursor on the following one, so a step here
    // would skip a row. With rows A, B, C the count falls from 3 to 2 and B is current. If the
    // count is still 3 and A is still current, the row stayed in view and the cursor has to be
    // moved, or the loop would not end.
    if (data.RecordCount() == count && data.CurrentRecord() == row) data.Next();
  }
}

Variant TLayerAdapter::CreateBuffer(int32_t copyData) {
  return Variant(BufferFactory()->CreateBuffer(layer_.Get(), copyData));
}

void TLayerAdapter::GroupDataFromBuffer(const Variant& buffer, int32_t flags) {
  // An object without the internal buffer interface is passed over: the layer stays unchanged and
  // no error is raised.
  if (auto internal = QueryAs<ILayerBufferInternal>(buffer.IfUnknown())) internal->GroupFromBuffer(layer_.Get(), flags);
}

// Works in three steps: make a buffer from this layer, group the source into the buffer's data by
// `mapping`, then group the buffer back into the layer under `flags`. An unsuitable source raises
// before the buffer exists. Without a source the middle step is skipped, but the buffer still goes
// back into the layer.
void TLayerAdapter::GroupDataAuto(const Variant& source, const std::string& mapping, int32_t flags) {
  ComPtr<IDispatch> sourceData;
  if (source.IfUnknown()) {
    // A data set adapter is used as it is. A layer is recognised next, and its data set gets an
    // adapter for the call, because the buffer's "GroupData" is reached through automation and
    // needs an automation object.
    if (DataSetOfAdapter(source.IfUnknown())) {
      sourceData = QueryAs<IDispatch>(source.IfUnknown());
    } else if (ComPtr<ILayer> layer = EngineLayerOf(source.IfUnknown())) {
      sourceData = GetDataSetAdapter(nullptr, *layer->GetData(), ComPtr<IUnknown>(layer));
    } else {
      throw EBaseException(kSender, kGroupDataAutoSource, "GroupDataAuto");
    }
  }
  Variant buffer = CreateBuffer(3);
  auto bufferData = QueryAs<IDispatch>(CallByName(*RequireDispatch(buffer, kCastFailure), "Data").IfUnknown());
  if (sourceData && bufferData) CallByName(*bufferData, "GroupData", {Variant(sourceData), Variant(mapping)});
  GroupDataFromBuffer(buffer, flags);
}

bool TLayerAdapter::LocateForBuffer(const Variant& buffer, int32_t options) {
  try {
    auto object = RequireDispatch(buffer, kCastFailure);
    const Variant values = CallByName(*object, "GetKeyValues", {Variant(true)});
    std::string keys = CallByName(*object, "GetKeys").AsString();
    // The buffer lists its keys with commas, while Locate gets them separated by semicolons: "A,B"
    // becomes "A;B". The values stay in the order in which the buffer gave them, which has to
    // match the keys.
    std::replace(keys.begin(), keys.end(), ',', ';');
    LocateOptions locate;
    // Bit 0 ignores case and bit 1 allows partial keys, so 3 asks for both and 0 for an exact
    // match.
    locate.caseInsensitive = (options & 1) != 0;
    locate.partialKey = (options & 2) != 0;
    return layer_->GetData()->Locate(keys, values, locate);
  } catch (const std::exception& error) {
    // Everything above is inside the try, so a buffer that is no automation object is reported
    // with the same prefix as a failed search. A record that is not found is no error and returns
    // false.
    throw EBaseException(kSender, kLocateForBufferPrefix + std::string(error.what()), "LocateForBuffer");
  }
}

void TLayerAdapter::GroupDataInternal(const std::string& mapping) {
  // Passes the adapter itself, not the wrapped layer as CreateBuffer does.
  BufferFactory()->GroupDataInternal(this, mapping);
}

}  // namespace mv
