/*
 * Serves automation callers with layers, copies of layer data, controllers and settings, on top of
 * the engine's layers manager. SetProject binds the object: it takes the manager, counts itself as
 * a user and publishes itself to the project's host, and DoDone undoes this in reverse. Calls by
 * name go through the member table to short handlers or to the methods below. Those that need the
 * engine reach it through Manager(), which raises while nothing is bound. Layers go out wrapped in
 * adapters made for this object, and row data goes out as copies that the caller's adapter owns.
 */
#include "com/uLayersMan.h"

#include "com/uUniReportDereferences.h"
#include "engine/components/uComValueConversion.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uSystemProperties.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostItemInterfaces.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayersMan";

// A variables collection passed as an argument: none for Null, Empty or an omitted argument.
ComPtr<IVariables> VariablesArgument(const Variant& value, const char* member) {
  // Absence is accepted, but a wrong value is not: a string or an object without IVariables raises
  // below, with the calling member's name in the message.
  if (value.IsNullOrEmpty() || value.IsMissing()) return {};
  auto variables = value.IfUnknown() ? value.AsInterface<IVariables>() : ComPtr<IVariables>();
  if (!variables) throw EBaseException(kSender, std::string(member) + ": параметры не являются набором переменных", member);
  return variables;
}

// A copy of the rows of `source` with its fields, every row unchanged, kept as cached updates.
std::unique_ptr<TStaticSet> CopyOfData(TStaticSet& source) {
  // The options and fields are set before Open, and the rows are pumped once the set is open. The
  // copy has storage of its own, so the source may be closed or destroyed afterwards.
  auto copy = std::make_unique<TStaticSet>();
  copy->SetOptions(SetOptions::CachedUpdates);
  copy->AssignFields(source);
  copy->Open();
  copy->PumpData(source, UpdateStatus::Unmodified);
  return copy;
}

// Unlike VariablesArgument, this has no optional case: a value that yields no layer raises under
// the calling member's name.
ComPtr<ILayer> EngineLayerArgument(const Variant& value, const char* member) {
  auto layer = value.AsInterface<ILayer>();
  if (!layer) throw EBaseException(kSender, std::string(member) + ": объект не является слоем", member);
  return layer;
}
}  // namespace

TLayersMan::TLayersMan() : ComImplements("TLayersMan") {}

// Covers an object destroyed without DoDone, where the host would otherwise be left with a pointer
// to a dead object. If the interface is already withdrawn, this does nothing.
TLayersMan::~TLayersMan() { Publish(false); }

const TAutomationTable<TLayersMan>& TLayersMan::AutomationMembers() {
  using Self = TLayersMan;
  using Args = TAutomationArgs;
  // Built on the first call and shared by all instances, so the handlers capture nothing and are
  // given the object as `self`.
  static const auto table =
      TAutomationTable<TLayersMan>("ILayersMan")
          .Member("GetLayerData",
                  [](Self& self, Args args) { return self.GetLayerData(args[0].AsString(), args[1], false); })
          .Member("InsertData", [](Self& self, Args args) { self.InsertData(args[0], args[1]); })
          // Checking data against a control is not built: say so instead of reporting success.
          .Member("ControlData",
                  [](Self&, Args) -> Variant {
                    throw EComError(E_NOTIMPL, "TLayersMan.ControlData: проверка данных слоя не реализована", kSender);
                  })
          .Member("LayerPrototype",
                  [](Self& self, Args args) { return MakeLayerAdapter(&self, self.Manager().GetPrototype(args[0])); })
          .Member("GetLayerIDByAlias",
                  [](Self& self, Args args) { return self.Manager().GetLayerID(args[0].AsString(), true); })
          .Member("EnumStore",
                  [](Self& self, Args) { return MakeEnumStoreAdapter(&self, self.Manager().GetEnumStore()); })
          .Member("GetLayerNamedData",
                  [](Self& self, Args args) { return self.GetLayerData(args[0].AsString(), args[1], true); })
          .Member("CreateLayer",
                  [](Self& self, Args args) {
                    // The number is passed on as an integer Variant, where CreateLayerByAlias
                    // passes text. There is also no test for a register here, so the result is
                    // wrapped by MakeLayerAdapter in either case.
                    return MakeLayerAdapter(&self, self.Manager().CreateLayer(Variant(args[0].AsInt32())));
                  })
          .Member("CreateLayerByAlias", [](Self& self, Args args) { return self.CreateLayerByAlias(args[0].AsString()); })
          .Member("RefreshCache", [](Self& self, Args) { self.Manager().RefreshCache(); })
          .Member("RegisterPrototype",
                  [](Self& self, Args args) { self.RegisterPrototype(args[0], args[1].AsBoolOr(false)); })
          // The layer's own dereference object, or the project's for anything that is no layer.
          .Member("GetMapper",
                  [](Self& self, Args args) {
                    ComPtr<ILayer> layer = EngineLayerOf(args[0].IfUnknown());
                    return Variant(ComPtr<IUnknown>(GetReportDereferences(self.EngineManager(), layer.Get())));
                  })
          .Member("CreateLayerByAliasEx",
                  [](Self& self, Args args) {
                    // The second argument is cut to eight bits, so 257 arrives as 1. Values are
                    // expected to lie within 0 to 255.
                    return MakeLayerAdapter(&self, self.Manager().CreateLayerEx(Variant(args[0].AsString()),
                                                                               static_cast<uint8_t>(args[1].AsInt32())));
                  })
          .Member("CreateNewAdapter",
                  [](Self& self, Args args) {
                    return MakeLayerAdapter(&self, EngineLayerArgument(args[0], "CreateNewAdapter"));
                  })
          .Member("PerformController",
                  [](Self& self, Args args) {
                    self.PerformController(args[0].AsString(), VariablesArgument(args[1], "PerformController"));
                  })
          .Member("SystemProperties", [](Self&, Args args) { return SystemProperties().Get(args[0].AsString()); })
          .Member("GetControlConditions", [](Self& self, Args args) { return self.GetControlConditions(args[0].AsInt32()); })
          .Member("GetMaskForAppliedType",
                  [](Self& self, Args args) {
                    return self.Manager().GetMaskForApplyedType(args[0].AsString(), args[1].AsString());
                  })
          .Member("ChangeAppliedTypeInDescriptor", [](Self& self, Args args) { self.ChangeAppliedTypeInDescriptor(args[0]); })
          .Member("GetAppliedTypeIDByName",
                  [](Self& self, Args args) { return self.Manager().AppliedTypes().GetAppliedTypeIDByName(args[0].AsString()); })
          .Member("GetBudgetsList", [](Self& self, Args) { return self.GetBudgetsList(); })
          .Member("IsMultiBudgetOn", [](Self&, Args) { return IsMultiBudgetEnabled(); })
          .Member("SetLayerLog",
                  [](Self&, Args args) {
                    // Neither setting belongs to this object, so a call through one instance
                    // affects logging for the others as well.
                    Log::SetLevel(args[0].AsInt32());
                    // Parameters are shown only for a number above 0: 1 turns them on, while 0, -1
                    // or an omitted argument turns them off.
                    Log::SetShowParams(!args[1].IsMissing() && args[1].AsInt32Or(0) > 0);
                  })
          .Member("PerformController1",
                  [](Self& self, Args args) { return self.PerformController1(args[0].AsString(), args[1], args[2]); })
          .Member("GetAppliedTypeProperty",
                  [](Self& self, Args args) {
                    return self.Manager().AppliedTypes().GetAppliedTypeProperty(args[0].AsInt32(), args[1].AsString());
                  })
          .Member("CreateNewRegisterAdapter",
                  [](Self& self, Args args) {
                    // Checked before the adapter is built so that the error names this member; the
                    // adapter's constructor would refuse the object too, but with its own general
                    // text.
                    if (!args[0].AsInterface<ILayerRegister>())
                      throw EBaseException(kSender, "CreateNewRegisterAdapter: объект не является регистром",
                                           "CreateNewRegisterAdapter");
                    // Handed out through the register's own interface, the other face of the adapter.
                    ComPtr<IDispatch> adapter = MakeLayerRegisterAdapter(&self, args[0].AsUnknown());
                    void* out = nullptr;
                    // A failed query raises here, before Attach could take over a null pointer.
                    CheckHResult(adapter->QueryInterface(layers_tlb::FindInterface("ILayerRegister")->iid, &out));
                    // QueryInterface has already counted a reference for the caller, so Attach
                    // adopts it without adding another. The local `adapter` is released on return,
                    // and the face keeps the adapter object alive.
                    return ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));
                  })
          .Member("Variables",
                  [](Self& self, Args args) { return GetManagerVariable(self.Manager(), args[0].AsString()); })
          .Put("Variables", [](Self& self, Args args) { SetManagerVariable(self.Manager(), args[0].AsString(), args[1]); })
          .Member("CheckVariable",
                  [](Self& self, Args args) { return CheckManagerVariable(self.Manager(), args[0].AsString()); });
  return table;
}

// --- binding ---

void TLayersMan::SetProject(ComPtr<IUnknown> project) {
  Publish(false);  // from the project it was bound to until now
  // The old project must still be in place during the withdrawal above, because Publish finds the
  // host through Project().
  TProjectAutoObject::SetProject(project);
  // The engine manager is taken only once. Binding to a second project keeps it and adds no second
  // user, which matches the single ReleaseUser in DoDone.
  if (project && !manager_) {
    ComPtr<ILayersManager> manager = GetLayersManager(project.Get());
    // The members below need the concrete engine class, not just the interface. Another
    // implementation gives null here and is refused.
    manager_ = ComPtr<TLayersManager>(dynamic_cast<TLayersManager*>(manager.Get()));
    if (!manager_)
      throw EBaseException(kSender, "TLayersMan.SetProject: менеджер слоёв проекта недоступен", "SetProject");
    // Counted only after the check, so a refused manager is left without a user that nobody would
    // release.
    manager_->AddUser();
  }
  // With a null project after an earlier binding, Publish finds no host and returns, and the
  // object stays unpublished with its manager kept.
  if (manager_) Publish(true);
}

bool TLayersMan::DoDone(int32_t parameter) {
  // Withdrawal comes first, while the project is still known and the manager still attached, so
  // that nobody can obtain the object from the host during shutdown.
  Publish(false);
  if (manager_) {
    // Moving the pointer out empties manager_ before ReleaseUser runs. A second DoDone therefore
    // releases nothing, and a call that comes in meanwhile gets the error from Manager(). The
    // local reference keeps the manager alive until the release is done.
    ComPtr<TLayersManager> manager = std::move(manager_);
    manager->ReleaseUser();
  }
  return TProjectAutoObject::DoDone(parameter);
}

// Moves between the published and withdrawn states; asking for the current state does nothing, so
// callers need not check it first.
void TLayersMan::Publish(bool publish) {
  if (publish == published_) return;
  auto items = Project() ? Project().As<IHostItemInterfaces>() : ComPtr<IHostItemInterfaces>();
  // Without a project, or with one that is no interface host, published_ stays as it was, so a
  // later call can try again.
  if (!items) return;
  // Going through IDispatch fixes which base supplies the IUnknown pointer, so the host sees the
  // same pointer at publication and at withdrawal.
  IUnknown* self = static_cast<IDispatch*>(this);
  if (publish)
    items->PublishInterface(kILayersManIID, self);
  else
    items->WithdrawInterface(kILayersManIID, self);
  // Set only after the host call has returned: if that call raises, the flag still tells the
  // earlier state.
  published_ = publish;
}

// The common gate to the engine: members that go through it fail with a clear error before
// SetProject and after DoDone, not on a null pointer.
TLayersManager& TLayersMan::Manager() {
  if (!manager_) throw EBaseException(kSender, "TLayersMan: менеджер слоёв не подключён к проекту", "Manager");
  return *manager_;
}

ComPtr<ILayersManager> TLayersMan::EngineManager() { return ComPtr<ILayersManager>(&Manager()); }

// --- members ---

Variant TLayersMan::GetLayerData(const std::string& layerName, const Variant& params, bool namedEnums) {
  ComPtr<ILayer> layer = Manager().CreateLayer(Variant(layerName));
  // Both automation members share this method, so the flag also selects the name used in the error
  // for bad parameters. Omitted parameters open the layer with a null collection.
  ComPtr<IVariables> context = VariablesArgument(params, namedEnums ? "GetLayerNamedData" : "GetLayerData");
  layer->Open(context.Get(), true);
  std::unique_ptr<TStaticSet> copy;
  if (namedEnums) {
    // The set filled by CalcEnums lives only in this block, so its rows must be copied before the
    // block ends.
    TStaticSet named;
    layer->CalcEnums(&named);
    copy = CopyOfData(named);
  } else {
    // The layer is local and may be destroyed on return. The caller gets an adapter that owns a
    // copy, and its edits do not reach the layer.
    copy = CopyOfData(*layer->GetData());
  }
  return Variant(GetOwningDataSetAdapter(Project().Get(), std::move(copy)));
}

void TLayersMan::InsertData(const Variant& layerIdent, const Variant& layerData) {
  // A borrowed pointer: the dataset still belongs to the object in `layerData`, which the caller
  // holds during the call. Anything that is no dataset adapter gives null and is refused before a
  // layer is touched.
  TStaticSet* rows = DataSetOfAdapter(layerData.IfUnknown());
  if (!rows) throw EBaseException(kSender, "TLayersMan.InsertData: LayerData не является набором данных", "InsertData");
  // Works on a clone, because the prototype is shared and must not take on the caller's rows.
  ComPtr<ILayer> layer = Manager().GetPrototype(layerIdent)->Clone().As<ILayer>();
  OpenLayerWithoutQuery(*layer);
  CopyLayerDataAsInserted(*layer, *rows);
  // The order is open, fill, commit. If the copying raises, this line is not reached and the clone
  // is dropped uncommitted.
  layer->CommitUpdates(false);
}

Variant TLayersMan::CreateLayerByAlias(const std::string& layerName) {
  ComPtr<ILayer> layer = Manager().CreateLayer(Variant(layerName));
  // The register test has to come first: a register is a layer as well, so the plain adapter would
  // accept it and its register members would be out of reach. The result is the adapter's layer
  // face, whereas CreateNewRegisterAdapter gives out the register face.
  if (auto layerRegister = layer.As<ILayerRegister>())
    return Variant(MakeLayerRegisterAdapter(this, ComPtr<IUnknown>(layerRegister)));
  return Variant(MakeLayerAdapter(this, layer));
}

void TLayersMan::RegisterPrototype(const Variant& description, bool replaceIfExists) {
  auto engineDescription = MakeCom<TLayerDescription>();
  // The description gets its query manager before Pump runs, so that the filling already has a
  // connection to work with.
  engineDescription->Data().SetQueryManager(Manager().GetQueryManager());
  // The adapter is a temporary wrapper around the same description object, so what Pump writes
  // through it is what gets registered below.
  ComPtr<IDispatch> adapter = MakeLayerDescriptionAdapter(this, ComPtr<ILayerDescription>(engineDescription));
  std::vector<Variant> source{description};
  // Filling by the member's name reuses the conversion that automation callers get, so
  // `description` may be whatever Pump accepts.
  adapter->Invoke("Pump", DispatchKind::Method, source);
  Manager().RegisterPrototype(engineDescription.Get(), replaceIfExists, false);
}

Variant TLayersMan::GetControlConditions(int32_t layerId) {
  Manager();  // the rules are read through the bound engine
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  // GetRules is called on the concrete checker class, so an object of another class under the
  // factory's name is refused.
  auto* engineChecker = dynamic_cast<TLayerChecker*>(checker.Get());
  if (!engineChecker)
    throw EBaseException(kSender, "TLayersMan.GetControlConditions: проверка слоёв недоступна", "GetControlConditions");
  // A copy: the checker drops its cached rules on every cache refresh, which would leave an
  // adapter over them pointing at freed rows.
  return Variant(GetOwningDataSetAdapter(Project().Get(), CopyOfData(engineChecker->GetRules(layerId))));
}

void TLayersMan::ChangeAppliedTypeInDescriptor(const Variant& source) {
  // The caller's own description is edited in place and nothing is returned, so the change is seen
  // through the object passed in.
  ComPtr<ILayerFieldsDescription> fields = EngineFieldsDescriptionOf(source.IfUnknown());
  if (!fields)
    throw EBaseException(kSender, "TLayersMan.ChangeAppliedTypeInDescriptor: Source не является описанием полей",
                         "ChangeAppliedTypeInDescriptor");
  Manager().AppliedTypes().ChangeAppliedTypesInDescriptor(*fields, "", "-1");
}

Variant TLayersMan::GetBudgetsList() {
  ComPtr<ILayer> budgets = Manager().GetBudgetsList();
  // A null list becomes an empty Variant, which callers must test for before using the result as a
  // layer.
  return budgets ? Variant(MakeLayerAdapter(this, budgets)) : Variant();
}

void TLayersMan::PerformController(const std::string& name, const ComPtr<IVariables>& params) {
  ComPtr<IController> controller = CreateController(name);
  // Parameters make a round trip: variables become parameter values, the controller works on
  // those, and they are written back to the same collection. If Execute raises, the caller's
  // variables stay as they were.
  ComPtr<IParamValues> values = VariablesToParamValues(params.Get());
  controller->Execute(values.Get());
  // Without a collection there is nowhere to write to, and the controller's output values are
  // dropped.
  if (params) ParamValuesToVariables(values.Get(), params);
}

Variant TLayersMan::PerformController1(const std::string& name, const Variant& paramNames, const Variant& paramValues) {
  // An empty name list means a call without parameters; paramValues is then not looked at, even if
  // it is filled.
  const std::vector<std::string> names = ReadCommaList(paramNames.AsString());
  ComPtr<IVariables> params = CoVariables::Create();
  if (!names.empty()) {
    if (paramValues.IsArray()) {
      const VariantArray& values = paramValues.Array();
      // Counts by the array's own bounds, as automation arrays need not start at 0. For the names
      // "A,B" and bounds 1 to 2, the count is 2 - 1 + 1 = 2, and A takes element 1 and B element
      // 2. An array is unpacked even for a single name, so one name with three elements raises.
      if (values.HighBound() - values.LowBound() + 1 != static_cast<int32_t>(names.size()))
        throw EBaseException(kSender, "PerformController1: Число имён параметров не совпадает с числом параметров",
                             "PerformController1");
      for (size_t i = 0; i < names.size(); ++i)
        params->Set(names[i], values.At(values.LowBound() + static_cast<int32_t>(i)));
    } else if (paramValues.IsNull() || paramValues.IsMissing() || names.size() > 1) {
      throw EBaseException(kSender, "PerformController1: Не заданы параметры вызова!", "PerformController1");
    } else {
      // Only one name with one plain value gets here. Two names with a plain value have already
      // been refused, since the value could not be shared out.
      params->Set(names[0], paramValues);
    }
  }
  // The controller's results are written back into `params`, so the returned collection holds the
  // values after the call and not just the inputs.
  PerformController(name, params);
  return Variant(params);
}

}  // namespace mv
