/*
 * Runs a modal window that sets the open requests on one layer side by side and applies the
 * changes the user ticks. The constructor builds the controls, collects the request IDs and, given
 * at least two, calls Compare, which opens the requests, attaches them to the codes layer, builds
 * the change tree and links the grid. AcceptSelected later works on those same two layers: it
 * saves the accepted changes first and closes the requests after that. The enabled state of the
 * accept button guards this path.
 */
#include "demo/uDemoRequestComparison.h"

#include <QKeySequence>
#include <QShortcut>
#include <memory>
#include <vector>

#include "demo/uDemoRequests.h"
#include "demo/uDemoToolWindow.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uDateTime.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uComparisonLayer.h"
#include "refdata/uRequestModel.h"

namespace mv {

namespace {

using namespace requests;

constexpr const char* kSender = "TRequestComparisonWindow";

// The IDs of the open requests on the codes, with a personal account or without.
std::vector<Variant> ComparableRequests(ILayersManager& manager) {
  ComPtr<ILayer> headers = manager.CreateLayer(Variant(kHeaderLayer));
  headers->Open(nullptr, false);
  TStaticSet& rows = *headers->GetData();
  // A request counts as open while both its accept and reject dates are empty. With three requests
  // on the codes and one of them already accepted, two IDs come back, just enough for a
  // comparison.
  std::vector<Variant> ids;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (rows.FieldByName(kLayerAlias).AsString() == kRequestCodesAlias && rows.FieldByName(kAcceptDate).IsNull() &&
        rows.FieldByName("RejectDate").IsNull())
      ids.push_back(rows.FieldByName("ID").Value());
  return ids;
}

// The header layer opened on the requests, as the administrator's selection builds it.
ComPtr<ILayer> OpenSelectedRequests(const std::vector<Variant>& ids) {
  // The controller takes a list of entities, so each ID is wrapped in one that carries nothing but
  // that attribute.
  auto documents = MakeCom<TArrayList>();
  for (const Variant& id : ids) {
    auto document = MakeCom<TAbstractEntity>();
    document->Set_AttributeValue("ID", id);
    documents->Add(ComPtr<IUnknown>(static_cast<IEntity*>(document.Get())));
  }
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СписокДокументов", Variant(ComPtr<IList>(documents)));
  CreateController("НСИ.Заявки.Администратор.ОпределитьВыделенныеЗаявки")->Execute(params.Get());
  // The controller answers in the same parameter object it was given; a missing layer is turned
  // into an error here, before Compare would use it.
  ComPtr<ILayer> requests = params->Get_Value("СписокЗаявок").AsInterface<ILayer>();
  if (!requests) throw EBaseException(kSender, "Заявки для сравнения не открыты", "Create");
  return requests;
}

// requests_ and codes_ stay null until Compare has run, so accepting must not be reachable before
// then.
class TRequestComparisonWindow {
 public:
  explicit TRequestComparisonWindow(ILayersManager& manager);
  ~TRequestComparisonWindow();
  void ShowModal() { form_->ShowModal(); }

 private:
  void BuildWindow();
  void Compare(const std::vector<Variant>& ids);
  void AcceptSelected();
  void CloseRequests();
  void ShowStatus(const QString& text) { status_->SetCaption(text); }

  ILayersManager& manager_;
  ComPtr<ILayer> requests_, codes_;
  TOwnedForm<> form_;
  TToolBarButton* accept_ = nullptr;
  TPanel* status_ = nullptr;
  ComPtr<IView> grid_;
  ComPtr<IController> gridConnection_;
};

TRequestComparisonWindow::TRequestComparisonWindow(ILayersManager& manager) : manager_(manager) {
  // The window comes first because the branch for too few requests already needs the button and
  // the status line.
  BuildWindow();
  const std::vector<Variant> ids = ComparableRequests(manager);
  // With no request or only one, the window still opens and explains itself, but the button stays
  // disabled for its whole life.
  if (ids.size() < 2) {
    accept_->SetEnabled(false);
    ShowStatus("Для сравнения нужны две открытые заявки на коды");
    return;
  }
  Compare(ids);
}

void TRequestComparisonWindow::BuildWindow() {
  form_ = MakeToolWindowForm(kRequestComparisonFormName, QString("Сравнение заявок — %1").arg(kRequestCodesAlias), 1000,
                             600);
  status_ = AddStatusLine(*form_, kRequestComparisonStatusName);
  TToolBar* toolBar = AddCaptionedToolBar(*form_);
  accept_ = new TToolBarButton(toolBar);
  accept_->SetName(kRequestComparisonAcceptName);
  accept_->SetCaption("Принять выбранное");
  accept_->SetHint("Записать отмеченные изменения в справочник и закрыть сравниваемые заявки (Ctrl+Enter)");
  accept_->OnClick = [this](TControl&) { AcceptSelected(); };
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), form_->Widget());
  QObject::connect(shortcut, &QShortcut::activated, [this] {
    // The shortcut is separate from the button and would fire even when that is disabled, so it
    // checks the state itself and then takes the same path as a click.
    if (accept_->Enabled()) accept_->Click();
  });

  grid_ = AddGridView(*form_, kRequestComparisonGridName, kSender, "Грид сравнения");
}

void TRequestComparisonWindow::Compare(const std::vector<Variant>& ids) {
  requests_ = OpenSelectedRequests(ids);
  codes_ = manager_.CreateLayer(Variant(kRequestCodesAlias));
  codes_->Open(nullptr, false);
  // The tree builder below is passed only the codes layer, so the requests to compare have to be
  // in its context before that call.
  codes_->GetContextParams()->Set(kChangeHistoryVar, Variant(requests_));
  auto build = MakeCom<TParamValues>();
  build->Set_Value("Модель", Variant(codes_));
  CreateController("НСИ.Заявки.Администратор.СформироватьДеревоИзменений")->Execute(build.Get());

  auto bind = MakeCom<TParamValues>();
  bind->Set_Value("Грид", Variant(ComPtr<IUnknown>(grid_)));
  bind->Set_Value("Слой", Variant(ComPtr<IUnknown>(codes_)));
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(bind.Get());
  // The connection keeps the grid's hooks; it lives as long as the window.
  gridConnection_ = CreateController("НСИ.Заявки.Администратор.НастроитьИнтерфейс");
  // Runs with the same parameters as the linking call and after it, so it sets up a grid that
  // already shows the layer.
  gridConnection_->Execute(bind.Get());
  ShowStatus(QString("Сравниваются заявки: %1; отметьте в «Выбор» изменения, которые принять").arg(ids.size()));
}

// The ticked changes are accepted on the comparison and reach the stored records in one save;
// the compared requests are then closed. A refused save keeps the accepted changes pending, and
// «Принять выбранное» tries again.
void TRequestComparisonWindow::AcceptSelected() {
  try {
    // Settles a row still being edited, so that a tick just made in the grid is counted and not
    // left out.
    codes_->GetData()->CheckBrowseMode();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(codes_));
    CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
    // Saved before the requests are closed: if this throws, CloseRequests is not reached and the
    // requests stay open for another try.
    ComparisonStoredRecords(*codes_)->CommitUpdates(false);
    CloseRequests();
    // Reached only when both saves went through; after an exception the button stays enabled.
    accept_->SetEnabled(false);
    ShowStatus("Выбранные изменения приняты в справочник; сравниваемые заявки закрыты");
  } catch (const std::exception& e) {
    ShowStatus(QString("Не принято: ") + e.what());
  }
}

// The compared requests are dated closed and saved with their change rows: the decisions ticked
// and the dates of the changes accepted go with them (the comparison's own rows stay out).
void TRequestComparisonWindow::CloseRequests() {
  TStaticSet& selected = *requests_->GetData();
  // The loop moves the cursor through all rows, so the current place is remembered and restored
  // afterwards.
  const TBookmark current = selected.GetBookmark();
  for (selected.First(); !selected.Eof(); selected.Next()) {
    selected.Edit();
    // This is the field ComparableRequests tests for null, so a request dated here is not offered
    // for comparison again.
    selected.FieldByName(kAcceptDate).SetAsDateTime(Today());
    selected.Post();
  }
  if (selected.BookmarkValid(current)) selected.GotoBookmark(current);
  // One save after the loop covers every request, instead of one for each row.
  requests_->CommitUpdates(false);
}

TRequestComparisonWindow::~TRequestComparisonWindow() {
  // The view is finalized while the form holding its control still exists.
  if (grid_) grid_->Finalize();
  // Left to member order, the form would be destroyed after grid_ and gridConnection_; resetting
  // it here removes it while the connection with the grid's hooks is still alive.
  form_.reset();
}

}  // namespace

// The temporary lives until the end of the full expression, so the window object exists while
// ShowModal runs and is destroyed right after it returns.
void ShowRequestComparison(ILayersManager& manager) { TRequestComparisonWindow(manager).ShowModal(); }

}  // namespace mv
