#pragma once
// The expense lines' workflow "Расходы" on the window: its state buttons on the workplace's tool
// bar "ПанельИнструментов" ("buttonIncidents" and one button per action: "Утвердить" and
// "Отклонение" act on the marked lines), the column "Состояние документа" and a state picture in
// front of each line, from the picture collection "Демо\Состояния" that the demo draws itself
// (a coloured disc per state and per action).

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

inline constexpr const char* kDemoStatePictures = "Демо\\Состояния";

void ShowExpenseStates(ICompositeView& workplace, ICompositeView& linesEditor, ILayer& lines);

}  // namespace mv
