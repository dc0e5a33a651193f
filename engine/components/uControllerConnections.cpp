/*
 * Resolves each definition's object path from a root and joins a caller wrapped round the
 * controller to the event found there. ConnectControllers runs ConnectOne per definition;
 * FindDynamicStep tells whether the path waits for an object still to appear, and
 * AddDelayedConnection then hands a TDelayedConnection to a container instead of returning a live
 * connection. TDelayedConnection::Connect later sends the shortened definition through
 * ConnectControllers again. DisconnectControllers and ReconnectControllers work on the returned
 * list, where a connection with empty connection points counts as detached.
 */
#include "engine/components/uControllerConnections.h"

#include <algorithm>
#include <array>

#include "engine/components/uControllersStd.h"
#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {

ComPtr<IObject> Held(IObject* object) { return ComPtr<IObject>(object); }

[[noreturn]] void RaiseNoConnectionPoints(const std::string& path) {
  throw EBaseException("ConnectControllers",
                       "Объект \"" + path + "\" не поддерживает интерфейс подключения обработчиков", "ConnectControllers");
}

[[noreturn]] void RaiseNoDelayedContainer(const std::string& path) {
  throw EBaseException("AddDelayedConnection",
                       "Объект по пути " + path + " не может быть контейнером для отложенных подключений",
                       "AddDelayedConnection");
}

// A blank path means the root itself, which is how a dynamic step at the very start of a path,
// with an empty pathBefore, resolves to the root.
Variant ValueAt(IObject* root, const std::string& path) {
  const Variant rootValue{ComPtr<IUnknown>(root)};
  return Trim(path).empty() ? rootValue : GetValueByPath(rootValue, path);
}

// The interface I of an object value; empty for Null and for values that hold no object.
template <class I>
ComPtr<I> ObjectAs(const Variant& value) {
  return value.Type() == VarType::Unknown ? value.AsInterface<I>() : ComPtr<I>();
}

// The connection points of the object at the path: empty when the root is empty or the value is
// Null; a value without them raises.
ComPtr<IConnectionPoints> ConnectionPointsAt(IObject* root, const std::string& path) {
  if (!root) return {};
  const Variant value = ValueAt(root, path);
  if (value.IsNullOrEmpty()) return {};
  auto points = ObjectAs<IConnectionPoints>(value);
  if (!points) RaiseNoConnectionPoints(path);
  return points;
}

// Compares characters, not path steps: the prefix "Слой" also selects "Слой2.Поле", while "Слой."
// selects just what lies under that step.
bool StartsWith(const std::string& path, const std::string& prefix) {
  return prefix.empty() || path.compare(0, prefix.size(), prefix) == 0;
}

// Hands a definition with a dynamic step to the container of its object; false when lenient
// mode leaves it to be connected detached instead.
bool AddDelayedConnection(const DynamicStep& step, IObject* root, IObject* container, bool lenient,
                          IControllerConnectionDef* definition) {
  const std::string fullPath = definition->Get_ObjectPath();
  if (step.kind == dsDynamicObject) {
    ComPtr<IDynamicObjectContainer> target;
    if (!step.pathBefore.empty()) {
      if (!root)
        throw EBaseException("AddDelayedConnection",
                             "Не возможно найти объект по пути " + step.pathBefore +
                                 " для отложенного подключения. Исходный объект отсутствует.",
                             "AddDelayedConnection");
      target = ObjectAs<IDynamicObjectContainer>(ValueAt(root, step.pathBefore));
      if (!target) {
        if (lenient) return false;
        RaiseNoDelayedContainer(step.pathBefore);
      }
    }
    // Reached without a target only when pathBefore is empty, since a path that leads to no
    // container has already returned or raised. The container is asked before the root.
    if (!target) target = QueryAs<IDynamicObjectContainer>(container);
    if (!target) target = QueryAs<IDynamicObjectContainer>(root);
    // True tells ConnectOne that the definition is dealt with, so without a container for it no
    // connection is made and no error is raised.
    if (!target) return true;
    target->AddDelayedConnection(
        MakeCom<TDelayedConnection>(step.objectName, step.pathAfter, step.kind, definition, nullptr, nullptr).Get());
    return true;
  }
  ComPtr<IConnectionPoints> points = ConnectionPointsAt(root, step.pathBefore);
  if (!points) {
    if (lenient) return false;
    throw EBaseException("AddDelayedConnection",
                         "Не определён объект для отложенного подключения к объекту по пути: " + fullPath,
                         "AddDelayedConnection");
  }
  auto delayedContainer = points.As<IDelayedConnectionContainer>();
  if (!delayedContainer) RaiseNoDelayedContainer(step.pathBefore);
  // Wraps a refusal and a failure inside the container alike, so that the message names the full
  // path of the definition and keeps the inner text after it.
  try {
    auto delayed = MakeCom<TDelayedConnection>(step.objectName, step.pathAfter, step.kind, definition, Held(container),
                                               ComPtr<IObject>(delayedContainer));
    if (!delayedContainer->AcceptDelayedConnection(delayed.Get()))
      throw EBaseException("AddDelayedConnection", "Объектом не поддерживается указанный тип подключения",
                           "AddDelayedConnection");
  } catch (const std::exception& e) {
    throw EBaseException("AddDelayedConnection",
                         "Ошибка при отложенном подключении к объекту по пути: " + fullPath + "\r\n" + e.what(),
                         "AddDelayedConnection");
  }
  return true;
}

// Answers empty for a disabled definition, one handed over as delayed, one outside the prefix and,
// in strict mode, one whose object is missing. ConnectControllers leaves these out of its list.
ComPtr<IControllerConnection> ConnectOne(IObject* root, IObject* container, IControllerConnectionDef* definition,
                                         bool lenient, const std::string& pathPrefix) {
  if (definition->Get_Disabled()) return {};
  const std::string path = definition->Get_ObjectPath();
  const DynamicStep step = FindDynamicStep(path);
  // A false answer, possible in lenient mode only, falls through to the ordinary route, so that a
  // connection can still be recorded for ReconnectControllers.
  if (step.kind != dsNone && AddDelayedConnection(step, root, container, lenient, definition)) return {};
  if (!StartsWith(path, pathPrefix)) return {};
  ComPtr<IConnectionPoints> points = ConnectionPointsAt(root, path);
  // Strict mode stops before the controller is looked up, so an unknown controller name raises
  // nothing while the object is missing. Lenient mode goes on with empty points and still needs
  // the controller.
  if (!points && !lenient) return {};

  const std::string controllerName = definition->Get_ControllerName();
  // "System.Controllers" first: it also builds the controllers that metadata declares.
  auto controller = FindController(controllerName);
  if (!controller) controller = CreateObjectAs<IController>(controllerName);
  if (!controller) throw EClassNotSupported(controllerName);
  auto caller = MakeCom<TStdControllerCaller>(Held(container), std::string(), controller);
  caller->SetInternalObjectName(controller.As<IObject>() ? controller.As<IObject>()->GetInternalObjectName() : "");
  const std::string eventName = definition->Get_ConnectionPointName();
  auto connection = MakeCom<TControllerConnection>(points, ComPtr<IController>(caller), path, eventName);
  caller->AddParamsMapping(definition->Get_ParamMappings().Get());
  if (!Trim(definition->Get_Condition()).empty()) caller->AddCondition(definition->Get_Condition());
  // ReconnectControllers needs the whole definition to delay the connection again; path, event
  // name and controller alone would lose the mappings and the condition.
  if (step.kind != dsNone) caller->KeepConnectionDef(definition);
  // Joining comes last: if a mapping or the condition raises, nothing has been joined yet that the
  // caller's list does not know and so could not disconnect.
  if (points) points->ConnectController(eventName, ComPtr<IController>(caller));
  return connection;
}

}  // namespace

TDelayedConnection::TDelayedConnection(std::string dynamicObjectName, const std::string& restPath, int32_t kind,
                                       IControllerConnectionDef* definition, ComPtr<IObject> containerObject,
                                       ComPtr<IObject> delayedContainer)
    : dynamicObjectName_(std::move(dynamicObjectName)),
      definition_(MakeCom<TControllerConnectionDefImpl>(definition)),
      containerObject_(std::move(containerObject)),
      kind_(kind),
      delayedContainer_(std::move(delayedContainer)) {
  // The path is changed on the copy, so a definition kept by a caller still has its full path for
  // the next reconnection. For "ДинДетализация[Строки].Поле" the copy holds "Поле", which Connect
  // resolves from the object that appeared; an empty rest means that object itself.
  definition_->Set_ObjectPath(restPath);
}

std::string TDelayedConnection::Get_RestPath() { return definition_->Get_ObjectPath(); }

void TDelayedConnection::Connect(IObject* target, IObject* fallback, IObject* container) {
  auto list = MakeCom<TArrayList>();
  list->Add(definition_);
  ConnectControllers(target, container ? container : fallback, list.Get(), false);
}

void TDelayedConnection::Execute(IParamValues* params) {
  if (auto container = delayedContainer_.As<IDelayedConnectionContainer>())
    container->ApplyDelayedConnection(params, this);
}

// Takes the first dynamic step from the left. "Слой.ДинДетализация[Строки].Поле" gives kind 2,
// objectName "Строки", pathBefore "Слой." and pathAfter "Поле".
DynamicStep FindDynamicStep(const std::string& path) {
  static constexpr std::array<std::string_view, 3> kWords = {"ДинОбъект", "ДинДетализация", "ДинПредставлениеДетали"};
  DynamicStep result;
  if (path.find('[') == std::string::npos) return result;
  // A quick test that spares ordinary paths the splitting. It finds the word anywhere, so
  // "МойДинОбъект[1]" passes here and is turned down by the comparison of whole step names below.
  if (std::none_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return path.find(w) != std::string::npos; }))
    return result;
  std::string before;
  std::string rest = path;
  while (!rest.empty()) {
    const PathHead head = SplitPathHead(rest);
    const PathStep step = SplitPathIndex(head.head);
    if (step.name.empty()) return {};
    const int index = IndexOfString(step.name, kWords);
    if (index >= 0) {
      // The order of kWords must match DynamicStepKind: index 0 is dsDynamicObject, 1 is dsDetail,
      // 2 is dsDetailView.
      result.kind = index + 1;
      result.objectName = step.index;
      result.pathBefore = before;
      result.pathAfter = head.rest;
      return result;
    }
    // Cuts from the original text instead of joining the step names, which keeps indexes and
    // separators as they were written.
    before += rest.substr(0, rest.size() - head.rest.size());
    rest = head.rest;
  }
  return {};
}

ComPtr<IList> ConnectControllers(IObject* root, IObject* container, IList* definitions, bool lenient,
                                 const std::string& pathPrefix) {
  auto connections = MakeCom<TArrayList>();
  try {
    for (int32_t i = 0; definitions && i < definitions->Size(); ++i) {
      auto definition = definitions->Get(i).As<IControllerConnectionDef>();
      if (!definition)
        throw EBaseException("ConnectControllers", "Элемент списка не является описанием подключения обработчика",
                             "ConnectControllers");
      if (auto connection = ConnectOne(root, container, definition.Get(), lenient, pathPrefix))
        connections->Add(ComPtr<IUnknown>(connection));
    }
  } catch (const std::exception& e) {
    // The list goes no further than this call, so keeping the items does no harm; what matters is
    // that their controllers leave the events before the error is passed on.
    DisconnectControllers(connections.Get(), true);
    throw EBaseException("ConnectControllers", e.what(), "ConnectControllers");
  }
  return connections;
}

void DisconnectControllers(IList* connections, bool keep, const std::string& pathPrefix) {
  if (!connections) return;
  // Runs backwards because Delete(i) shifts the later items down; going forwards would skip the
  // one after each deletion.
  for (int32_t i = connections->Size() - 1; i >= 0; --i) {
    auto connection = connections->Get(i).As<IControllerConnection>();
    if (!connection || !StartsWith(connection->Get_Path(), pathPrefix)) continue;
    if (auto points = connection->Get_ConnectionPoints())
      points->DisconnectController(connection->Get_EventName(), connection->Get_Controller().Get());
    if (keep)
      connection->Set_ConnectionPoints({});
    else
      connections->Delete(i);
  }
}

void ReconnectControllers(IObject* root, IList* connections, const std::string& pathPrefix) {
  if (!connections) return;
  for (int32_t i = 0; i < connections->Size(); ++i) {
    auto connection = connections->Get(i).As<IControllerConnection>();
    if (!connection || !StartsWith(connection->Get_Path(), pathPrefix)) continue;
    ComPtr<IController> controller = connection->Get_Controller();
    // The old link is cut first, whatever the new root offers; otherwise a controller could stay
    // joined to the former object or be joined twice to the same one.
    if (auto points = connection->Get_ConnectionPoints()) {
      points->DisconnectController(connection->Get_EventName(), controller.Get());
      connection->Set_ConnectionPoints({});
    }
    // Without a root the call only detaches the selected connections; they stay in the list for a
    // later call.
    if (!root) continue;
    const std::string path = connection->Get_Path();
    const DynamicStep step = FindDynamicStep(path);
    if (step.kind != dsNone) {
      // The kept definition goes to a container as a new delayed connection, and the list item
      // itself stays detached. A connection without a kept definition is passed over.
      if (auto caller = controller.As<IStdControllerCaller>(); caller && caller->Get_ConnectionDef())
        AddDelayedConnection(step, root, caller->Get_Container().Get(), false, caller->Get_ConnectionDef().Get());
      continue;
    }
    const Variant value = ValueAt(root, path);
    if (value.IsNullOrEmpty()) continue;
    auto evented = ObjectAs<IEventedObject>(value);
    auto points = evented ? evented->Get_ConnectionPoints() : ObjectAs<IConnectionPoints>(value);
    if (!points) RaiseNoConnectionPoints(path);
    points->ConnectController(connection->Get_EventName(), controller);
    // Recorded only after the join succeeded, so if ConnectController raises, the item still
    // counts as detached.
    connection->Set_ConnectionPoints(points);
  }
}

}  // namespace mv
