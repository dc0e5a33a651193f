/*
 * Wraps a view as a user interface that can be installed in a form or container, taken out, shown
 * modally and asked for changes. TStdUserInterface keeps itself, its view and the caller's
 * parameters in an object cache, which also answers properties by name, and fires events around
 * installing and removing. TDeclaredUserInterface builds on it from a definition: it makes the
 * view, fills the cache with components, connects controllers and runs a pipeline. Objects are
 * made through the Create functions, because the cache is filled after construction. Finalize ends
 * their life: connections go first, then the cache, then the view.
 */
#include "ui/framework/uUserInterface.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/uComponentSetup.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uPipeline2.h"
#include "engine/fields/uLayerUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/uAreaLayoutManager.h"

namespace mv {

namespace {

// Used both to choose the delegate of an event and to list the connection points, so an event left
// out here is missing from both.
constexpr std::array<std::string_view, 7> kEventNames = {
    UserInterfaceEvent::Refresh,         UserInterfaceEvent::BeforeInstall,  UserInterfaceEvent::AfterInstall,
    UserInterfaceEvent::BeforeUninstall, UserInterfaceEvent::AfterUninstall, UserInterfaceEvent::ContentChanged,
    UserInterfaceEvent::GetHasChanges};

constexpr const char* kSaveButtonPath = "Представление.Элемент[Кнопка_Сохранение].ЕстьИзменения";
constexpr const char* kNestedInterfacesPath = "Связь.Кэш[КэшИнтерфейсов]";
constexpr const char* kModelPath = "Модель.ЕстьИзменения";

bool IsInterfaceEvent(const std::string& name) {
  for (std::string_view event : kEventNames)
    if (SameText(name, event)) return true;
  return false;
}

// Runs the cleanup when the scope ends, also on failure; a cleanup that raises while an error
// is already on its way is dropped, so the first error is the one that passes.
template <class F>
class TFinally {
 public:
  // Counts the errors in flight at the start instead of asking later whether there are any. A
  // guard made while one error is already unwinding sees 1 at both ends of a normal scope and
  // still lets its cleanup raise.
  explicit TFinally(F cleanup) : cleanup_(std::move(cleanup)), errors_(std::uncaught_exceptions()) {}
  // Destructors are noexcept by default; without noexcept(false) a cleanup that raises would end
  // the program instead of passing its error on.
  ~TFinally() noexcept(false) {
    if (std::uncaught_exceptions() == errors_) {
      cleanup_();
      return;
    }
    try {
      cleanup_();
    } catch (...) {
    }
  }

 private:
  F cleanup_;
  int errors_;
};

}  // namespace

// --- TStdUserInterface ---

TStdUserInterface::TStdUserInterface(ComPtr<IUnknown> view, bool ownsView)
    : view_(std::move(view)), ownsView_(ownsView), cache_(MakeCom<TObjectCache>()) {}

ComPtr<TStdUserInterface> TStdUserInterface::Create(ComPtr<IUnknown> view, bool ownsView, IParamValues* params) {
  // The pointer takes its reference before InitCache hands out further pointers to the object. In
  // the constructor nobody would hold one yet, and releasing a temporary pointer could destroy the
  // object.
  ComPtr<TStdUserInterface> ui(new TStdUserInterface(std::move(view), ownsView));
  ui->InitCache(params);
  return ui;
}

void TStdUserInterface::InitCache(IParamValues* params) {
  // The last argument tells whether the cache owns the value: not for the interface, which itself
  // holds the cache, and for the view as the creator decided.
  cache_->Put("Интерфейс", Variant(ComPtr<IUserInterface>(this)), false);
  cache_->Put("Представление", Variant(view_), ownsView_);
  AddParams(params);
}

void TStdUserInterface::AddParams(IParamValues* params) {
  // The cache is gone after Finalize, and parameters that arrive then are dropped without an
  // error.
  if (params && cache_) cache_->PutAll(params);
}

ComPtr<ILayoutControl> TStdUserInterface::GetViewControl() {
  // view_ is also null after Finalize, so an attempt to install or remove a finalized interface
  // ends with this error.
  if (!view_)
    throw EBaseException(ClassName(), "Попытка получить интерфейс ILayoutControl у неописанного представления",
                         "TStdUserInterface.GetViewControl");
  auto control = QueryAs<ILayoutControl>(view_.Get());
  if (!control)
    throw EBaseException(ClassName(), "TStdUserInterface.Install: представление не поддерживает интерфейс ILayoutControl");
  return control;
}

void TStdUserInterface::FireInterfaceEvent(const char* eventName) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Интерфейс", ComPtr<IUserInterface>(this));
  FireEvent(eventName, params.Get());
}

void TStdUserInterface::InstallInForm(int64_t formHandle, int32_t alignment) {
  InstallInForm(ObjectOfHandle<TForm>(formHandle, "TForm"), static_cast<TAlign>(alignment));
}

void TStdUserInterface::InstallInForm(TForm* form, TAlign alignment) {
  // Fired before the control is fetched, so handlers run while the view is not yet placed. If a
  // later step raises, AfterInstall does not follow; that event stands for a completed install.
  FireInterfaceEvent(UserInterfaceEvent::BeforeInstall);
  ComPtr<ILayoutControl> layoutControl = GetViewControl();
  // A layout control without a TControl behind it is not put on the form, yet the layout and the
  // closing event still take place.
  if (TControl* control = ControlOf(layoutControl.Get())) {
    control->SetAlign(alignment);
    control->SetParent(form);
  }
  // Comes after alignment and parent are set, since both can change the size that the contents are
  // laid out in.
  if (auto container = QueryAs<ILayoutContainer>(layoutControl.Get())) container->DoLayout();
  FireInterfaceEvent(UserInterfaceEvent::AfterInstall);
}

void TStdUserInterface::Install(ILayoutContainer* container, const std::string& layoutProperties) {
  FireInterfaceEvent(UserInterfaceEvent::BeforeInstall);
  ComPtr<ILayoutControl> layoutControl = GetViewControl();
  layoutControl->SetSize(0, 0);
  ComPtr<ILayoutManager> manager = container ? container->Get_LayoutManager() : nullptr;
  // A null container and a container without a manager end in the same error, before the control
  // has been added anywhere.
  if (!manager)
    throw EBaseException(ClassName(), "Контейнер для интерфейса не задан или не имеет раскладчика", "Install");
  // An area layout manager puts the control into its area's own container itself.
  if (!QueryAs<IAreaLayoutManager>(manager.Get())) container->AddLayoutControl(layoutControl.Get());
  manager->AddLayoutControl(layoutControl.Get(), layoutProperties);
  if (auto nested = QueryAs<ILayoutContainer>(layoutControl.Get())) nested->DoLayout();
  FireInterfaceEvent(UserInterfaceEvent::AfterInstall);
}

void TStdUserInterface::Uninstall(ILayoutContainer* container) {
  FireInterfaceEvent(UserInterfaceEvent::BeforeUninstall);
  ComPtr<ILayoutControl> layoutControl = GetViewControl();
  // With a container, both it and its manager let go of the control. Without one, as after
  // InstallInForm, clearing the parent takes the control off the form.
  if (container) {
    container->RemoveLayoutControl(layoutControl.Get());
    if (ComPtr<ILayoutManager> manager = container->Get_LayoutManager())
      manager->RemoveLayoutControl(layoutControl.Get());
  } else if (TControl* control = ControlOf(layoutControl.Get())) {
    control->SetParent(nullptr);
  }
  FireInterfaceEvent(UserInterfaceEvent::AfterUninstall);
}

int32_t TStdUserInterface::ShowModal(const std::string& caption) {
  ComPtr<ILayoutControl> layoutControl = GetViewControl();
  auto* form = new TForm();
  TFinally freeForm([form] { delete form->Widget(); });
  form->SetCaption(QString::fromStdString(caption));
  // The control's present size is the fallback; it gives way when the view is a container whose
  // layout manager names a preferred size.
  TDimension size = layoutControl->Get_Size();
  if (auto container = QueryAs<ILayoutContainer>(layoutControl.Get()))
    if (ComPtr<ILayoutManager> manager = container->Get_LayoutManager())
      if (std::optional<TDimension> preferred = manager->PreferredLayoutSize(container.Get())) size = *preferred;
  form->SetBounds(100, 100, size.Get_Width(), size.Get_Height());
  // Set up before InstallInForm, so a failed install is undone as well. Guards run in reverse
  // order of their making: this one takes the view off the form first, and only then does freeForm
  // delete the form, which would otherwise go with the view's control still on it.
  TFinally takeOut([this] { Uninstall(nullptr); });
  InstallInForm(form, TAlign::alClient);
  return form->ShowModal();
}

void TStdUserInterface::NotifyContentChanged() { FireInterfaceEvent(UserInterfaceEvent::ContentChanged); }

void TStdUserInterface::Refresh() { FireInterfaceEvent(UserInterfaceEvent::Refresh); }

Variant TStdUserInterface::ReadPath(const std::string& path) {
  // A path that cannot be read is an ordinary case for HasChanges, for instance an interface
  // without a save button, so the error is only logged and the answer is Null, meaning no
  // statement.
  try {
    return GetValueByPath(Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(this))), path,
                          ComPtr<IObjectPropsAccessor>(this));
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Debug, ClassName(), "ЕстьИзменения: путь \"{}\" не прочитан: {}", path, e.what());
    return Variant::Null();
  }
}

Variant TStdUserInterface::NestedInterfacesHaveChanges() {
  auto nested = QueryAs<IObjectCache>(ReadPath(kNestedInterfacesPath).IfUnknown());
  if (!nested) return Variant::Null();
  ComPtr<IParamValues> entries = nested->GetValues();
  // The search stops at the first true. Otherwise the last answer read stands, so false, false
  // gives false, and Null remains when no nested interface answered.
  Variant answer = Variant::Null();
  for (const std::string& name : entries->Names()) {
    // The try sits inside the loop, so one entry that fails is skipped and the remaining ones are
    // still asked.
    try {
      auto ui = QueryAs<IUserInterface>(entries->Get_Value(name).IfUnknown());
      if (!ui) continue;
      answer = ui->GetProperty(kHasChangesProperty);
      if (VariantToBoolean(answer)) break;
    } catch (const std::exception& e) {
      Log::Format(LogLevel::Debug, ClassName(), "ЕстьИзменения: вложенный интерфейс \"{}\" пропущен: {}", name, e.what());
    }
  }
  return answer;
}

// Asks the sources in turn: the save button, then the nested interfaces, then the GetHasChanges
// event, and at the end the model. An answer of the save button skips the nested interfaces and
// the event, but its false still lets the model decide: button false, model true gives true. A
// nested answer is final either way: no button, nested false gives false without reading the
// model.
bool TStdUserInterface::HasChanges() {
  Variant answer = ReadPath(kSaveButtonPath);
  if (answer.IsNullOrEmpty()) {
    const Variant nested = NestedInterfacesHaveChanges();
    if (!nested.IsNullOrEmpty()) return VariantToBoolean(nested);
    auto params = MakeCom<TParamValues>();
    FireEvent(UserInterfaceEvent::GetHasChanges, params.Get());
    // Handlers answer by setting "Результат" in the parameters; an empty result leaves the
    // decision to the model.
    answer = params->Get_Value("Результат");
  }
  if (!answer.IsNullOrEmpty() && VariantToBoolean(answer)) return true;
  const Variant model = ReadPath(kModelPath);
  return !model.IsNullOrEmpty() && VariantToBoolean(model);
}

ComPtr<IList> TStdUserInterface::GetOwnedObjects() {
  auto list = MakeCom<TArrayList>();
  // The cache's owned objects come first and the interface itself last.
  if (auto owned = QueryAs<IOwnedObjects>(cache_.Get())) list->AddAll(owned->GetOwnedObjects().Get());
  list->Add(ComPtr<IUnknown>(static_cast<IUserInterface*>(this)));
  return list;
}

std::string TStdUserInterface::GetOwnedObjectNames() { return cache_ ? cache_->GetValues()->GetNames() : std::string(); }

Variant TStdUserInterface::Get_PropValue(const std::string& name) {
  // Worked out anew at each read and tested before the cache, so a cache entry of this name does
  // not hide it.
  if (SameText(name, kHasChangesProperty)) return Variant(HasChanges());
  return cache_ ? cache_->Get(name) : Variant::Null();
}

void TStdUserInterface::Set_PropValue(const std::string& name, const Variant& value) {
  // Stored with false, so the cache does not become the owner of a value set as a property.
  if (cache_) cache_->Put(name, value, false);
}

ComPtr<IList> TStdUserInterface::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  list->Add(MakePropDescription("Элемент", pkSubAccessor, Variant(ComPtr<IUnknown>(cache_))));
  // Listing the properties runs the whole HasChanges query, which may read nested interfaces and
  // fire the GetHasChanges event.
  list->Add(MakePropDescription(kHasChangesProperty, pkBoolean, Variant(HasChanges())));
  return list;
}

ComPtr<IControllerDelegate> TStdUserInterface::CreateDelegateForEvent(const std::string& eventName) {
  if (IsInterfaceEvent(eventName)) return MakeCom<TControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TStdUserInterface::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEventNames);
}

void TStdUserInterface::Finalize() {
  if (finalized_) return;
  ComPtr<ILayoutControl> layoutControl = QueryAs<ILayoutControl>(view_.Get());
  TControl* control = ControlOf(layoutControl.Get());
  if (control && control->Parent()) {
    cache_.Reset();
  } else {
    // The scope spans both calls below, so a control without a parent stays parked while the base
    // class finishes and the cache lets its objects go. The control may be null here, when the
    // view is no layout control.
    TFictiveParentScope parked(control);
    TEventedObject::Finalize();
    cache_.Reset();
  }
  // These two references are kept until now so that the control still exists when the parked scope
  // ends, even if the cache that owned the view is already gone.
  layoutControl.Reset();
  view_.Reset();
  finalized_ = true;
}

// --- TDeclaredUserInterface ---

namespace {

// An interface may hold declared interfaces as inner objects; past this depth the definitions are
// taken for a loop even when no name repeats.
constexpr size_t kMaxInterfaceNesting = 64;

// The definitions being built on this thread, outermost first.
std::vector<std::string>& BuildChain() {
  // Kept per thread, so that the same definition being built on two threads at once is not taken
  // for a loop.
  thread_local std::vector<std::string> chain;
  return chain;
}

// The view of the definition's view name, made by the object factory.
ComPtr<IUnknown> ViewOf(IUserInterfaceDef& definition) {
  ComPtr<IViewDef> viewDef = definition.Get_View();
  if (!viewDef) {
    // The key tells the two causes apart: empty means the definition names no view, a value means
    // that no view was found for it.
    const Variant id = definition.Get_AttributeValue("ИДПредставления");
    throw EBaseException("TDeclaredUserInterface",
                         id.IsNullOrEmpty() ? "Интерфейс \"" + definition.Get_Name() + "\" не задаёт представления"
                                            : "Представление с ИД " + id.AsString() + " интерфейса \"" +
                                                  definition.Get_Name() + "\" не найдено");
  }
  const std::string viewName = viewDef->Get_Name();
  ComPtr<IUnknown> view;
  if (!ObjectFactory()->CreateObjectGetItf(viewName, IView::IID, view))
    throw EBaseException("TDeclaredUserInterface",
                         "Представление с именем \"" + viewName + "\" не зарегистрировано");
  return view;
}

}  // namespace

TDeclaredUserInterface::TDeclaredUserInterface(ComPtr<IUnknown> view, std::string name)
    : ComImplements(std::move(view), true), name_(std::move(name)), connections_(MakeCom<TArrayList>()) {}

ComPtr<TDeclaredUserInterface> TDeclaredUserInterface::Create(IUserInterfaceDef* definition, IParamValues* params) {
  // The guard lives until Create returns and so covers Build, where inner interfaces are created
  // on the same thread. If A contains B and B contains A, the second A meets its own name in the
  // chain and raises. The second message spells out 64, so it has to change together with
  // kMaxInterfaceNesting.
  TNameChainGuard guard(BuildChain(), definition->Get_Name(), kMaxInterfaceNesting, "TDeclaredUserInterface",
                        "Описание интерфейса содержит само себя", "Описания интерфейсов вложены глубже 64 уровней");
  // The view is made before the object, so when ViewOf raises there is nothing to finalize.
  ComPtr<TDeclaredUserInterface> ui(new TDeclaredUserInterface(ViewOf(*definition), definition->Get_Name()));
  ui->InitCache(params);
  try {
    ui->Build(*definition);
  } catch (...) {
    // Nobody gets the half-built interface: undo its connections and let its cache go.
    ui->Finalize();
    throw;
  }
  return ui;
}

void TDeclaredUserInterface::Build(IUserInterfaceDef& definition) {
  TFictiveParentScope parked(ControlOf(GetViewControl().Get()));
  ComPtr<IList> structure = definition.Get_ComponentStructure();
  if (structure && structure->Size() > 0) {
    // The filler takes its input from this parameter set and returns the connections it made in
    // the same set; they are collected so that Finalize can undo them.
    auto fill = MakeCom<TParamValues>();
    fill->Set_AsItf("Кэш", ComPtr<IUnknown>(Cache()));
    fill->Set_AsItf("Описание", structure);
    // Asks for entries already in the cache to be kept: the interface, its view and the caller's
    // parameters take precedence over a component of the same name.
    fill->Set_AsBoolean("ЗаменятьСуществующие", false);
    MakeCom<TObjectCacheFiller>()->Execute(fill.Get());
    if (auto made = QueryAs<IList>(fill->Get_Value("ПодключенияОбработчиков").IfUnknown())) connections_->AddAll(made.Get());
  }
  ComPtr<IObject> self(static_cast<IUserInterface*>(this));
  // The interface's own controllers are connected after the cache is filled, so their setup can
  // find the components there. Their connections join the same list.
  ComPtr<IList> own = SetupComponent(self.Get(), self.Get(), definition.AsComponentDef().Get());
  if (own) connections_->AddAll(own.Get());
  // Runs last, when the components are in the cache and the controllers are connected, so its
  // steps can use both.
  auto pipeline = MakeCom<TPipeline2>(definition.Get_PipelineStructure().Get(), self);
  pipeline->Execute(MakeCom<TParamValues>().Get());
}

void TDeclaredUserInterface::Finalize() {
  if (Finalized()) return;
  // The connections are undone while the cache and the view still exist; the base class releases
  // both afterwards and sets the flag that makes a second call return at once.
  DisconnectControllers(connections_.Get(), false);
  TStdUserInterface::Finalize();
}

}  // namespace mv
