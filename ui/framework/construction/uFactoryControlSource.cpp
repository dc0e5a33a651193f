/*
 * Makes layout controls by asking the object factory for a named object and detaching the control
 * from its holder.
 */
#include "ui/framework/construction/uFactoryControlSource.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/construction/uViewsFactory.h"

namespace mv {

TControl* TFactoryControlSource::CreateControlInstance(const std::string& className) {
  ComPtr<IUnknown> object;
  if (!ObjectFactory()->CreateObjectGetItf(className, IUnknown::IID, object) || !object)
    throw EClassNotSupported(className);
  auto holder = object.As<IControlHolder>();
  if (!holder || !holder->GetControl()) {
    auto named = object.As<IObject>();
    RaiseInvalidCast(named ? named->GetClass() : className, "TControl");
  }
  // The holder is local to this call, so the control is taken from it, not merely read.
  return holder->TakeControl();
}

}  // namespace mv
