#pragma once
// Layer script hooks: a layer's restriction and parameter passing extended by scripts of the
// embedded language kept in the settings registry, without new code.
//
// The scripts of a layer live below the root branch ("Бюджет", or "УРМ" on the remote
// workplace) in "Ресурсы\Макросы\Слои\<alias>\ОбработкаОграничений" (restriction scripts) and
// "...\<alias>\ПередачаОграничений" (parameter-passing scripts); every macro node of a folder
// is a script, run by its name, in the folder's order; other nodes are skipped. The engine
// object (the project the layers manager is bound to) serves the registry (IRegistry) and the
// script executor (IABLScriptExecutor). Scripts run in the alternative run mode while the Shift
// key is held, else in the normal one.
//
// A restriction script gets [0, the request's context (variables), the condition constructor,
// ForQuery as 0 or 1] and answers a condition object or Null; the answers of a folder's scripts
// are joined with AND. A parameter-passing script gets [0, the source variables, the target
// variables, the passing variant] and writes into the target itself. Nothing is cached: a
// script added to a folder runs at the next event; a folder made later is connected when the
// layer's prototype is built again. The executor's errors pass out through the event.

#include <functional>
#include <memory>
#include <string>

#include "controllers/uConditionController.h"
#include "engine/layer/uLayerItf.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uAssignParamsController.h"

namespace mv {

// A listener of parameter passing that is no controller.
struct IAssignParamsListener : virtual IUnknown {
  MV_INTERFACE("{61678E9C-8D17-4812-A818-84D96BF771B6}", IUnknown);
  virtual void Execute(IAssignParamsEvent* event) = 0;
};

// The scripts of a folder, each as the listener that runs it.
struct IScriptIterator : virtual IUnknown {
  MV_INTERFACE("{7F5923B9-D618-4546-8D2A-2A405109BA53}", IUnknown);
  virtual bool HasNext() = 0;
  // The listener set to the next script; raises when HasNext did not find one.
  virtual ComPtr<IUnknown> Next() = 0;
};

// Runs one script of a folder with an argument array.
class TABLListenerBase : public ComObjectRoot {
 public:
  TABLListenerBase(ComPtr<IUnknown> engine, std::string folderPath, std::string scriptName);
  void SetScriptName(std::string name) { scriptName_ = std::move(name); }
  const std::string& ScriptName() const { return scriptName_; }
  // The engine as the script executor; raises
  // "TABLListenerBase.GetExecutor: не могу получить интерфейс IABLScriptExecutor".
  ComPtr<IABLScriptExecutor> GetExecutor();

 protected:
  // Loads the script from its folder, hands it `arguments` and runs it; answers its result.
  Variant RunScript(const Variant& arguments);
  IUnknown* Engine() const { return engine_.Get(); }
  const std::string& FolderPath() const { return folderPath_; }

 private:
  ComPtr<IUnknown> engine_;
  std::string folderPath_;
  std::string scriptName_;
};

class TABLAssignParamsListener : public ComImplements<TABLListenerBase, IAssignParamsListener> {
 public:
  using ComImplements::ComImplements;
  void Execute(IAssignParamsEvent* event) override;
};

class TABLConditionListener : public ComImplements<TABLListenerBase, IConditionListener> {
 public:
  using ComImplements::ComImplements;
  // Null answers no condition; an answer that is no condition object raises
  // "TABLConditionListener.GetCondition: скрипт вернул результат не того типа. Ожидается IDocCondition".
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

// The scripts of one folder, run in order through one listener.
class TABLDelegate : public ComObjectRoot {
 public:
  TABLDelegate(ComPtr<IUnknown> engine, std::string folderPath);
  virtual ComPtr<IScriptIterator> CreateIterator();

 protected:
  // A listener of this delegate's kind for the script `scriptName` of the folder.
  virtual ComPtr<TABLListenerBase> CreateListener(const std::string& scriptName) = 0;
  IUnknown* Engine() const { return engine_.Get(); }
  const std::string& FolderPath() const { return folderPath_; }

 private:
  ComPtr<IUnknown> engine_;
  std::string folderPath_;
};

class TABLAssignParamsDelegate : public ComImplements<TABLDelegate, IAssignParamsListener> {
 public:
  using ComImplements::ComImplements;
  void Execute(IAssignParamsEvent* event) override;

 protected:
  ComPtr<TABLListenerBase> CreateListener(const std::string& scriptName) override;
};

class TABLConditionDelegate : public ComImplements<TABLDelegate, IConditionListener> {
 public:
  using ComImplements::ComImplements;
  // The non-empty answers of the folder's scripts joined with AND; raises
  // "TConditionDelegate.GetCondition: не задан конструктор для ограничений" when no condition
  // constructor is registered.
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;

 protected:
  ComPtr<TABLListenerBase> CreateListener(const std::string& scriptName) override;
};

// The macro nodes of a folder of the engine's registry, each handed out as `listener` set to
// that script. Without a registry or the folder there is nothing, and no listener is made.
class TScriptIterator : public ComImplements<ComObjectRoot, IScriptIterator> {
 public:
  TScriptIterator(IUnknown* engine, const std::string& folderPath,
                  const std::function<ComPtr<TABLListenerBase>(const std::string& scriptName)>& createListener);
  bool HasNext() override;
  ComPtr<IUnknown> Next() override;

 private:
  ComPtr<IIterator> scripts_;
  ComPtr<TABLListenerBase> listener_;
};

class TABLConditionController : public ComImplements<TConditionController> {
 public:
  TABLConditionController(ComPtr<IUnknown> engine, const std::string& folderPath);
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;

 private:
  ComPtr<TABLConditionDelegate> delegate_;
};

class TABLAssignParamsController : public ComImplements<TAssignParamsController> {
 public:
  TABLAssignParamsController(ComPtr<IUnknown> engine, const std::string& folderPath);

 protected:
  void AssignParams(IAssignParamsEvent* event) override;

 private:
  ComPtr<TABLAssignParamsDelegate> delegate_;
};

// The registry node of the script folder `folderPath` below the root branch; empty without a
// registry or without the folder.
ComPtr<IRegistryNode> FindScriptFolder(IUnknown* engine, const std::string& folderPath);

// Connects the script condition controller to "ПолучениеОграниченийДляСлоя" when the layer's
// restriction folder exists, then the script passing controller to "ПередачаПараметров" when
// its passing folder exists.
void ConnectLayerABLHandlers(ComPtr<IUnknown> engine, ILayer* layer);

}  // namespace mv
