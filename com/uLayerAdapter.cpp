#include "com/uLayerAdapter.h"

#include <algorithm>

#include "com/uAdapterConversions.h"
#include "engine/components/uComValueConversion.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/layer/uLayerBufferItf.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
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
constexpr const char* kApplyControlResults =
    "insert=false;default=false;keys=ID;ID=ID;ControlResult=ControlResult;ControlMessage=ControlMessage";
constexpr int32_t kControlFailed = 3;
// The target of a control run may be edited (the checker writes its results into it).
constexpr uint8_t kControlEditMode = 2;
constexpr int32_t kEditModeMask = 0x7F;

enum TLayerDataAction { laInsert = 1, laModify = 2, laDelete = 3 };

using Args = std::span<Variant>;

// An argument a caller may leave out: Empty, or the omitted-argument marker.
bool Given(Args args, size_t index) { return index < args.size() && !args[index].IsMissing() && !args[index].IsEmpty(); }

std::string Text(Args args, size_t index) { return Given(args, index) ? args[index].AsString() : std::string(); }

ComPtr<ILayerBufferFactory> BufferFactory() {
  auto factory = CreateObjectAs<ILayerBufferFactory>(kLayerBufferFactoryName);
  if (!factory) throw EClassNotSupported(kLayerBufferFactoryName);
  return factory;
}

Variant CallByName(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

ComPtr<IDispatch> RequireDispatch(const Variant& value, const char* message) {
  auto object = QueryAs<IDispatch>(value.IfUnknown());
  if (!object) throw EBaseException(kSender, message);
  return object;
}

}  // namespace

TLayerAdapter::TLayerAdapter(IAdapterOwner* owner, ComPtr<ILayer> layer)
    : ComImplements(owner), layer_(std::move(layer)) {
  if (!layer_) throw EIllegalArgumentException(kSender, "Не задан слой", "Create");
}

const TDispatchTable<TLayerAdapter>& TLayerAdapter::DispatchMembers() {
  using A = TLayerAdapter;
  static const auto table =
      TDispatchTable<A>()
          .Property("Manager", 0, &A::ManagerMember)
          .Property("LayerId", 0, [](A& a, Args) { return Variant(a.layer_->GetLayerID()); })
          .Property("Description", 0,
                    [](A& a, Args) { return Variant(MakeLayerDescriptionAdapter(a.Owner(), a.layer_->GetDescription())); })
          .Property("Customizer", 0,
                    [](A& a, Args) { return Variant(MakeLayerCustomizerAdapter(a.Owner(), a.Customizer())); })
          .Property("LayerData", 0, [](A& a, Args) { return Variant(a.LayerData()); })
          .Method("Clone", 0, 0, [](A& a, Args) { return a.Wrap(a.layer_->Clone().As<ILayer>()); })
          .Method("Open", 0, 0,
                  [](A& a, Args) {
                    a.layer_->Open(nullptr, false);
                    return Variant();
                  })
          .Method("OpenWithCalculate", 0, 0,
                  [](A& a, Args) {
                    a.layer_->Open(nullptr, true);
                    return Variant();
                  })
          .Method("OpenEmpty", 0, 0,
                  [](A& a, Args) {
                    a.layer_->OpenEmpty();
                    return Variant();
                  })
          .Method("Calculate", 0, 0,
                  [](A& a, Args) {
                    a.layer_->CalculateSimple();
                    return Variant();
                  })
          .Method("CalculateFromSource", 1, 1, [](A& a, Args args) { return a.CalculateFromSource(args[0]); })
          .Property("InnerObject", 0, [](A& a, Args) { return Variant(ObjectHandleOf(a.layer_.Get())); })
          .Method("Commit", 0, 0,
                  [](A& a, Args) {
                    a.layer_->CommitUpdates(false);
                    return Variant();
                  })
          .Method("Rollback", 0, 0,
                  [](A& a, Args) {
                    a.layer_->Rollback(false);
                    return Variant();
                  })
          .Method("IsCalculatedLayer", 0, 0, [](A& a, Args) { return Variant(a.layer_->IsCalculatedLayer()); })
          .Method("SelectData", 0, 1,
                  [](A& a, Args args) {
                    ComPtr<IVariables> params = Given(args, 0) ? OptionalVariables(args[0]) : ComPtr<IVariables>();
                    a.layer_->Open(params.Get(), true);
                    return Variant();
                  })
          .Method("ShowModal", 0, 2,
                  [](A&, Args) -> Variant {
                    throw ENotImplemented(kSender, "Показ слоя в форме справочника недоступен: экранные формы не подключены",
                                          "ShowModal");
                  })
          .Property(
              "EditMode", 0,
              [](A& a, Args) { return Variant(int32_t{a.Customizer()->GetEditMode()} & kEditModeMask); },
              [](A& a, Args, const Variant& value) { a.Customizer()->SetEditMode(static_cast<uint8_t>(value.AsInt32())); })
          .Method("CreateLayerCalculator", 0, 0,
                  [](A& a, Args) {
                    return Variant(MakeLayerCalculatorAdapter(a.Owner(), std::make_unique<TLayerCalculator>(a.layer_)));
                  })
          .Method("CheckData", 0, 0, [](A& a, Args) { return Variant(a.layer_->CheckData()); })
          .Method("ControlLayerData", 1, 2,
                  [](A& a, Args args) {
                    return Variant(a.ControlLayerData(args[0].AsString(), Given(args, 1) ? args[1].AsInt32() : 0));
                  })
          .Property("ContextParams", 0, [](A& a, Args) { return Variant(a.layer_->GetContextParams()); })
          .Method("BeginUpdates", 0, 0,
                  [](A& a, Args) {
                    a.layer_->BeginUpdates();
                    return Variant();
                  })
          .Method("EndUpdates", 0, 0,
                  [](A& a, Args) {
                    a.layer_->EndUpdates();
                    return Variant();
                  })
          .Method("GetDetail", 1, 1,
                  [](A& a, Args args) { return a.Wrap(a.layer_->GetDetail(args[0].AsString(), false, false)); })
          .Method("GetCaption", 0, 0, [](A& a, Args) { return a.Wrap(a.layer_->GetCaption()); })
          .Method("GetDetailsNames", 0, 0, [](A& a, Args) { return Variant(a.layer_->GetDetailsNames(0)); })
          .Method("GetExtendedContext", 0, 0, [](A& a, Args) { return Variant(a.layer_->GetExtendedContext()); })
          .Method("DoControl", 3, 3,
                  [](A& a, Args args) { return Variant(a.DoControl(args[0], args[1], args[2].AsBool())); })
          .Method("FireEvent", 1, 2,
                  [](A& a, Args args) {
                    a.FireEvent(args[0].AsString(), Given(args, 1) ? args[1] : Variant());
                    return Variant();
                  })
          .Method("LocateForDetail", 1, 1, [](A& a, Args args) { return Variant(a.LocateForDetail(args[0])); })
          .Method("IsFixedLineLayer", 0, 0, [](A& a, Args) { return Variant(a.layer_->IsFixedLineLayer()); })
          .Method("DisableEvents", 1, 1,
                  [](A& a, Args args) {
                    a.layer_->DisableEvents(args[0].AsString());
                    return Variant();
                  })
          .Method("EnableEvents", 1, 1,
                  [](A& a, Args args) {
                    a.layer_->EnableEvents(args[0].AsString());
                    return Variant();
                  })
          .Method("GetDetailByID", 2, 2,
                  [](A& a, Args args) { return a.Wrap(a.layer_->GetDetailByID(args[0].AsInt64(), args[1].AsString())); })
          .Method("DeleteDetailByID", 2, 2,
                  [](A& a, Args args) {
                    a.layer_->DeleteDetailByID(args[0].AsInt64(), args[1].AsString());
                    return Variant();
                  })
          .Property("UpdatesPending", 0, [](A& a, Args) { return Variant(a.layer_->GetUpdatesPending()); })
          .Method("IsGeneralized", 0, 0, [](A& a, Args) { return Variant(a.layer_->GetDescription()->IsGeneralized()); })
          .Method("IsMultiBudget", 0, 0, [](A& a, Args) { return Variant(a.layer_->GetDescription()->IsMultiBudget()); })
          .Method("HasChangedDetails", 1, 2,
                  [](A& a, Args args) {
                    return Variant(a.layer_->HasChangedDetails(args[0].AsString(), Given(args, 1) ? args[1].AsInt64() : -1));
                  })
          .Method("GetOptions", 0, 0, [](A& a, Args) { return Variant(int32_t{a.layer_->GetLayerOptions()}); })
          .Method("SetOptions", 1, 1, [](A& a, Args args) { return Variant(a.SetOptions(args[0].AsInt32())); })
          .Method("SetControlSources", 1, 1,
                  [](A& a, Args args) {
                    a.controlSources_ = EngineLayerMap(OptionalVariables(args[0]).Get());
                    return Variant();
                  })
          .Property("SolverCache", 0,
                    [](A& a, Args) { return Variant(CacheView(a.Owner(), a.layer_->SolverCache().Get())); })
          .Method("GetHandbookForRecord", 1, 2,
                  [](A& a, Args args) { return a.GetHandbookForRecord(args[0].AsString(), args.size() > 1 ? &args[1] : nullptr); })
          .Method("FilterDetailForCaption", 2, 2,
                  [](A& a, Args args) {
                    a.FilterDetailForCaption(args[0].AsString(), args[1]);
                    return Variant();
                  })
          .Method("ReplaceConstsInText", 1, 1,
                  [](A& a, Args args) { return Variant(a.layer_->ReplaceConstsInText(args[0].AsString())); })
          .Property(
              "EntityManager", 0, [](A& a, Args) { return Variant(a.layer_->GetEntityManager()); },
              [](A& a, Args, const Variant& value) { a.layer_->SetEntityManager(value.IfUnknown()); })
          .Method("GroupDataAuto", 2, 3,
                  [](A& a, Args args) {
                    a.GroupDataAuto(args[0], args[1].AsString(), Given(args, 2) ? args[2].AsInt32() : 0);
                    return Variant();
                  })
          .Method("CreateBuffer", 0, 1, [](A& a, Args args) { return a.CreateBuffer(Given(args, 0) ? args[0].AsInt32() : 0); })
          .Method("GroupDataFromBuffer", 2, 2,
                  [](A& a, Args args) {
                    a.GroupDataFromBuffer(args[0], args[1].AsInt32());
                    return Variant();
                  })
          .Method("DeleteAllData", 0, 0,
                  [](A& a, Args) {
                    a.DeleteAllData();
                    return Variant();
                  })
          .Method("LocateForBuffer", 1, 2,
                  [](A& a, Args args) { return Variant(a.LocateForBuffer(args[0], Given(args, 1) ? args[1].AsInt32() : 1)); })
          .Method("GroupDataInternal", 1, 1,
                  [](A& a, Args args) {
                    a.GroupDataInternal(args[0].AsString());
                    return Variant();
                  })
          .Method("CanAction", 1, 2,
                  [](A& a, Args args) { return Variant(a.CanAction(args[0].AsInt32(), Text(args, 1))); })
          .Property(
              "Attribute", 1,
              [](A& a, Args args) { return a.layer_.As<ILayerAttributes>()->GetAttribute(args[0].AsString()); },
              [](A& a, Args index, const Variant& value) {
                a.layer_.As<ILayerAttributes>()->SetAttribute(index[0].AsString(), value);
              });
  return table;
}

HRESULT TLayerAdapter::QueryInterface(const GUID& iid, void** out) {
  if (out && iid == ILayer::IID) return layer_->QueryInterface(iid, out);
  return ComImplements::QueryInterface(iid, out);
}

bool TLayerAdapter::Equals(IObject* other) {
  if (!other) return false;
  // The other side judges: an automation layer through the engine object behind it.
  if (auto implementator = QueryAs<ILayerImplementator>(other)) {
    auto inner = QueryAs<IObject>(implementator->GetNativeLayer().IfUnknown());
    return inner && inner->Equals(layer_.Get());
  }
  return other->Equals(layer_.Get());
}

std::string TLayerAdapter::ToString() { return "TLayerAdapter"; }
void TLayerAdapter::Finalize() { layer_->Finalize(); }
ComPtr<IObject> TLayerAdapter::Clone() { return QueryAs<IObject>(Wrap(layer_->Clone().As<ILayer>()).IfUnknown()); }
int32_t TLayerAdapter::HashCode() { return layer_->HashCode(); }
std::string TLayerAdapter::GetClass() { return layer_->GetClass(); }
std::string TLayerAdapter::GetInternalObjectName() { return layer_->GetInternalObjectName(); }
void TLayerAdapter::SetInternalObjectName(const std::string& name) { layer_->SetInternalObjectName(name); }

Variant TLayerAdapter::GetImplementator() { return Variant(ComPtr<IDispatch>(this)); }
Variant TLayerAdapter::GetNativeLayer() { return Variant(layer_); }

ComPtr<IConnectionPoints> TLayerAdapter::EventTarget() { return layer_->Get_ConnectionPoints(); }

Variant TLayerAdapter::Wrap(ComPtr<ILayer> layer) const {
  if (!layer) return Variant(ComPtr<IUnknown>());
  return Variant(MakeLayerAdapter(Owner(), std::move(layer)));
}

ComPtr<ILayerCustomizer> TLayerAdapter::Customizer() const {
  auto customizer = layer_->GetCustomizer();
  if (!customizer) throw EBaseException(kSender, "У слоя нет настройщика", "Customizer");
  return customizer;
}

ComPtr<IDispatch> TLayerAdapter::LayerData() {
  TStaticSet* data = layer_->GetData();
  if (!data) throw EBaseException(kSender, "У слоя нет данных", "LayerData");
  return GetDataSetAdapter(nullptr, *data, ComPtr<IUnknown>(layer_));
}

Variant TLayerAdapter::CalculateFromSource(const Variant& sourceLayers) {
  auto sources = MakeCom<TInterfaceMap>();
  if (ComPtr<IVariables> variables = OptionalVariables(sourceLayers)) {
    for (int32_t i = 0; i < variables->Count(); ++i) {
      // A source is an automation layer; its InnerObject reaches the engine layer.
      auto source = RequireDispatch(variables->ValueAt(i), kCastFailure);
      auto layer = ComPtr<ILayer>(ResolveHandleAs<ILayer>(CallByName(*source, "InnerObject").AsInt64()));
      if (!layer) throw EBaseException(kSender, kCastFailure, "CalculateFromSource");
      // The calculation works on a copy, so the caller's source stays as it is.
      auto copy = layer->Clone().As<ILayer>();
      copy->OpenEmpty();
      copy->GetData()->PumpData(*layer->GetData(), UpdateStatus::Unmodified);
      sources->Put(variables->NameAt(i), copy);
    }
  }
  layer_->Calculate(nullptr, sources.Get(), false);
  return {};
}

std::vector<int32_t> TLayerAdapter::ControlLayerIDs(const std::string& controlAlias) {
  std::vector<int32_t> ids;
  if (controlAlias == "*") {
    auto controls = layer_->GetDescription()->GetControlDescription();
    for (controls->First(); !controls->Eof(); controls->Next()) ids.push_back(controls->Get_ControlRef());
    return ids;
  }
  ComPtr<ILayersManager> manager = Owner()->EngineManager();
  for (const std::string& alias : ReadCommaList(controlAlias)) ids.push_back(manager->GetLayerID(alias, true));
  return ids;
}

bool TLayerAdapter::ControlLayerData(const std::string& controlAlias, int32_t showForm) {
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  if (!checker) throw EClassNotSupported(kLayerCheckerName);
  auto form = CreateObjectAs<IControlForm>(kControlFormName);
  if (!form && showForm != 0) throw EClassNotSupported(kControlFormName);
  if (form) form->SetShowAll(showForm == 2);

  TStaticSet results;
  results.AddField("ID", FieldType::Integer);
  results.AddField("ControlResult", FieldType::Integer);
  results.AddField("ControlMessage", FieldType::String, 8192);
  results.Open();

  const std::vector<int32_t> ids = ControlLayerIDs(controlAlias);
  // The sources serve this one call.
  ComPtr<IInterfaceMap> sources = std::move(controlSources_);
  TStaticSet& data = *layer_->GetData();
  for (int32_t id : ids) {
    checker->ControlLayer(layer_.Get(), id, form.Get(), showForm != 0, sources.Get(), kControlEditMode, nullptr);
    results.GroupData(&data, kCollectControlResults);
  }

  bool passed = true;
  if (results.RecordCount() > 0) {
    for (results.First(); !results.Eof(); results.Next())
      if (results.FieldByName("ControlResult").AsInteger() == kControlFailed) passed = false;
    data.GroupData(&results, kApplyControlResults);
  }
  return passed;
}

bool TLayerAdapter::DoControl(const Variant& controlLayer, const Variant& sources, bool analysis) {
  ComPtr<IInterfaceMap> sourceMap = EngineLayerMap(OptionalVariables(sources).Get());
  ComPtr<ILayer> control = RequireEngineLayer(controlLayer, kCastFailure);
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  if (!checker) throw EClassNotSupported(kLayerCheckerName);
  return checker->CalculateControl(analysis, layer_.Get(), control.Get(), sourceMap.Get());
}

void TLayerAdapter::FireEvent(const std::string& eventName, const Variant& params) {
  ComPtr<IVariables> variables = OptionalVariables(params);
  ComPtr<IParamValues> values = variables ? VariablesToParamValues(variables.Get()) : ComPtr<IParamValues>();
  EventTarget()->FireEvent(eventName, values.Get());
  if (variables) ParamValuesToVariables(values.Get(), variables);
}

bool TLayerAdapter::LocateForDetail(const Variant& detail) {
  if (!detail.IfUnknown()) return false;
  return layer_->LocateForDetail(RequireEngineLayer(detail, kCastFailure).Get());
}

Variant TLayerAdapter::GetHandbookForRecord(const std::string& handbookName, Variant* found) {
  if (found) *found = Variant(int32_t{0});
  ComPtr<ILayer> handbook = layer_->GetHandbookForRecord(handbookName, layer_->GetData()->CurrentRecord());
  if (!handbook) return Variant(ComPtr<IUnknown>());
  // Found: the handbook stands on the record that belongs to the layer's current record.
  TStaticSet* rows = handbook->GetData();
  if (found && rows && rows->Active() && !rows->IsEmpty() && !rows->Eof()) *found = Variant(int32_t{1});
  return Wrap(std::move(handbook));
}

void TLayerAdapter::FilterDetailForCaption(const std::string& detailPath, const Variant& layer) {
  std::string path = detailPath;
  std::replace(path.begin(), path.end(), '.', ',');
  std::vector<std::string> names = ReadCommaList(path);
  if (names.empty()) throw EBaseException(kSender, "FilterDetailForCaption: не задан путь к детали");
  ComPtr<ILayer> reached = layer_;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    reached = reached->GetDetail(names[i], false, false);
    if (!reached) throw EBaseException(kSender, "FilterDetailForCaption: деталь \"" + names[i] + "\" не найдена");
  }
  ComPtr<ILayer> target = RequireEngineLayer(layer, kFilterDetailCastFailure);
  reached->FilterDetailForCaption(target.Get(), names.back());
}

int32_t TLayerAdapter::SetOptions(int32_t flags) {
  const int32_t previous = layer_->GetLayerOptions();
  layer_->SetLayerOptions(static_cast<uint8_t>(flags & 0xFF));
  return previous;
}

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
    if (data.RecordCount() == count && data.CurrentRecord() == row) data.Next();
  }
}

Variant TLayerAdapter::CreateBuffer(int32_t copyData) {
  return Variant(BufferFactory()->CreateBuffer(layer_.Get(), copyData));
}

void TLayerAdapter::GroupDataFromBuffer(const Variant& buffer, int32_t flags) {
  if (auto internal = QueryAs<ILayerBufferInternal>(buffer.IfUnknown())) internal->GroupFromBuffer(layer_.Get(), flags);
}

void TLayerAdapter::GroupDataAuto(const Variant& source, const std::string& mapping, int32_t flags) {
  ComPtr<IDispatch> sourceData;
  if (source.IfUnknown()) {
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
    std::replace(keys.begin(), keys.end(), ',', ';');
    LocateOptions locate;
    locate.caseInsensitive = (options & 1) != 0;
    locate.partialKey = (options & 2) != 0;
    return layer_->GetData()->Locate(keys, values, locate);
  } catch (const std::exception& error) {
    throw EBaseException(kSender, kLocateForBufferPrefix + std::string(error.what()), "LocateForBuffer");
  }
}

void TLayerAdapter::GroupDataInternal(const std::string& mapping) {
  BufferFactory()->GroupDataInternal(this, mapping);
}

}  // namespace mv
