#pragma once
// Handler connections: definitions (IControllerConnectionDef: object path, event name,
// controller, mappings, condition) turned into live connections of a controller, wrapped in a
// TStdControllerCaller over a container, to the event of the object found at the path from a
// root object.
//
// A path step named "ДинОбъект", "ДинДетализация" or "ДинПредставлениеДетали" with an index
// ("ДинДетализация[Строки].Поле") names an object that does not exist yet: such a definition
// becomes a TDelayedConnection that the container of that object completes when the object
// appears (IDynamicObjectContainer for kind 1, IDelayedConnectionContainer for kinds 2 and 3).
//
// Lenient mode keeps a connection whose object is missing detached (no connection points) so
// ReconnectControllers can join it later; strict mode skips it. Errors: see each operation; any
// error while connecting a list leaves none of that list's connections joined.
// Threads: the caller's; nothing is locked.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerConnection.h"
#include "platform/orvanta/uControllersDefItf.h"

namespace mv {

enum DynamicStepKind : int32_t { dsNone = 0, dsDynamicObject = 1, dsDetail = 2, dsDetailView = 3 };

struct IDelayedConnection : virtual IObject {
  MV_INTERFACE("{D60861AA-5157-4363-9F21-76532DFEC91E}", IObject);
  virtual std::string Get_DynamicObjectName() = 0;
  virtual std::string Get_RestPath() = 0;
  virtual ComPtr<IControllerConnectionDef> Get_Definition() = 0;
  // Connects the definition to `target` (strict); callers read `container`, or `fallback` without one.
  virtual void Connect(IObject* target, IObject* fallback, IObject* container) = 0;
  virtual int32_t Get_Kind() = 0;
  virtual ComPtr<IObject> Get_ContainerObject() = 0;
};

// An object whose event delegates hold delayed connections of kinds 2 and 3 (a layer's details).
struct IDelayedConnectionContainer : virtual IObject {
  MV_INTERFACE("{5431245C-7ACC-4FF2-A402-0E47EB639292}", IObject);
  // Whether the container takes a connection of that kind.
  virtual bool AcceptDelayedConnection(IDelayedConnection* connection) = 0;
  virtual void ApplyDelayedConnection(IParamValues* eventParams, IDelayedConnection* connection) = 0;
};

// An object that keeps delayed connections of kind 1 for named dynamic objects.
struct IDynamicObjectContainer : virtual IObject {
  MV_INTERFACE("{B46271F5-6742-4CC3-958E-AB505E292D84}", IObject);
  virtual void AddDelayedConnection(IDelayedConnection* connection) = 0;
  virtual void RunDelayedConnections(const std::string& dynamicObjectName, IObject* object, IObject* owner) = 0;
};

class TDelayedConnection : public ComImplements<TBaseObject, IController, IDelayedConnection> {
 public:
  // Keeps a detached copy of the definition with `restPath` as its object path.
  TDelayedConnection(std::string dynamicObjectName, const std::string& restPath, int32_t kind,
                     IControllerConnectionDef* definition, ComPtr<IObject> containerObject,
                     ComPtr<IObject> delayedContainer);

  std::string Get_DynamicObjectName() override { return dynamicObjectName_; }
  std::string Get_RestPath() override;
  ComPtr<IControllerConnectionDef> Get_Definition() override { return definition_; }
  void Connect(IObject* target, IObject* fallback, IObject* container) override;
  int32_t Get_Kind() override { return kind_; }
  ComPtr<IObject> Get_ContainerObject() override { return containerObject_; }
  // Fired by the delayed container's event: hands the event to the container.
  void Execute(IParamValues* params) override;

 private:
  std::string dynamicObjectName_;
  ComPtr<IControllerConnectionDef> definition_;
  ComPtr<IObject> containerObject_;
  int32_t kind_;
  ComPtr<IObject> delayedContainer_;
};

struct DynamicStep {
  int32_t kind = dsNone;  // dsNone: the path has no dynamic step
  std::string objectName;
  std::string pathBefore;  // ends with a dot when not empty
  std::string pathAfter;
};
DynamicStep FindDynamicStep(const std::string& path);

// Connects every enabled definition (IControllerConnectionDef items) to the object at its path
// from `root`, callers reading `container`; answers the new IControllerConnection items. Raises
// EClassNotSupported for a controller name nothing makes, and "Объект \"<path>\" не поддерживает
// интерфейс подключения обработчиков" for a value without connection points; any error
// disconnects what the call joined and raises a plain EBaseException with the same message.
ComPtr<IList> ConnectControllers(IObject* root, IObject* container, IList* definitions, bool lenient,
                                 const std::string& pathPrefix = {});
// Disconnects the connections whose path begins with the prefix (all for an empty one); `keep`
// leaves them in the list detached, otherwise they are removed from it.
void DisconnectControllers(IList* connections, bool keep, const std::string& pathPrefix = {});
// Joins the selected connections again to the objects now found at their paths from `root`.
void ReconnectControllers(IObject* root, IList* connections, const std::string& pathPrefix = {});

}  // namespace mv
