/*
 * Copies layout descriptions through their interfaces, so the source may be another
 * implementation. Clone creates an object of its own class and runs Assign deep; a derived Assign
 * runs its base's first, then copies its extra fields if the source answers the wider interface.
 * Deep copying recurses from a description to its items, and from a container item to its nested
 * description, under a per-thread depth limit.
 */
#include "platform/orvanta/uLayoutDescriptions.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

// Nesting of deep copies on this thread: a cyclic description must not recurse without end.
thread_local int copyDepth = 0;

// Counts one nesting level for its lifetime. The check comes before the increment because a
// throwing constructor gets no destructor call, so the count stays balanced. Counts 0 to 63 pass;
// a 65th nested level raises.
class TCopyDepthGuard {
 public:
  TCopyDepthGuard() {
    if (copyDepth >= kMaxLayoutNesting)
      throw EBaseException("TLayoutDescription", "Слишком глубокая вложенность описаний раскладки (более 64)",
                           "Assign");
    ++copyDepth;
  }
  ~TCopyDepthGuard() { --copyDepth; }
  TCopyDepthGuard(const TCopyDepthGuard&) = delete;
  TCopyDepthGuard& operator=(const TCopyDepthGuard&) = delete;
};

// Each class names itself as T; an inherited Clone would build the base type and lose the derived
// fields.
template <class T, class Source>
ComPtr<IObject> CopyOf(Source* source) {
  auto copy = MakeCom<T>();
  copy->Assign(source, true);
  return ComPtr<IObject>(copy.Get());
}

}  // namespace

ComPtr<ILayoutDescriptionItem> TLayoutDescriptionItemList::Item(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс вне границ списка: " + std::to_string(index), "Item");
  return items_[static_cast<size_t>(index)];
}

ComPtr<IObject> TLayoutDescriptionItem::Clone() { return CopyOf<TLayoutDescriptionItem>(this); }

void TLayoutDescriptionItem::Assign(ILayoutDescriptionItem* source, bool) {
  name_ = source->Get_Name();
  layoutProperties_ = source->Get_LayoutProperties();
  minWidth_ = source->Get_MinWidth();
  minHeight_ = source->Get_MinHeight();
  maxWidth_ = source->Get_MaxWidth();
  maxHeight_ = source->Get_MaxHeight();
  preferredWidth_ = source->Get_PreferredWidth();
  preferredHeight_ = source->Get_PreferredHeight();
  alignmentX_ = source->Get_AlignmentX();
  alignmentY_ = source->Get_AlignmentY();
}

ComPtr<IObject> TLayoutDescriptionControl::Clone() { return CopyOf<TLayoutDescriptionControl>(this); }

void TLayoutDescriptionControl::Assign(ILayoutDescriptionItem* source, bool deep) {
  TLayoutDescriptionItem::Assign(source, deep);
  // A source that is not a control leaves the class and source already held here untouched.
  if (auto control = QueryAs<ILayoutDescriptionControl>(source)) {
    controlClass_ = control->Get_ControlClass();
    source_ = control->Get_Source();
  }
}

ComPtr<IObject> TLayoutDescriptionContainer::Clone() { return CopyOf<TLayoutDescriptionContainer>(this); }

void TLayoutDescriptionContainer::Assign(ILayoutDescriptionItem* source, bool deep) {
  TLayoutDescriptionControl::Assign(source, deep);
  auto container = QueryAs<ILayoutDescriptionContainer>(source);
  if (!container) return;
  ComPtr<ILayoutDescription> nested = container->Get_LayoutDescription();
  if (deep && nested) {
    // Lives until the nested Clone returns or throws, so it covers all the recursion below this
    // container.
    TCopyDepthGuard guard;
    nested = QueryAs<ILayoutDescription>(nested->Clone());
  }
  description_ = nested;
}

ComPtr<ILayoutDescription> TLayoutDescriptionContainer::Get_LayoutDescription() {
  // Stored on first request, so items added through the result stay with this container.
  if (!description_) description_ = MakeCom<TLayoutDescription>();
  return description_;
}

TLayoutDescription::TLayoutDescription() : items_(MakeCom<TLayoutDescriptionItemList>()) {}

ComPtr<IObject> TLayoutDescription::Clone() { return CopyOf<TLayoutDescription>(this); }

void TLayoutDescription::Assign(ILayoutDescription* source, bool deep) {
  manager_ = source->Get_LayoutManager();
  managerParams_ = source->Get_LayoutManagerParams();
  // Held locally, so the old list survives the replacement of items_ even when source is this
  // object.
  ComPtr<ILayoutDescriptionItemList> items = source->Get_Items();
  if (!deep) {
    // Both descriptions now share one list: an item added through either shows in both.
    items_ = items;
    return;
  }
  items_ = MakeCom<TLayoutDescriptionItemList>();
  // A missing list gives an empty one. Each item clones itself, so containers stay containers.
  for (int32_t i = 0; items && i < items->Count(); ++i)
    items_->Add(QueryAs<ILayoutDescriptionItem>(items->Item(i)->Clone()));
}

ComPtr<IObject> TLayoutStyle::Clone() { return CopyOf<TLayoutStyle>(this); }

void TLayoutStyle::Assign(ILayoutDescription* source, bool deep) {
  TLayoutDescription::Assign(source, deep);
  if (auto style = QueryAs<ILayoutStyle>(source)) {
    name_ = style->Get_Name();
    version_ = style->Get_StyleVersion();
  }
}

}  // namespace mv
