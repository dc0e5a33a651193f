#pragma once
// Split panes a document editor's detail opens and closes by the room it needs.
//
//   TCollapseParentSplitsIfNeeded "Платформа.Интерфейсы.РедакторДокументов.
//     СкрытьДетализацииВерхнегоУровняЕслиНужно" ("ПредставлениеДетали", a view; Null does
//     nothing): a detail view lower than 120 pixels collapses the outermost vertical split pane
//     above it whose button points up. A view without a control raises "Не удалось получить
//     интерфейс IViewControl у представления детали".
//   OpenCollapsedItemsIfPossible: the table editor of a level view ("РедакторТаблицы", its
//     "Грид") opens as many collapsed vertical panes below it (buttons pointing down, nearest
//     first) as 180-pixel steps fit in the room its rows leave. A view without a control raises
//     "Не удалось получить интерфейс IViewControl у представления".
//
// Panes open and close as a user's click on their bar's button does. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

class TSplitPane;

// Presses and releases the collapse button of the pane's bar.
void ClickCollapseButton(TSplitPane& pane);

void OpenCollapsedItemsIfPossible(IView* view);

class TCollapseParentSplitsIfNeeded : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
