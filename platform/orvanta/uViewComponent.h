#pragma once
// The object scripts reach as a view's "Компонент": the adapter of the control the view wraps.
// Controls live in the screens, which the engine does not link, so the screens install the maker
// once at start-up (before any script runs); without a maker, or for a view that wraps no
// control, a view has no component.
//
// Threads: SetViewComponentMaker at start-up; ViewComponent on the GUI thread.

#include "platform/com/uDispatch.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

// Answers the adapter of the control `view` wraps, or null when it wraps none.
using TViewComponentMaker = ComPtr<IDispatch> (*)(IView& view);

void SetViewComponentMaker(TViewComponentMaker maker);

// The adapter of the control `view` wraps; null without a maker or a control.
ComPtr<IDispatch> ViewComponent(IView& view);

}  // namespace mv
