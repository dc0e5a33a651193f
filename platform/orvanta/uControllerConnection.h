/*
 * Keeps a controller together with its path, its event name and the connection points it belongs
 * to, as a plain record that calls neither the points nor the controller.
 */
#pragma once
// A controller joined to one event of one object's connection points. A connection whose
// points are empty is detached: remembered, but not connected.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct IControllerConnection : virtual IObject {
  MV_INTERFACE("{E71F2A08-4DEC-4E3C-B73F-DFBE6BBCA571}", IObject);
  virtual ComPtr<IController> Get_Controller() = 0;
  virtual std::string Get_Path() = 0;
  virtual ComPtr<IConnectionPoints> Get_ConnectionPoints() = 0;
  // Replaces the stored reference and nothing more: neither the old nor the new points are called,
  // so connecting or disconnecting the controller there is a separate step.
  virtual void Set_ConnectionPoints(ComPtr<IConnectionPoints> points) = 0;
  virtual std::string Get_EventName() = 0;
};

class TControllerConnection : public ComImplements<TBaseObject, IControllerConnection> {
 public:
  TControllerConnection(ComPtr<IConnectionPoints> points, ComPtr<IController> controller, std::string path,
                        std::string eventName)
      : points_(std::move(points)), controller_(std::move(controller)), path_(std::move(path)),
        eventName_(std::move(eventName)) {}

  ComPtr<IController> Get_Controller() override { return controller_; }
  std::string Get_Path() override { return path_; }
  ComPtr<IConnectionPoints> Get_ConnectionPoints() override { return points_; }
  void Set_ConnectionPoints(ComPtr<IConnectionPoints> points) override { points_ = std::move(points); }
  std::string Get_EventName() override { return eventName_; }

 private:
  ComPtr<IConnectionPoints> points_;
  // Held by its own reference, so emptying the points leaves the controller, path and event name
  // in place for a later connection.
  ComPtr<IController> controller_;
  std::string path_;
  std::string eventName_;
};

}  // namespace mv
