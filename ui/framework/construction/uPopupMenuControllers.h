#pragma once
// Controllers that let metadata and scripts ask the user to pick one entry of a list of names in a
// popup menu at the mouse cursor; they write the number of the chosen entry into "Индекс" (-1
// when the menu closes without a choice).
//
//   "Платформа.Представления.Меню.СоздатьИПоказатьМенюСНаборомСтрок" (TShowPopupMenuForStrings):
//     "СписокИмен" (required) holds the captions under "0", "1", "2"…; the list ends at the first
//     missing number.
//   "Платформа.Представления.Меню.СоздатьИПоказатьМенюРасширенное" (TShowPopupMenuEx): the same,
//     and optional "НастройкаГрупп" with a group path under the same numbers. An entry's path is
//     its group path, ".", its name (the name alone without a group), split at dots outside quotes
//     and parentheses; each part is the item of that caption at its level, reused when one exists
//     (even one made as an earlier entry's leaf), else added. Entries with the same path share
//     one item; the later entry's number wins.
//
// The menu is shown by one chooser for the process (SetPopupMenuChooser), so tests pick an item
// or close the menu instead of a user. Threads: the GUI thread.

#include <QAction>
#include <QMenu>
#include <functional>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// Shows the menu and answers the item chosen, or nullptr when the menu closed without a choice.
using TPopupMenuChooser = std::function<QAction*(QMenu& menu)>;
// An empty chooser restores the standard one (the menu at the mouse cursor).
void SetPopupMenuChooser(TPopupMenuChooser chooser);
// Shows the menu through the process's chooser; the item chosen, or nullptr.
QAction* ChoosePopupMenuItem(QMenu& menu);

class TShowPopupMenuForStrings : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowPopupMenuEx : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
