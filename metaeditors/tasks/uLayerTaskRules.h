#pragma once
// Who may do what with a task and its layer's data. Rights on layers are those of the host's
// rights service: object kind kLayerRightObjectKind, right kind 6 to create and change tasks on
// a layer, 7 to change the layer's data. Document-state permissions come from the interface's
// state control ("LayerData", "LayerDataForOwner", "LayerDataForExecuter", "Lock"). Pure rules:
// the forms ask the services and pass the answers.

#include "platform/com/uVariant.h"

namespace mv::tasks {

inline constexpr int32_t kLayerRightObjectKind = 14000000;
inline constexpr int32_t kRightManageTasks = 6;
inline constexpr int32_t kRightEditLayerData = 7;

// What the editing rule of a task's layer data knows of the user, the task's state and the form.
struct TTaskLayerAccess {
  bool isOwner = false;
  bool isExecuter = false;
  bool adminMode = false;
  bool layerRight = false;           // right 7 on the task's layer
  bool stateLayerData = false;       // "LayerData" may be changed in the task's state
  bool stateForOwner = false;        // "LayerDataForOwner"
  bool stateForExecuter = false;     // "LayerDataForExecuter"
  bool stateLock = false;            // "Lock"
};

struct TLayerEditRights {
  bool editable = false;
  bool locksEditable = false;
};

// Whether the task's layer data may be edited and its locks changed.
TLayerEditRights TaskLayerEditRights(const TTaskLayerAccess& access);

// Whether a task the base rules let go may be deleted: by its owner holding right 6 on its
// layer, and never once accepted (an accept date without a reject date).
bool CanDeleteTask(bool isOwner, bool layerRight, const Variant& acceptDate, const Variant& rejectDate);

}  // namespace mv::tasks
