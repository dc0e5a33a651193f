#pragma once
// The workflow on a document grid's tool bar: "Платформа.Состояния.ДобавитьКнопкиСостояний"
// (TAddStateButtonsController, a singleton) adds, once per grid (the grid's Tag becomes
// kStateButtonsGridTag):
//   - "IncidentSeparator1", "buttonIncidents" (the current document's transition history, image
//     612), "IncidentSeparator2";
//   - "button1", "button2"… one per workflow action that has a picture and an available jump
//     and that no handler of the workflow's "ДоСозданияКнопкиПерехода" refuses ("СоздаватьКнопку"
//     false; the event also gets "ИмяПерехода" and "СхемаСосотяний"); its hint is the action's
//     description, its click performs the action on the selected documents
//     (TJumpButtonClickController). The first action button appends the picture collection's
//     images to the bar's image list; each shows its action's picture from that block (no
//     picture when the collection lacks it).
// Required parameters: "Слой", "Представление" (a composite view over the tool bar),
// "Грид" (a view over a TCoolGrid), "СхемаДокументооборота", "ПутьККартинкам" (the collection
// is "КоллекцииКартинок." + the path).
//
// Each button is wrapped in a TToolButtonView named as the button and added to the view; a
// pressed detail button of the view ("Элемент[КорневойЭлемент].Элемент[Кнопка_ПоказДетализации]")
// is released and clicked first (TCloseDetailAction). The view's layout manager places the buttons
// in its area "ОбластьКнопок" (a manager without named areas reads the name as it reads any
// constraint); a view whose manager has no areas first takes them as its own layout controls.
//
// What a button's click raises is shown through the dialog service (caption "Ошибка"): the
// click ends there and the grid stays usable.
//
// Threads: the GUI thread. Errors: EBaseException; a collection the factory cannot supply and a
// grid of another class raise the platform's errors.

#include <memory>
#include <QPointer>

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "workflow/states/uJumpButtonClick.h"

namespace mv {

inline constexpr intptr_t kStateButtonsGridTag = 322322;
inline constexpr int kIncidentsImageIndex = 612;

// A TCoolGrid as the documents a state button acts on. Without marked rows the button acts on
// the current record: the action then follows the row the user stands on, as a single-row
// action would.
class TCoolGridSelection : public IDocumentSelection {
 public:
  explicit TCoolGridSelection(TCoolGrid& grid) : grid_(&grid) {}
  int32_t SelectedCount() override;
  void ForSelection(const std::function<void()>& visit) override;
  void SetPainting(bool on) override;

 private:
  QPointer<TCoolGrid> grid_;
};

class TAddStateButtonsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Releases and clicks a pressed detail button before the click it runs with.
class TCloseDetailAction : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCloseDetailAction(ComPtr<IUnknown> detailButton) : detailButton_(std::move(detailButton)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IUnknown> detailButton_;
};

// A new button of `style` on the view's tool bar, wrapped, named, connected and placed as the
// header says; `click` may be empty.
TToolBarButton& AddStateToolButton(TToolBarButtonStyle style, const std::string& hint, const std::string& name,
                                   ICompositeView& view, ComPtr<IController> click);

}  // namespace mv
