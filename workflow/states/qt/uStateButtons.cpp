/*
 * Puts a workflow's buttons on the tool bar of a document grid: one for the history of the current
 * document, and one for each action that has a picture, has jumps and is not refused by a handler.
 * Execute checks its parameters, marks the grid and builds the buttons through AddStateToolButton,
 * which ties a button to its view, its click and its place in the layout. The action buttons share
 * one TCoolGridSelection, through which their clicks reach the grid's rows. Errors from a button's
 * own click end in a dialog.
 */
#include "workflow/states/qt/uStateButtons.h"

#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/uAreaLayoutManager.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/paint/uPictureLists.h"
#include "workflow/states/qt/uGridParam.h"
#include "workflow/states/uStateControllers.h"

namespace mv {

namespace {

constexpr const char* kDetailButtonPath = "Элемент[КорневойЭлемент].Элемент[Кнопка_ПоказДетализации]";
constexpr const char* kButtonsArea = "ОбластьКнопок";

// The history button's click: the history of the document the layer stands on.
class TShowIncidentsButtonClick : public ComImplements<TBaseObject, IController> {
 public:
  explicit TShowIncidentsButtonClick(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  void Execute(IParamValues*) override {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Слой", layer_);
    MakeCom<TShowIncidentsClickController>()->Execute(params.Get());
  }

 private:
  ComPtr<ILayer> layer_;
};

// A button's click on screen: what the click raises is shown to the user, never left to the
// window's event loop, so the grid stays usable after a failed action.
class TReportingClick : public ComImplements<TBaseObject, IController> {
 public:
  explicit TReportingClick(ComPtr<IController> click) : click_(std::move(click)) {}
  void Execute(IParamValues* params) override {
    try {
      click_->Execute(params);
    } catch (const std::exception& error) {
      GetDialogService()->Ask({"Ошибка", error.what(), TDialogIcon::Error, dbOK});
    }
  }

 private:
  ComPtr<IController> click_;
};

// Raises the invalid-cast error, with "nil" for a view that has no control, and so never hands
// back null.
TToolBar& BarOfView(ICompositeView& view) {
  auto control = QueryAs<IViewControl>(&view);
  auto* bar = control ? dynamic_cast<TToolBar*>(control->GetControl()) : nullptr;
  if (!bar) RaiseInvalidCast(control && control->GetControl() ? control->GetControl()->ClassName() : "nil", "TToolBar");
  return *bar;
}

ComPtr<IPictureResource> PictureCollection(const std::string& path) {
  const std::string name = std::string(kPictureListsCaption) + "." + path;
  auto collection = CreateObjectAs<IPictureResource>(name);
  if (!collection) throw EClassNotSupported(name);
  return collection;
}

// Appends the collection's pictures to the bar's list (a new list, so that the bar's own list,
// which other bars may share, keeps its pictures).
void AppendPictures(TToolBar& bar, IImageList& pictures) {
  IImageList* own = bar.Images();
  auto images = MakeCom<TImageList>(own ? own->Width() : pictures.Width(), own ? own->Height() : pictures.Height());
  // The bar's own pictures go first, so image indexes already given to its buttons keep pointing
  // at the same pictures.
  for (int i = 0; own && i < own->Count(); ++i) images->Add(own->Picture(i));
  for (int i = 0; i < pictures.Count(); ++i) images->Add(pictures.Picture(i));
  bar.SetImages(images);
}

// Asks the workflow's handlers whether the action gets a button.
bool ButtonWanted(IStateWorkflow& workflow, const std::string& actionName) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СоздаватьКнопку", Variant(int32_t{1}));
  params->Set_Value("ИмяПерехода", Variant(actionName));
  params->Set_AsItf("СхемаСосотяний", ComPtr<IStateWorkflow>(&workflow));
  SupportsOrRaise<IEventedObject>(&workflow, "IEventedObject")
      ->Get_ConnectionPoints()
      ->FireEvent("ДоСозданияКнопкиПерехода", params.Get());
  // A handler refuses the button only by leaving a value that reads as false; an absent, null or
  // empty one counts as consent.
  if (!params->HasValue("СоздаватьКнопку")) return true;
  const Variant wanted = params->Get_Value("СоздаватьКнопку");
  return wanted.IsNullOrEmpty() || wanted.AsBool();
}

}  // namespace

int32_t TCoolGridSelection::SelectedCount() {
  if (!grid_) return 0;
  // Nothing marked counts as one row, which leaves 0 to mean that there is no grid.
  return grid_->HasSelection() ? grid_->SelectionCount() : 1;
}

void TCoolGridSelection::ForSelection(const std::function<void()>& visit) {
  if (grid_) grid_->ForSelection(true, [&](TStaticSet&) { visit(); });
}

// A call with false needs a later one with true, on the failure path too, or the grid stays frozen
// on screen. Refresh comes after updates are back on, so that it can draw what changed meanwhile.
void TCoolGridSelection::SetPainting(bool on) {
  if (!grid_ || !grid_->Widget()) return;
  grid_->Widget()->setUpdatesEnabled(on);
  if (on) grid_->Refresh();
}

void TCloseDetailAction::Execute(IParamValues*) {
  const bool pressed = GetValueByPath(Variant(detailButton_), "Нажата").AsBoolOr(false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Кнопка", Variant(detailButton_));
  params->Set_Value("Нажата", Variant(int32_t{0}));
  params->Set_Value("Нажать", Variant(pressed));
  CreateController("Платформа.Представления.ПанельИнструментов.Кнопка.НажатьКнопку")->Execute(params.Get());
}

TToolBarButton& AddStateToolButton(TToolBarButtonStyle style, const std::string& hint, const std::string& name,
                                   ICompositeView& view, ComPtr<IController> click) {
  TToolBar& bar = BarOfView(view);
  auto* button = new TToolBarButton(&bar);
  button->SetStyle(style);
  if (button->IsSpacer()) button->SetBounds(button->Left(), button->Top(), button->Width() / 2, button->Height());
  button->SetHint(QString::fromStdString(hint));
  // The button, its adapter and the entry in the view share one name, so it can be found on the
  // bar and through the view alike.
  button->SetName(name);
  auto adapter = MakeCom<TToolButtonView>(button, false);
  adapter->SetInternalObjectName(name);
  view.AddView(name, ComPtr<IView>(adapter));
  auto layoutControl = QueryAs<ILayoutControl>(adapter);
  if (!layoutControl)
    throw EBaseException("TAddStateButtonsController", "Не удалось получить интерфейс ILayoutControl от toolButtonView",
                         "TAddStateButtonsController.Perform");
  const Variant detailButton = GetValueByPath(Variant(ComPtr<IView>(&view)), kDetailButtonPath);
  // Connected ahead of the button's own click, and for separators too, which pass no click.
  if (!detailButton.IsNullOrEmpty()) adapter->ConnectController("Клик", MakeCom<TCloseDetailAction>(detailButton.AsUnknown()));
  if (click) adapter->ConnectController("Клик", MakeCom<TReportingClick>(click));
  auto container = QueryAs<ILayoutContainer>(&view);
  ComPtr<ILayoutManager> manager = container ? container->Get_LayoutManager() : nullptr;
  // An area manager gets the control alone, in kButtonsArea; when the manager is of another kind,
  // the container gets it as well.
  if (container && !QueryAs<IAreaLayoutManager>(manager)) container->AddLayoutControl(layoutControl.Get());
  if (manager) manager->AddLayoutControl(layoutControl.Get(), kButtonsArea);
  return *button;
}

void TAddStateButtonsController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Представление", "Грид", "СхемаДокументооборота", "ПутьККартинкам"});
  auto layer = SupportsOrRaise<ILayer>(params->Get_AsItf("Слой").Get(), "ILayer");
  auto workflow = SupportsOrRaise<IStateWorkflow>(params->Get_AsItf("СхемаДокументооборота").Get(), "IStateWorkflow");
  auto view = SupportsOrRaise<ICompositeView>(params->Get_AsItf("Представление").Get(), "ICompositeView");
  // The parameters and the collection are resolved before the grid is tagged: an unknown
  // collection raises with no button added, and a later run is not turned away by the tag.
  ComPtr<IPictureResource> pictures = PictureCollection(params->Get_AsString("ПутьККартинкам"));
  TCoolGrid& grid = GridOfParam(params, "Грид");
  if (grid.Tag() == kStateButtonsGridTag) return;
  grid.SetTag(kStateButtonsGridTag);

  AddStateToolButton(TToolBarButtonStyle::tbsSeparator, "", "IncidentSeparator1", *view, nullptr);
  AddStateToolButton(TToolBarButtonStyle::tbsButton, "Показать историю изменения состояний документа", "buttonIncidents",
                     *view, MakeCom<TShowIncidentsButtonClick>(layer))
      .SetImageIndex(kIncidentsImageIndex);
  AddStateToolButton(TToolBarButtonStyle::tbsSeparator, "", "IncidentSeparator2", *view, nullptr);

  auto selection = std::make_shared<TCoolGridSelection>(grid);
  ComPtr<IList> actions = workflow->Get_Actions();
  int32_t count = 0;
  for (int32_t i = 0; i < actions->Size(); ++i) {
    auto action = QueryAs<IAction>(actions->Get(i));
    if (action->Get_PictureName().empty() || action->GetAvailableJumps()->Size() == 0) continue;
    if (!ButtonWanted(*workflow, action->Get_Name())) continue;
    // Counted after the checks above, so names run without gaps: if the second of three actions
    // has no picture, the others become "button1" and "button2".
    ++count;
    TToolBarButton& button =
        AddStateToolButton(TToolBarButtonStyle::tbsButton, action->Get_Description(), "button" + std::to_string(count), *view,
                           MakeCom<TJumpButtonClickController>(action->Get_Name(), selection, layer, workflow));
    TToolBar& bar = *button.Bar();
    // Done once, with the first action button; when no action qualifies, the bar keeps its list
    // untouched.
    if (count == 1) AppendPictures(bar, *pictures->Images());
    const int position = pictures->IndexOfPicture(action->Get_PictureName());
    const int barCount = bar.Images() ? bar.Images()->Count() : 0;
    // The collection's pictures are the last ones in the bar's list. With 5 pictures of the bar's
    // own and 3 appended, position 1 becomes 1 + 8 - 3 = 6. A picture the collection lacks gives
    // -1.
    button.SetImageIndex(position < 0 ? -1 : position + barCount - pictures->Images()->Count());
  }
  // A bar already on screen places the new buttons now.
  if (auto container = QueryAs<ILayoutContainer>(view)) container->DoLayout();
}

}  // namespace mv
