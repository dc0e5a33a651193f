/*
 * Narrows a layer's dataset to the records whose entity handle is in a given set, by swapping in
 * its own filter callback for the object's lifetime. The constructor saves callback, text and
 * switch, Accepts decides per record, and the destructor restores the saved three; nested filters
 * on one dataset must therefore end in reverse order.
 */
#include "engine/fields/uFilterLayerForEntityList.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

EntityHandles EntityHandlesOf(IList& entities) {
  EntityHandles handles;
  handles.reserve(static_cast<size_t>(entities.Size()));
  for (int32_t i = 0; i < entities.Size(); ++i)
    if (auto* entity = dynamic_cast<const HandleOwner*>(entities.Get(i).Get())) handles.insert(entity->ObjectHandle());
  return handles;
}

TFilterLayerForEntityList::TFilterLayerForEntityList(ILayer& layer, IList& entities)
    : TFilterLayerForEntityList(layer, std::make_shared<const EntityHandles>(EntityHandlesOf(entities))) {}

TFilterLayerForEntityList::TFilterLayerForEntityList(ILayer& layer, std::shared_ptr<const EntityHandles> entities)
    : data_(layer.GetData()),
      entities_(std::move(entities)),
      savedHandler_(data_->OnFilterRecord()),
      savedFilter_(data_->Filter()),
      savedFiltered_(data_->Filtered()),
      entityIndex_(data_->FindSector("$EntityIndex")) {
  // Checked before the dataset is touched, because the destructor does not run when the
  // constructor throws.
  if (!entityIndex_)
    throw EBaseException("TFilterLayerForEntityList",
                         "TFilterLayerForEntityList: Невозможно отфильтровать слой по списку записей: не найдено "
                         "системное поле $EntityIndex",
                         "Create");
  data_->SetOnFilterRecord([this](TStaticSet& data, RecBuf record) { return Accepts(data, record); });
  // With filtering off, a leftover filter text was dormant; it is emptied so that turning the
  // switch on does not revive it.
  if (!savedFiltered_) {
    data_->SetFilter("");
    data_->SetFiltered(true);
  }
}

TFilterLayerForEntityList::~TFilterLayerForEntityList() {
  data_->SetOnFilterRecord(savedHandler_);
  data_->SetFilter(savedFilter_);
  data_->SetFiltered(savedFiltered_);
}

bool TFilterLayerForEntityList::Accepts(TStaticSet& data, RecBuf record) const {
  // A saved callback has a say only if filtering was on before.
  if (savedHandler_ && savedFiltered_ && !savedHandler_(data, record)) return false;
  // The entities are alive for the pass and own their handles: a record's handle is one of
  // theirs exactly when it resolves to one of them.
  return !entityIndex_.IsNull(record) && entities_->count(entityIndex_.AsInteger(record)) != 0;
}

}  // namespace mv
