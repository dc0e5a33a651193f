/*
 * Lets the real workflow engine run on schemes written as plain data. BuildWorkflow wraps a
 * FakeScheme in definition objects that answer the same interfaces as metadata rows, and
 * TStateWorkflow::Create reads the scheme through them. The definitions make new objects and lists
 * at each call, so nothing may rely on their identity. Handlers reach the workflow in two ways: by
 * controller name, registered beforehand and listed in the scheme, or attached with On to an
 * object of a finished workflow.
 */
#pragma once
// What the workflow tests share: a workflow scheme described in memory (its definitions answer
// the definition interfaces without metadata layers), documents in memory, and handlers that
// record the events they see.

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStateDefsItf.h"
#include "workflow/states/uStateWorkflow.h"

namespace mv::testing {

// An event of the definition's object handled by a controller registered under that name.
struct FakeConnection {
  std::string event;
  // Has to match a name given to RegisterHandler.
  std::string controller;
};

// An aggregate whose trailing members have defaults, so a test writes only what it needs: a jump
// can be just {"A-B", 1, 2}.
struct FakeScheme {
  struct State {
    // Also serves as the ID of the state's definition, so codes must differ within a scheme.
    int32_t code;
    std::string name;
  };
  struct Companion {
    // Compared with the document's type when a companion is chosen for a move.
    std::string alias;
    std::vector<FakeConnection> handlers;
  };
  struct Jump {
    std::string name;
    // State codes. They are not checked here, so a test can describe a jump to a state that does
    // not exist and see the engine refuse it.
    int32_t from, to;
    std::vector<FakeConnection> handlers = {};
    std::vector<Companion> companions = {};
  };
  struct Action {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> jumps;  // by their pairs of state codes
    std::vector<FakeConnection> handlers = {};
  };
  std::string name;
  std::vector<State> states;
  std::vector<Jump> jumps;
  std::vector<Action> actions = {};
};

namespace fake {

inline ComPtr<IList> ListOf(const std::vector<ComPtr<IUnknown>>& items) {
  auto list = MakeCom<TArrayList>();
  for (const auto& item : items) list->Add(item);
  return list;
}

// Turns each pair into the connection row the engine reads. Only names are stored, and no
// controller is looked up here.
inline ComPtr<IList> Connections(const std::vector<FakeConnection>& handlers) {
  std::vector<ComPtr<IUnknown>> rows;
  for (const auto& handler : handlers) {
    auto row = MakeCom<TControllerConnectionDefImpl>();
    row->Set_ConnectionPointName(handler.event);
    row->Set_ControllerName(handler.controller);
    rows.push_back(row.As<IUnknown>());
  }
  return ListOf(rows);
}

// A state {2, "B"} answers ID 2, name "B" and picture "B.png".
class TStateDef : public ComImplements<TBaseObject, IStateDef> {
 public:
  explicit TStateDef(FakeScheme::State state) : state_(std::move(state)) {}
  int32_t GetID() override { return state_.code; }
  std::string GetName() override { return state_.name; }
  std::string GetPictureName() override { return state_.name + ".png"; }

 private:
  FakeScheme::State state_;
};

// Carries just enough for a companion: the layer alias, by which documents are matched, and a
// state field name. The workflow is null and the list of jumps is empty.
class TDocClassDef : public ComImplements<TBaseObject, IWorkflowInDocClassDef> {
 public:
  explicit TDocClassDef(std::string alias) : alias_(std::move(alias)) {}
  ComPtr<IWorkflowDef> GetWorkflow() override { return {}; }
  std::string GetLayerAlias() override { return alias_; }
  std::string GetStateFieldName() override { return "DocStateRef"; }
  ComPtr<IList> GetJumpsForLayer() override { return MakeCom<TArrayList>(); }

 private:
  std::string alias_;
};

// Links a jump to one document type. It passes on the companion's handlers and leaves the way back
// to the jump null.
class TJumpInDocClassDef : public ComImplements<TBaseObject, IJumpInDocClassDef> {
 public:
  explicit TJumpInDocClassDef(FakeScheme::Companion companion) : companion_(std::move(companion)) {}
  ComPtr<IWorkflowInDocClassDef> GetDocClassDef() override { return MakeCom<TDocClassDef>(companion_.alias); }
  ComPtr<IJumpDef> GetJumpDef() override { return {}; }
  ComPtr<IList> GetHandlerConnections() override { return Connections(companion_.handlers); }

 private:
  FakeScheme::Companion companion_;
};

class TJumpDef : public ComImplements<TBaseObject, IJumpDef> {
 public:
  TJumpDef(FakeScheme::Jump jump, int32_t id) : jump_(std::move(jump)), id_(id) {}
  int32_t GetID() override { return id_; }
  std::string GetName() override { return jump_.name; }
  // The end states carry a code but an empty name, so they can be matched to the scheme's states
  // only by ID.
  ComPtr<IStateDef> GetFirstState() override { return MakeCom<TStateDef>(FakeScheme::State{jump_.from, ""}); }
  ComPtr<IStateDef> GetSecondState() override { return MakeCom<TStateDef>(FakeScheme::State{jump_.to, ""}); }
  ComPtr<IList> GetActions() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetHandlerConnections() override { return Connections(jump_.handlers); }
  // Each companion becomes one row, in the order written in the scheme.
  ComPtr<IList> GetDocClassJumps() override {
    std::vector<ComPtr<IUnknown>> rows;
    for (const auto& companion : jump_.companions) rows.push_back(MakeCom<TJumpInDocClassDef>(companion).As<IUnknown>());
    return ListOf(rows);
  }

 private:
  FakeScheme::Jump jump_;
  int32_t id_;
};

class TActionDef : public ComImplements<TBaseObject, IActionDef> {
 public:
  explicit TActionDef(FakeScheme::Action action) : action_(std::move(action)) {}
  std::string GetName() override { return action_.name; }
  std::string GetNote() override { return "примечание " + action_.name; }
  std::string GetIconName() override { return action_.name + ".ico"; }
  ComPtr<IList> GetJumps() override {
    std::vector<ComPtr<IUnknown>> rows;
    // These jumps have no name and ID 0, so the pair of codes is all that identifies them. The
    // pair {1, 2} becomes a nameless jump from 1 to 2, which the engine has to match to a jump of
    // the scheme.
    for (const auto& [from, to] : action_.jumps)
      rows.push_back(MakeCom<TJumpDef>(FakeScheme::Jump{"", from, to}, 0).As<IUnknown>());
    return ListOf(rows);
  }
  ComPtr<IList> GetHandlerConnections() override { return Connections(action_.handlers); }

 private:
  FakeScheme::Action action_;
};

class TWorkflowDef : public ComImplements<TBaseObject, IWorkflowDef> {
 public:
  explicit TWorkflowDef(FakeScheme scheme) : scheme_(std::move(scheme)) {}
  std::string GetName() override { return scheme_.name; }
  ComPtr<IList> GetStates() override {
    std::vector<ComPtr<IUnknown>> rows;
    for (const auto& state : scheme_.states) rows.push_back(MakeCom<TStateDef>(state).As<IUnknown>());
    return ListOf(rows);
  }
  ComPtr<IList> GetActions() override {
    std::vector<ComPtr<IUnknown>> rows;
    for (const auto& action : scheme_.actions) rows.push_back(MakeCom<TActionDef>(action).As<IUnknown>());
    return ListOf(rows);
  }
  ComPtr<IList> GetJumps() override {
    std::vector<ComPtr<IUnknown>> rows;
    // IDs are positions counted from 1: the first jump gets 1 and the second 2. None gets 0, the
    // ID used for the jumps listed under actions.
    for (size_t i = 0; i < scheme_.jumps.size(); ++i)
      rows.push_back(MakeCom<TJumpDef>(scheme_.jumps[i], static_cast<int32_t>(i + 1)).As<IUnknown>());
    return ListOf(rows);
  }
  // Empty even when jumps have companions, as those are reached through GetDocClassJumps of each
  // jump.
  ComPtr<IList> GetDocClassDefs() override { return MakeCom<TArrayList>(); }

 private:
  FakeScheme scheme_;
};

}  // namespace fake

inline ComPtr<TStateWorkflow> BuildWorkflow(FakeScheme scheme) {
  // The local pointer keeps the definition alive while Create, which takes it by reference, reads
  // it. Errors in the scheme come out of this call.
  auto definition = MakeCom<fake::TWorkflowDef>(std::move(scheme));
  return TStateWorkflow::Create(*definition);
}

// A document in memory of type `type` in state `code`.
inline ComPtr<IStatefulDocument> Doc(int32_t code, const std::string& type = "Док") {
  // Pass -1 as the code for a document that has no state yet.
  return MakeCom<TMemoryLayerStatefulDocument>(type, code).As<IStatefulDocument>();
}

inline ComPtr<IList> Docs(const std::vector<ComPtr<IStatefulDocument>>& documents) {
  auto list = MakeCom<TArrayList>();
  // The list refers to the same document objects, so after a move the test sees the new states
  // through its own pointers.
  for (const auto& document : documents) list->Add(document);
  return list;
}

// Codes come in the order of the documents, so one comparison checks a whole group.
inline std::vector<int32_t> Codes(const std::vector<ComPtr<IStatefulDocument>>& documents) {
  std::vector<int32_t> codes;
  for (const auto& document : documents) codes.push_back(document->GetStateCode());
  return codes;
}

// A controller running a function.
class TFunctionController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TFunctionController(std::function<void(IParamValues*)> run) : run_(std::move(run)) {}
  void Execute(IParamValues* params) override { run_(params); }

 private:
  // Lives as long as the controller, so whatever the function captures by reference must last
  // until the final event.
  std::function<void(IParamValues*)> run_;
};

inline ComPtr<IController> Handler(std::function<void(IParamValues*)> run) {
  return MakeCom<TFunctionController>(std::move(run));
}

// Connects `run` to the event of an object of the workflow (a workflow, jump or action).
template <class T>
void On(const ComPtr<T>& object, const std::string& event, std::function<void(IParamValues*)> run) {
  // The object must support IEventedObject, since the result of the query is used without a check.
  QueryAs<IEventedObject>(object)->ConnectController(event, Handler(std::move(run)));
}

// Registers `run` under `name` in "System.Controllers", for connections by name.
inline void RegisterHandler(const std::string& name, std::function<void(IParamValues*)> run) {
  // The registration is global and not tied to one workflow. A handler that captures a fixture
  // must not be fired after that fixture is destroyed.
  ControllersFactory()->Registrator()->RegisterInstance(name, Handler(std::move(run)));
}

}  // namespace mv::testing
