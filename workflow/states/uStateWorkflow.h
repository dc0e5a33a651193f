#pragma once
// TStateWorkflow: the run-time form of one workflow scheme, with its states (TState), jumps
// (uJump.h) and actions (uAction.h), built from the scheme's definition rows.
//
// Events of the workflow (direct delegates):
//   "ПолучитьКодНачальногоСостояния"  SetBeginState: "Документ", "Схема"; "Результат", when a
//                                      handler gives it, is the document's initial state code
//   "ДоСозданияКнопкиПерехода"         the builder of action buttons: "СоздаватьКнопку" (true),
//                                      "ИмяПерехода" (the action's name), "СхемаСосотяний" (the
//                                      workflow); "СоздаватьКнопку" false makes no button
//
// The initial state, when no handler gives one, is the only state that is no jump's final state;
// without exactly one such state SetBeginState raises "В схеме более, чем одно возможное
// начальное состояние. Необходимо подключить обработчик, явно задающий его".
//
// For scripts and object paths the properties "Состояние", "Переход" and "Действие" are
// collections by item name (TStateWorkflowPropsAccessor): a state or jump by its name, an action
// as GetActionByName, all without regard to letter case; reading an unknown name gives Null.
//
// Threads: the host thread. Errors: see uStateWorkflowItf.h.

#include <span>
#include <string>

#include "platform/belmaro/uCollections.h"
#include "workflow/states/uStateDefsItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "workflow/states/uWorkflowEvents.h"

namespace mv {

class TState : public ComImplements<TBaseObject, IState> {
 public:
  TState(int32_t code, std::string name, std::string pictureName)
      : code_(code), name_(std::move(name)), pictureName_(std::move(pictureName)) {}
  std::string Get_Name() override { return name_; }
  std::string Get_PictureName() override { return pictureName_; }
  int32_t Get_Code() override { return code_; }
  // "Код" → Code, "Имя" → Name, "ИмяКартинки" → PictureName.
  std::string MapPropName(const std::string& name) override;
  ComPtr<IObject> Clone() override { return ComPtr<IObject>(this); }

 protected:
  const PropertyTable& Properties() const override;

 private:
  int32_t code_;
  std::string name_, pictureName_;
};

class TStateWorkflow : public ComImplements<TWorkflowEventedObject, IStateWorkflow> {
 public:
  // The workflow of a scheme: states, then jumps, then actions, each in the definition's order.
  // Errors of the definitions, and jumps or actions that lead to no state or jump of the
  // scheme, fail the construction.
  static ComPtr<TStateWorkflow> Create(IWorkflowDef& definition);
  // Finalizes: the jumps and actions are connected to their own handlers, which hold them.
  ~TStateWorkflow() override;

  std::string Get_Name() override { return name_; }
  ComPtr<IList> Get_States() override { return Copy(states_); }
  ComPtr<IList> Get_Actions() override { return Copy(actions_); }
  ComPtr<IList> Get_Jumps() override { return Copy(jumps_); }
  bool IsActionAvailable(IStatefulDocument* document, const std::string& actionName) override;
  bool IsActionAvailableForDocs(IList* documents, const std::string& actionName) override;
  ComPtr<IList> GetAvailableJumps(IStatefulDocument* document) override;
  ComPtr<IList> GetAllAvailableJumps() override;
  void MakeAction(IStatefulDocument* document, const std::string& actionName) override;
  void MakeActionForDocs(IList* documents, const std::string& actionName) override;
  ComPtr<IState> GetStateByCode(int32_t code) override;
  ComPtr<IAction> GetActionByName(const std::string& name) override;
  ComPtr<IJump> GetJumpByStates(int32_t startCode, int32_t finalCode) override;
  void SetBeginState(IStatefulDocument* document) override;

  Variant Get_PropValue(const std::string& name) override;
  bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumProps() override;
  // Finalizes the jumps and actions (their handlers may hold the workflow).
  void Finalize() override;

 protected:
  std::span<const WorkflowEvent> Events() const override;

 private:
  static ComPtr<IList> Copy(const ComPtr<TArrayList>& list);
  // The action of that name; raises naming the action, the scheme and `method` when there is none.
  ComPtr<IAction> ActionNamed(const std::string& name, const char* method);
  int32_t ComputedBeginState();

  std::string name_;
  ComPtr<TArrayList> states_ = MakeCom<TArrayList>();
  ComPtr<TArrayList> jumps_ = MakeCom<TArrayList>();
  ComPtr<TArrayList> actions_ = MakeCom<TArrayList>();
};

// One collection of a workflow ("Состояние", "Переход" or "Действие") by item name.
class TStateWorkflowPropsAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  TStateWorkflowPropsAccessor(ComPtr<IStateWorkflow> workflow, std::string collection)
      : workflow_(std::move(workflow)), collection_(std::move(collection)) {}
  Variant GetPropValue(const std::string& name) override;
  // Writing has no effect.
  void SetPropValue(const std::string&, const Variant&) override {}
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) override {
    accessor.Reset();
    return false;
  }
  // One description per item: its name, the object kind, the item.
  ComPtr<IList> EnumPropsList() override;

 private:
  ComPtr<IList> Items();
  ComPtr<IStateWorkflow> workflow_;
  std::string collection_;
};

}  // namespace mv
