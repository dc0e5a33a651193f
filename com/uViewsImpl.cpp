/*
 * Lets scripts work with views and composite views by declaring two script classes and routing
 * each call to the matching interface. The runtime passes a class id and a member id; InvokeMember
 * casts the script's object by the class id, and the member id then selects the operation. Both
 * classes number their members from 1, so a member id means nothing without its class: 1 is the
 * name for a view but the element lookup for a composite. The ids declared here and the switch
 * cases must therefore change together.
 */
#include "com/uViewsImpl.h"

#include "com/uScriptLibraryFactories.h"
#include "platform/orvanta/uViewComponent.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

namespace {

const TScriptLibraryRegistration registration{"Views", GuidLiteral("{3B9E5D27-6A41-4F8C-B0D3-95E2C7A1F468}"),
                                              CreateScriptLibrary<TViewsImpl>};

// Returns true when the member was handled, false for an unknown id.
bool InvokeView(IView& view, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(view.GetInternalObjectName()); return true;
    case 2:
      // A view that does not offer IRefreshable is left alone, and the call still counts as
      // handled.
      if (auto refreshable = QueryAs<IRefreshable>(&view)) refreshable->Refresh();
      return true;
    case 3: {
      ComPtr<IDispatch> component = ViewComponent(view);
      c.SetResultVariant(component ? Variant(component) : Variant::Null());
      return true;
    }
  }
  return false;
}

}  // namespace

void TViewsImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  declare.Class("Представление", clsView)
      .Method("Имя", 1, atcString, 0, 0, kAblDeclareWritable)
      .Method("Обновить", 2, atcAny)
      .Method("Компонент", 3, atcVariantObject)
      .Class("СоставноеПредставление", clsCompositeView, clsView)
      .Method("Элемент", 1, clsView, 1, 1)
      .Method("ДобавитьЭлемент", 2, atcAny, 1, 1)
      .Param("Элемент", clsView)
      .Method("УдалитьЭлемент", 3, atcAny, 1, 1)
      .Param("Элемент", clsView);
}

bool TViewsImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  switch (classId) {
    case clsView: return InvokeView(*SelfAs<IView>(context), context, memberId);
    case clsCompositeView: return InvokeCompositeView(*SelfAs<ICompositeView>(context), context, memberId);
  }
  return false;
}

bool TViewsImpl::InvokeCompositeView(ICompositeView& view, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultVariant(Variant(view.GetView(c.ArgStr(0)))); return true;
    case 2: {
      auto element = CastOrRaise<IView>(c.ArgVariant(0).AsUnknown());
      // The element goes in under the name it has at this moment, so a script that wants another
      // key has to assign the name first.
      view.PlaceView(element->GetInternalObjectName(), element);
      return true;
    }
    case 3: view.RemoveView(CastOrRaise<IView>(c.ArgVariant(0).AsUnknown()).Get()); return true;
  }
  return InvokeView(view, c, memberId);
}

// The one assignment: "Имя", declared by "Представление" and inherited by composite views.
bool TViewsImpl::InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  // Id 1 of the composite class is refused here as well, since there it is the element lookup and
  // not the name.
  if (classId != clsView || memberId != 1) return false;
  SelfAs<IView>(context)->SetInternalObjectName(context.GetValueStr());
  return true;
}

}  // namespace mv
