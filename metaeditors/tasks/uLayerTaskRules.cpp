/*
 * Works out task rights from flags and dates alone, keeping no state, so the caller must have
 * gathered each answer beforehand.
 */
#include "metaeditors/tasks/uLayerTaskRules.h"

namespace mv::tasks {

TLayerEditRights TaskLayerEditRights(const TTaskLayerAccess& a) {
  // The layer right is needed even in admin mode; without it both results stay false.
  const bool allowed = (a.isExecuter || a.isOwner || a.stateLayerData || a.adminMode) && a.layerRight;
  if (!allowed) return {};
  TLayerEditRights rights;
  rights.editable = a.stateLayerData || (a.isOwner && a.stateForOwner) || (a.isExecuter && a.stateForExecuter) ||
                    a.adminMode;
  rights.locksEditable = a.stateLock || a.adminMode;
  return rights;
}

bool CanDeleteTask(bool isOwner, bool layerRight, const Variant& acceptDate, const Variant& rejectDate) {
  // A task with both dates counts as not accepted, so its owner can still delete it.
  const bool accepted = !acceptDate.IsNullOrEmpty() && rejectDate.IsNullOrEmpty();
  return isOwner && layerRight && !accepted;
}

}  // namespace mv::tasks
