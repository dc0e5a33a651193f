/*
 * Supplies the default handler list of an in-memory definition and copies a definition so that it
 * can be adjusted for one use.
 */
#include "params/older/uParamBaseDefImpl.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

// Without a list of its own it answers a new one per call, so entries added to that result are
// lost.
ComPtr<IList> TParamBaseDefImpl::GetHandlerDefs() {
  return handlerDefs_ ? handlerDefs_ : ComPtr<IList>(MakeCom<TArrayList>());
}

ComPtr<TParamBaseDefImpl> CopyParamBaseDef(IParamBaseDef& source) {
  auto copy = MakeCom<TParamBaseDefImpl>();
  copy->SetCaption(source.GetCaption());
  copy->SetName(source.GetName());
  copy->SetValue(source.GetValue());
  copy->SetValueType(source.GetValueType());
  copy->SetLevel(source.GetLevel());
  copy->SetMask(source.GetMask());
  copy->SetEditable(source.GetEditable());
  copy->SetPosition(source.GetPosition());
  copy->SetEnabled(source.GetEnabled());
  copy->SetVisible(source.GetVisible());
  copy->SetTag(source.GetTag());
  copy->SetValueList(source.GetValueList());
  if (ComPtr<IParamBaseStyleDef> style = source.GetStyle()) {
    auto ownStyle = MakeCom<TParamBaseStyleDefImpl>();
    ownStyle->SetName(style->GetName());
    ownStyle->SetEditStyle(style->GetEditStyle());
    ownStyle->SetOptions(style->GetOptions());
    copy->SetStyle(ownStyle.Get());
  }
  // The list is passed on, not duplicated: if the source answers its own list, adding to it
  // through the copy changes the source too.
  copy->SetHandlerDefs(source.GetHandlerDefs());
  return copy;
}

}  // namespace mv
