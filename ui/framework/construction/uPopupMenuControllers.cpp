/*
 * Builds a popup menu from numbered names, shows it and writes the number of the picked entry back
 * into the same parameters. The number travels as a dynamic property on the action, so captions
 * need not be unique to be told apart in the flat menu. Showing goes through one replaceable
 * function shared by the whole process.
 */
#include "ui/framework/construction/uPopupMenuControllers.h"

#include <QCoreApplication>
#include <QCursor>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

QAction* ShowAtCursor(QMenu& menu) {
  QAction* chosen = menu.exec(QCursor::pos());
  // Lets the closed menu's pending events through before it goes.
  QCoreApplication::processEvents();
  return chosen;
}

TPopupMenuChooser& Chooser() {
  static TPopupMenuChooser chooser = ShowAtCursor;
  return chooser;
}

constexpr const char* kEntryNumber = "mvEntryNumber";

// Runs the menu and writes the chosen entry's number into "Индекс".
void ChooseAndAnswer(QMenu& menu, IParamValues* params) {
  QAction* chosen = ChoosePopupMenuItem(menu);
  // An action without a number, such as a pure group item, counts as no choice. The validity test
  // matters because an invalid QVariant converts to 0, which is the number of the first entry.
  const QVariant number = chosen ? chosen->property(kEntryNumber) : QVariant();
  params->Set_AsInteger("Индекс", number.isValid() ? number.toInt() : -1);
}

ComPtr<IParamValues> ParamList(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_AsItf(name).As<IParamValues>() : nullptr;
}

// The action of that caption among the menu's own items, added when there is none.
QAction* ItemOf(QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (action->text() == caption) return action;
  return menu.addAction(caption);
}

// The submenu of an item, made when the item has none yet.
QMenu& SubmenuOf(QAction& item) {
  if (!item.menu()) {
    // An action made by addAction has its menu as parent, so the submenu belongs to the menu above
    // it and goes when the outermost menu does.
    auto* submenu = new QMenu(item.text(), qobject_cast<QWidget*>(item.parent()));
    item.setMenu(submenu);
  }
  return *item.menu();
}

}  // namespace

void SetPopupMenuChooser(TPopupMenuChooser chooser) { Chooser() = chooser ? std::move(chooser) : ShowAtCursor; }

QAction* ChoosePopupMenuItem(QMenu& menu) { return Chooser()(menu); }

void TShowPopupMenuForStrings::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокИмен"});
  auto names = ParamList(params, "СписокИмен");
  QMenu menu;
  for (int i = 0; names && names->HasValue(std::to_string(i)); ++i)
    menu.addAction(QString::fromStdString(names->Get_AsString(std::to_string(i))))->setProperty(kEntryNumber, i);
  ChooseAndAnswer(menu, params);
}

void TShowPopupMenuEx::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокИмен"});
  auto names = ParamList(params, "СписокИмен");
  auto groups = ParamList(params, "НастройкаГрупп");
  QMenu menu;
  for (int i = 0; names && names->HasValue(std::to_string(i)); ++i) {
    const std::string key = std::to_string(i);
    const std::string group = groups && groups->HasValue(key) ? groups->Get_AsString(key) : std::string();
    const std::string path = (group.empty() ? "" : group + ".") + names->Get_AsString(key);
    QMenu* level = &menu;
    QAction* item = nullptr;
    // Walks down one level per part. With name "Copy" and group "Edit" at number 1, the path is
    // "Edit.Copy": "Edit" is found or added in the top menu, then "Copy" in its submenu, and only
    // "Copy" gets number 1.
    for (const std::string& part : SplitQuotedList(path, '.')) {
      if (item) level = &SubmenuOf(*item);
      item = ItemOf(*level, QString::fromStdString(part));
    }
    if (item) item->setProperty(kEntryNumber, i);
  }
  ChooseAndAnswer(menu, params);
}

}  // namespace mv
