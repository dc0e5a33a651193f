/*
 * Builds and removes the operation buttons of a tool bar and runs what a click on one starts. The
 * add controller makes a button with its own click controller for each subtype, appends the
 * pictures once and keeps their number in the object cache; the delete controller relies on the
 * same subtypes, button names and cache to undo that. A click asks for a name, fills a parameter
 * set and takes it through the append and the subtype's handler, after which the data handler gets
 * a set of its own.
 */
#include "amendments/balancing/qt/uOperationButtons.h"

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/controls/uOwnedForm.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "amendments/balancing/uBasisOperations.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uLayoutItf.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/paint/uPictureLists.h"
#include "workflow/states/qt/uStateButtons.h"

namespace mv {

namespace {

constexpr const char* kPlusMinusNamePrefix = "Операция Плюс/Минус ";
// The one code whose operations are named from the clock, without a dialog.
constexpr int32_t kPlusMinusCode = 1;

struct TOperationKind {
  int32_t code = 0;
  std::string name, handler, dataHandler, pictureName;
  double order = 0;
};

// The subtypes in "Порядок" order; the layer's cursor is not moved.
std::vector<TOperationKind> KindsInOrder(ILayer& subtypes) {
  std::vector<TOperationKind> kinds;
  TStaticSet& data = *subtypes.GetData();
  // The values are read from each record buffer through the field's sector, which needs no current
  // record.
  for (RecBuf record : data.RecordBuffers()) {
    // A null reads as empty text, and an empty handler name later means that the step is skipped.
    auto text = [&](const char* field) {
      const Variant value = data.FieldByName(field).Sector().AsVariant(record);
      return value.IsNullOrEmpty() ? std::string() : value.AsString();
    };
    TOperationKind kind;
    kind.code = data.FieldByName("Код").Sector().AsVariant(record).AsInt32();
    kind.name = text("Name");
    kind.handler = text("Обработчик");
    kind.dataHandler = text("ОбработчикДанных");
    kind.pictureName = text("КартинкаИмя");
    const Variant order = data.FieldByName("Порядок").Sector().AsVariant(record);
    // An empty order counts as 0. Orders 2, empty and 1 therefore come out as empty, 1, 2.
    kind.order = order.IsNullOrEmpty() ? 0 : order.AsDouble();
    kinds.push_back(std::move(kind));
  }
  // The sort is stable, so subtypes of equal order keep the sequence of the data and the buttons
  // do not swap places between runs.
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return kinds;
}

// Adding and removing both take the name from here, for example "button7" for code 7. A different
// name on one side would leave buttons that removal cannot find.
std::string ButtonName(int32_t code) { return "button" + std::to_string(code); }

ComPtr<IObjectCache> CacheParam(IParamValues* params) {
  return SupportsOrRaise<IObjectCache>(params->Get_AsItf("Кэш").Get(), "IObjectCache");
}

TToolBar& BarOf(ICompositeView& view) {
  auto control = QueryAs<IViewControl>(&view);
  auto* bar = control ? dynamic_cast<TToolBar*>(control->GetControl()) : nullptr;
  // The message names the class actually found, or "nil" when the view gives no control.
  if (!bar) RaiseInvalidCast(control && control->GetControl() ? control->GetControl()->ClassName() : "nil", "TToolBar");
  return *bar;
}

// Appends the collection's pictures after the bar's own, in a list of the bar's own (another bar
// may share the list it had).
void AppendPictures(TToolBar& bar, IImageList& pictures) {
  IImageList* own = bar.Images();
  // The bar's own picture size wins; the collection's size counts only for a bar without a list.
  // The old pictures are added first, so the indexes of buttons already on the bar stay valid.
  auto images = MakeCom<TImageList>(own ? own->Width() : pictures.Width(), own ? own->Height() : pictures.Height());
  for (int i = 0; own && i < own->Count(); ++i) images->Add(own->Picture(i));
  for (int i = 0; i < pictures.Count(); ++i) images->Add(pictures.Picture(i));
  bar.SetImages(images);
}

// Drops the last `count` pictures of the bar's list.
void DropLastPictures(TToolBar& bar, int count) {
  IImageList* own = bar.Images();
  // A count of 0, as when the cache holds none, leaves the bar's list untouched.
  if (!own || count <= 0) return;
  auto images = MakeCom<TImageList>(own->Width(), own->Height());
  // With 12 pictures and a count of 5, pictures 0 to 6 are kept. A count above the list's size
  // gives an empty list instead of a negative bound.
  const int kept = std::max(0, own->Count() - count);
  for (int i = 0; i < kept; ++i) images->Add(own->Picture(i));
  bar.SetImages(images);
}

}  // namespace

TBasisOperationNameForm::TBasisOperationNameForm() {
  SetCaption("Заполнение имени операции");
  SetPosition(TPosition::poScreenCenter);
  Widget()->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Widget()->setFixedSize(300, 48);
  nameEdit = new TEdit(this);
  nameEdit->SetName("edtName");
  nameEdit->SetBounds(0, 0, 299, 21);
  okButton = new TButton(this);
  okButton->SetBounds(0, 22, 75, 25);
  okButton->SetCaption("OK");
  okButton->SetModalResult(mrOk);
  okButton->OnClick = [this](TControl&) { SetModalResult(mrOk); };
  okButton->SetDefault(true);
  cancelButton = new TButton(this);
  cancelButton->SetBounds(200, 22, 75, 25);
  cancelButton->SetCaption("Cancel");
  cancelButton->SetModalResult(mrCancel);
  cancelButton->OnClick = [this](TControl&) { SetModalResult(mrCancel); };
  cancelButton->SetCancel(true);
}

std::string AskBasisOperationName(int32_t code) {
  if (code == kPlusMinusCode)
    return kPlusMinusNamePrefix + QDateTime::currentDateTime().toString("dd.MM.yyyy H:mm:ss").toStdString();
  auto form = MakeOwnedForm<TBasisOperationNameForm>();
  // The marker differs from empty text, so the caller can tell a dismissed dialog from OK pressed
  // on an empty edit.
  if (form->ShowModal() != mrOk) return kOperationNameCancelled;
  return form->nameEdit->Text().toStdString();
}

// dataHandler comes before handler in the parameters, the reverse of the member order. Both are
// strings, so swapped arguments would compile without a word.
TReDirectButtonClickController::TReDirectButtonClickController(ComPtr<ITruncBalanceManItf> manager, ComPtr<IView> view,
                                                               int32_t code, std::string dataHandler, std::string handler)
    : manager_(std::move(manager)), handler_(std::move(handler)), dataHandler_(std::move(dataHandler)), code_(code),
      view_(std::move(view)) {}

void TReDirectButtonClickController::Execute(IParamValues*) {
  ComPtr<ILayer> list = manager_->GetOpersList();
  // Tested before the name is asked, so the user does not fill in a dialog for an operation that
  // cannot be added.
  if (!list->GetCustomizer()->CanInsert()) throw EBaseException(ClassName(), kApprovedAmendmentRefusal);
  const std::string name = AskBasisOperationName(code_);
  if (name.empty()) throw EBaseException(ClassName(), "Введите имя операции");
  // A dismissed dialog ends the click silently; nothing has been appended yet.
  if (name == kOperationNameCancelled) return;
  // One parameter object serves both the add controller and the subtype's handler, so values set
  // by the first are visible to the second.
  auto call = MakeCom<TParamValues>();
  call->Set_AsItf("Поправка", ComPtr<IUnknown>(manager_->GetCorrection()));
  call->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
  call->Set_AsString("ИмяОперации", name);
  call->Set_AsItf("ОписанияОпераций", ComPtr<IUnknown>(manager_->GetOpersForLayers()));
  call->Set_AsItf("Таблица", ComPtr<IUnknown>(manager_->GetCurrentBasis()));
  call->Set_AsInteger("КодОперации", code_);
  call->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
  call->Set_AsItf("Представление", ComPtr<IUnknown>(view_));
  // Passed by reference because an exception gives no return value, and the catch block must still
  // know how far the append came.
  bool appended = false;
  try {
    AppendOperation(*call, appended);
  } catch (...) {
    // Only the operation this click appended is dropped; the failure keeps its own message.
    TStaticSet& operations = *list->GetData();
    // The status test spares an existing record that a handler may have made current: only a
    // record still marked as inserted is reverted.
    if (appended && !operations.IsEmpty() && operations.GetUpdateStatus() == UpdateStatus::Inserted) operations.RevertRecord();
    throw;
  }
}

void TReDirectButtonClickController::AppendOperation(IParamValues& call, bool& appended) {
  MakeCom<TAddOperationController>()->Execute(&call);
  // Set only once the add controller has returned. If that controller throws, the catch block
  // reverts nothing, so an older unsaved operation is not dropped by mistake.
  appended = true;
  bool accepted = true;
  if (!handler_.empty()) {
    // Preset to true, so a handler that leaves it alone counts as accepting the operation.
    call.Set_AsBoolean("Рез", true);
    CreateController(handler_)->Execute(&call);
    accepted = call.Get_AsBoolean("Рез");
    // A refusal is no exception: the new operation is taken back, the data handler is skipped and
    // the click ends without a message.
    if (!accepted) {
      TStaticSet& operations = *manager_->GetOpersList()->GetData();
      if (!operations.IsEmpty() && operations.GetUpdateStatus() == UpdateStatus::Inserted) operations.RevertRecord();
      appended = false;
    }
  }
  if (!accepted || dataHandler_.empty()) return;
  // The data handler gets a fresh set with only the list, the basis and the manager; the
  // operation's name and code are not in it.
  auto data = MakeCom<TParamValues>();
  data->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(manager_->GetOpersList()));
  data->Set_AsItf("Таблица", ComPtr<IUnknown>(manager_->GetCurrentBasis()));
  data->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
  CreateController(dataHandler_)->Execute(data.Get());
}

void TAddOpersButtonsController::Execute(IParamValues* params) {
  CheckRequiredParams(kAddOpersButtonsName, params,
                      {"Модель", "Представление", "ПанельКнопок", "ПодТипыОпераций", "ПутьККартинкам", "Кэш"});
  auto manager = SupportsOrRaise<ITruncBalanceManItf>(params->Get_AsItf("Модель").Get(), "ITruncBalanceManItf");
  auto view = SupportsOrRaise<ICompositeView>(params->Get_AsItf("Представление").Get(), "ICompositeView");
  ComPtr<ILayer> subtypes = RequiredLayerParam(kAddOpersButtonsName, params, "ПодТипыОпераций");
  ComPtr<IObjectCache> cache = CacheParam(params);
  const std::string collectionName = std::string(kPictureListsCaption) + "." + params->Get_AsString("ПутьККартинкам");
  auto pictures = CreateObjectAs<IPictureResource>(collectionName);
  if (!pictures) throw EClassNotSupported(collectionName);
  (*ControlOfView<TControl>(params, "ПанельКнопок", "TControl")).SetAlign(TAlign::alRight);

  bool first = true;
  for (const TOperationKind& kind : KindsInOrder(*subtypes)) {
    auto click = MakeCom<TReDirectButtonClickController>(manager, ComPtr<IView>(view), kind.code, kind.dataHandler, kind.handler);
    TToolBarButton& button =
        AddStateToolButton(TToolBarButtonStyle::tbsButton, kind.name, ButtonName(kind.code), *view, click);
    // The bar is reached through the button just made, which is why the pictures are appended
    // inside the loop, at the first button, and not before it.
    TToolBar& bar = *button.Bar();
    ComPtr<IImageList> collection = pictures->Images();
    if (first) {
      // Caching and appending happen together, so the stored number describes the block that
      // removal takes off again. Without subtypes neither takes place.
      cache->Put(kButtonImagesCountName, Variant(int32_t{collection->Count()}), false);
      AppendPictures(bar, *collection);
      first = false;
    }
    const int position = pictures->IndexOfPicture(kind.pictureName);
    const int barCount = bar.Images() ? bar.Images()->Count() : 0;
    // The collection's block is the last one in the list. If the bar had 4 pictures and the
    // collection has 6, barCount is 10 and position 2 becomes 2 + 10 - 6 = 6, the third picture of
    // the block. An unknown picture name gives -1.
    button.SetImageIndex(position < 0 ? -1 : position + barCount - collection->Count());
  }
  // The layout runs once, after the last button.
  if (auto container = QueryAs<ILayoutContainer>(view)) container->DoLayout();
}

void TDeleteOpersButtonsController::Execute(IParamValues* params) {
  CheckRequiredParams(kDeleteOpersButtonsName, params, {"Представление", "ПодТипыОпераций", "Кэш"});
  auto view = SupportsOrRaise<ICompositeView>(params->Get_AsItf("Представление").Get(), "ICompositeView");
  ComPtr<ILayer> subtypes = RequiredLayerParam(kDeleteOpersButtonsName, params, "ПодТипыОпераций");
  ComPtr<IObjectCache> cache = CacheParam(params);
  const int appended = cache->Contains(kButtonImagesCountName) ? cache->Get(kButtonImagesCountName).AsInt32() : 0;
  auto container = QueryAs<ILayoutContainer>(view);
  ComPtr<ILayoutManager> layout = container ? container->Get_LayoutManager() : nullptr;
  bool first = true;
  for (const TOperationKind& kind : KindsInOrder(*subtypes)) {
    ComPtr<IView> button = view->GetView(ButtonName(kind.code));
    if (!button) continue;
    // Tied to the first button found, not to the first subtype: a second run that finds no buttons
    // takes no further pictures off the bar.
    if (first) {
      DropLastPictures(BarOf(*view), appended);
      first = false;
    }
    // The button leaves the view, the layout manager and the container before its control is
    // deleted, so none of them is asked to remove a button whose control is already gone. The
    // local pointer keeps the view object alive meanwhile.
    view->RemoveView(button.Get());
    if (auto layoutControl = QueryAs<ILayoutControl>(button)) {
      if (layout) layout->RemoveLayoutControl(layoutControl.Get());
      if (container) container->RemoveLayoutControl(layoutControl.Get());
    }
    auto buttonControl = QueryAs<IViewControl>(button);
    if (TControl* control = buttonControl ? buttonControl->GetControl() : nullptr) delete control;
  }
  if (container) container->DoLayout();
}

}  // namespace mv
