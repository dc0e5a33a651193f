/*
 * Keeps one process-wide maker function in an atomic pointer, which ViewComponent loads once per
 * call, answering null while none is installed.
 */
#include "platform/orvanta/uViewComponent.h"

#include <atomic>

namespace mv {

namespace {
std::atomic<TViewComponentMaker> componentMaker{nullptr};
}  // namespace

void SetViewComponentMaker(TViewComponentMaker maker) { componentMaker.store(maker); }

ComPtr<IDispatch> ViewComponent(IView& view) {
  const TViewComponentMaker maker = componentMaker.load();
  return maker ? maker(view) : ComPtr<IDispatch>();
}

}  // namespace mv
