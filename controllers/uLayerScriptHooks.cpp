/*
 * Runs the scripts kept in a layer's registry folders when the layer raises its restriction or
 * parameter-passing events. ConnectLayerABLHandlers attaches a controller for each of the two
 * folders that exists; the controller forwards to its delegate, which walks the folder with a
 * TScriptIterator, and the iterator points one listener at script after script. The listener runs
 * the script through the engine; condition answers are joined with AND. The folder is looked up
 * again at each event, but whether a controller is attached at all is settled when the layer is
 * connected.
 */
#include "controllers/uLayerScriptHooks.h"

#include "controllers/uLayerHelpers.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

constexpr std::string_view kLayerScriptsFolder = "Ресурсы\\Макросы\\Слои\\";
constexpr std::string_view kConditionScripts = "ОбработкаОграничений";
constexpr std::string_view kPassingScripts = "ПередачаОграничений";

std::string RootedPath(const std::string& folderPath) { return GetSystemRootBranch() + "\\" + folderPath; }

// A script gets four values: a leading 0, then the three given here, so the event's data begin at
// the second place.
Variant ScriptArguments(Variant first, Variant second, Variant third) {
  return Variant::MakeArray({Variant(int32_t{0}), std::move(first), std::move(second), std::move(third)}, 0);
}

}  // namespace

// Takes the path without the root branch, which RootedPath adds. An engine that is no registry
// counts as having no folder.
ComPtr<IRegistryNode> FindScriptFolder(IUnknown* engine, const std::string& folderPath) {
  auto registry = QueryAs<IRegistry>(engine);
  return registry ? registry->Root()->FindNode(RootedPath(folderPath)) : ComPtr<IRegistryNode>();
}

// --- listeners ---

TABLListenerBase::TABLListenerBase(ComPtr<IUnknown> engine, std::string folderPath, std::string scriptName)
    : engine_(std::move(engine)), folderPath_(std::move(folderPath)), scriptName_(std::move(scriptName)) {}

// The engine is asked at each run, not at construction, so one that cannot execute scripts raises
// only when a script is due.
ComPtr<IABLScriptExecutor> TABLListenerBase::GetExecutor() {
  if (auto executor = QueryAs<IABLScriptExecutor>(engine_.Get())) return executor;
  throw EBaseException("TABLListenerBase", "TABLListenerBase.GetExecutor: не могу получить интерфейс IABLScriptExecutor",
                       "GetExecutor");
}

Variant TABLListenerBase::RunScript(const Variant& arguments) {
  ComPtr<IABLScriptExecutor> executor = GetExecutor();
  // The order matters: the script is loaded and selected before it gets its parameters and runs,
  // and its result is fetched at once because the next script uses the same engine.
  executor->LoadMacro(RootedPath(folderPath_), scriptName_);
  executor->SelectMacro("");
  executor->SetParams(arguments);
  // Holding Shift while a layer opens runs its scripts the other way (the developer's mode).
  executor->Run(IsShiftKeyDown() ? armAlternative : armNormal);
  return executor->GetResult();
}

void TABLAssignParamsListener::Execute(IAssignParamsEvent* event) {
  // The script's answer is dropped, so it can pass something on only through the objects it
  // receives.
  RunScript(ScriptArguments(Variant(event->GetSourceParams()), Variant(event->GetTargetParams()),
                            Variant(event->GetAssignVariant())));
}

ComPtr<IDocCondition> TABLConditionListener::GetCondition(IConditionEvent* event) {
  // The last argument tells the script whether EventForQuery holds for the event: 1 if it does, 0
  // if not.
  const Variant result = RunScript(ScriptArguments(Variant(event->GetContext()),
                                                   Variant(ComPtr<IUnknown>(ConditionConstructor())),
                                                   Variant(int32_t{EventForQuery(event) ? 1 : 0})));
  // A script that ends without an answer gives none, as one answering Null.
  if (result.IsNullOrEmpty()) return {};
  ComPtr<IUnknown> object = result.IsUnknown() ? result.AsUnknown() : ComPtr<IUnknown>();
  auto condition = QueryAs<IDocCondition>(object.Get());
  // A plain value, such as a number or a text, is refused, and so is an object without
  // IDocCondition; a null interface passes as no condition.
  if (!result.IsUnknown() || (object && !condition))
    throw EBaseException(
        "TABLConditionListener",
        "TABLConditionListener.GetCondition: скрипт вернул результат не того типа. Ожидается IDocCondition",
        "GetCondition");
  return condition;
}

// --- delegates and their iterator ---

TABLDelegate::TABLDelegate(ComPtr<IUnknown> engine, std::string folderPath)
    : engine_(std::move(engine)), folderPath_(std::move(folderPath)) {}

ComPtr<IScriptIterator> TABLDelegate::CreateIterator() {
  // The iterator calls the function inside its constructor and does not keep it, so the captured
  // this is not used after this statement.
  return MakeCom<TScriptIterator>(engine_.Get(), folderPath_,
                                  [this](const std::string& scriptName) { return CreateListener(scriptName); });
}

void TABLAssignParamsDelegate::Execute(IAssignParamsEvent* event) {
  ComPtr<IScriptIterator> scripts = CreateIterator();
  while (scripts->HasNext()) QueryAs<IAssignParamsListener>(scripts->Next().Get())->Execute(event);
}

ComPtr<TABLListenerBase> TABLAssignParamsDelegate::CreateListener(const std::string& scriptName) {
  return MakeCom<TABLAssignParamsListener>(ComPtr<IUnknown>(Engine()), FolderPath(), scriptName);
}

ComPtr<IDocCondition> TABLConditionDelegate::GetCondition(IConditionEvent* event) {
  // Asked for before the scripts are looked up, so a missing constructor raises even when there is
  // no script to run.
  auto constructor = CreateObjectAs<IConditionConstructor>(kConditionConstructorName);
  if (!constructor)
    throw EBaseException("TABLConditionDelegate", "TConditionDelegate.GetCondition: не задан конструктор для ограничений",
                         "GetCondition");
  ComPtr<IDocCondition> joined;
  ComPtr<IScriptIterator> scripts = CreateIterator();
  while (scripts->HasNext()) {
    ComPtr<IDocCondition> condition = QueryAs<IConditionListener>(scripts->Next().Get())->GetCondition(event);
    if (!condition) continue;
    // Answers of A, none and B give A AND B; a single answer is returned unwrapped, and without
    // one the result stays null.
    joined = joined ? constructor->CreateCondition(coAnd, {Variant(joined), Variant(condition)}) : condition;
  }
  return joined;
}

ComPtr<TABLListenerBase> TABLConditionDelegate::CreateListener(const std::string& scriptName) {
  return MakeCom<TABLConditionListener>(ComPtr<IUnknown>(Engine()), FolderPath(), scriptName);
}

TScriptIterator::TScriptIterator(IUnknown* engine, const std::string& folderPath,
                                 const std::function<ComPtr<TABLListenerBase>(const std::string&)>& createListener) {
  ComPtr<IRegistryNode> folder = FindScriptFolder(engine, folderPath);
  // Leaves scripts_ null, which HasNext reads as an empty folder and Next as an error.
  if (!folder) return;
  scripts_ = MakeCom<TAblScriptIterator>(folder);
  listener_ = createListener("");
}

bool TScriptIterator::HasNext() { return scripts_ && scripts_->HasNext(); }

// The one listener serves every script of the folder in turn.
ComPtr<IUnknown> TScriptIterator::Next() {
  if (!scripts_)
    throw EIndexOutOfBoundsException("TScriptIterator", "Итератор сценариев не стоит на сценарии", "Next");
  // Renames the listener handed out before, so a caller must finish with one script before asking
  // for the next.
  listener_->SetScriptName(QueryAs<IValueBox>(scripts_->Next().Get())->Value().AsString());
  return ComPtr<IUnknown>(listener_.Get());
}

// --- controllers ---

TABLConditionController::TABLConditionController(ComPtr<IUnknown> engine, const std::string& folderPath)
    : delegate_(MakeCom<TABLConditionDelegate>(std::move(engine), folderPath)) {}

ComPtr<IDocCondition> TABLConditionController::GetCondition(IConditionEvent* event) {
  return delegate_->GetCondition(event);
}

TABLAssignParamsController::TABLAssignParamsController(ComPtr<IUnknown> engine, const std::string& folderPath)
    : delegate_(MakeCom<TABLAssignParamsDelegate>(std::move(engine), folderPath)) {}

void TABLAssignParamsController::AssignParams(IAssignParamsEvent* event) { delegate_->Execute(event); }

void ConnectLayerABLHandlers(ComPtr<IUnknown> engine, ILayer* layer) {
  // For the alias "Заказы" the restriction folder is
  // "Ресурсы\Макросы\Слои\Заказы\ОбработкаОграничений". The root branch is left out because it is
  // added at each lookup; putting it in here would double it.
  const std::string base = std::string(kLayerScriptsFolder) + layer->GetDescription()->Get_Alias() + "\\";
  const std::string conditions = base + std::string(kConditionScripts);
  if (FindScriptFolder(engine.Get(), conditions))
    layer->ConnectController("ПолучениеОграниченийДляСлоя", MakeCom<TABLConditionController>(engine, conditions));
  const std::string passing = base + std::string(kPassingScripts);
  if (FindScriptFolder(engine.Get(), passing))
    layer->ConnectController("ПередачаПараметров", MakeCom<TABLAssignParamsController>(engine, passing));
}

}  // namespace mv
