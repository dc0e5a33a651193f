#pragma once
// Controllers that run simple operations on a layer named by metadata: asking to save, sorting,
// opening, accepting and cancelling changes, counting details, the control picture of a record,
// a grid's actions, a text editor's field, a navigator over the layer's data. Each checks its
// required parameters under its class name first; "Слой" is a layer (anything else raises the
// layer parameter's error).
//
//   TSaveLayerInQuestion      "Слой", "ЕстьИзменения", optional "Сообщение" ("Сохранить
//     изменения?"): with changes, asks through the project's dialog service (Yes, No, Cancel);
//     Yes commits the layer; writes "Отмена" (true only for Cancel). Without changes writes
//     nothing.
//   TSortDataInLayer          "Слой", "Индекс": the dataset's index field names; "DocStateRef"
//     (or "-DocStateRef") sorts by the state's name when the dataset has "DocStateRefName", and
//     "Индекс" is rewritten so.
//   TGetImageIndexForControlRecord "Слой": "ControlResult" 1, 2, 3 of the current record write
//     "Индекс" 0, 1, 2 and its "Хинт"; anything else writes nothing.
//   TLayerApplyUpdates / TLayerCancelUpdates "Слой": commits / cancels the layer's changes.
//   TLayerDetailsCount        "Слой": "Результат", the number of detail fields (hidden ones too).
//   TGridKeyMissionForLayer   "Действие", "Слой": action 0 commits and writes "Обработано".
//   TOpenLayerData            "Слой", optional "Параметры" (variables): opens with calculation.
//   TOpenLayerDataIfNotActive "Слой": the same, only when the dataset is not active.
//   TLayerIsEmpty             "Слой": "СлойПустой" and "СлойНеПустой".
//   TSetTextInLayer           "Слой", "Текст", "ИмяПоля", "КодКлавиши": on Enter (13) writes the
//     text into the field when it differs.
//   TSetMemoTextFromLayer     "Слой", "РедакторТекста" (a memo view), "ИмяПоля": the memo shows
//     the field's text (nothing on an empty dataset).
//   TConnectNavigatorToLayer  "Навигатор" (a view), "Слой": the navigator's "Dataset".
//
// Every commit here is a save the user started from a screen: it runs as the table editor's save
// button runs it (CommitLayerWithProgress, uCommitProgressRunner.h), so a long save shows its
// progress window and may be stopped; a stopped or refused save raises and leaves the changes
// pending.
//
// Errors: a missing parameter (CheckRequiredParams), a value of the wrong kind, and the layer's
// failures (open, commit, cancel) pass on as raised. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_LAYER_DATA_CONTROLLER(Name)                          \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_LAYER_DATA_CONTROLLER(TSaveLayerInQuestion)
MV_LAYER_DATA_CONTROLLER(TSortDataInLayer)
MV_LAYER_DATA_CONTROLLER(TGetImageIndexForControlRecord)
MV_LAYER_DATA_CONTROLLER(TLayerApplyUpdates)
MV_LAYER_DATA_CONTROLLER(TLayerCancelUpdates)
MV_LAYER_DATA_CONTROLLER(TLayerDetailsCount)
MV_LAYER_DATA_CONTROLLER(TGridKeyMissionForLayer)
MV_LAYER_DATA_CONTROLLER(TOpenLayerData)
MV_LAYER_DATA_CONTROLLER(TOpenLayerDataIfNotActive)
MV_LAYER_DATA_CONTROLLER(TLayerIsEmpty)
MV_LAYER_DATA_CONTROLLER(TSetTextInLayer)
MV_LAYER_DATA_CONTROLLER(TSetMemoTextFromLayer)
MV_LAYER_DATA_CONTROLLER(TConnectNavigatorToLayer)

#undef MV_LAYER_DATA_CONTROLLER

// Whether a field of a layer description is a detail field (type 14 or 19).
bool IsDetailFieldType(int32_t fieldType);

}  // namespace mv
