/*
 * Adds a copy and a paste item to a grid's menu and routes their clicks to the document's top
 * layer. Execute remembers the layer and the grid and binds both items to this instance; Copy and
 * Paste run later, from the clicks, and look up the root anew each time. Until Execute has set a
 * layer, both do nothing.
 */
#include "ui/layer/registration/uGridCopyDetailHandler.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/qt/uControlAdapter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/framework/uMenuView.h"

namespace mv {

namespace {

constexpr const char* kGridMenuName = "mvGridPopupMenu";
constexpr const char* kDocumentsTag = "<Документы>";
constexpr int kSmallestDocumentsBlock = 128;  // bytes
constexpr int kExaminedCharacters = 63;
constexpr int kHeaderChainLimit = 64;

// The item of that caption, made (owned by the grid) when the menu lacks it; its click runs
// `click`, the only handler it keeps.
void SetItem(QMenu& menu, TCoolGrid& grid, const char* caption, std::function<void()> click) {
  const QString text = QString::fromUtf8(caption);
  QAction* item = nullptr;
  for (QAction* action : menu.actions())
    if (action->text() == text) item = action;
  if (!item) {
    // Parented to the grid's widget even in a menu passed from outside: Qt takes a destroyed
    // action out of its menus, so the item goes with the grid.
    item = new QAction(text, grid.Widget());
    menu.addAction(item);
  }
  // The item may be a reused one; without this its earlier handler would run as well and one click
  // would act twice. Dropping the connection also releases what its lambda held.
  QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
  QObject::connect(item, &QAction::triggered, item, [click = std::move(click)] { click(); });
}

QMenu& MenuOf(IParamValues* params, TCoolGrid& grid) {
  const int64_t handle = params->HasValue("Меню") ? params->Get_Value("Меню").AsInt64Or(0) : 0;
  if (!handle) return GridPopupMenu(grid);
  return ObjectOfHandle<TPopupMenuControl>(handle, "TPopupMenuControl")->Menu();
}

}  // namespace

bool ClipboardHoldsDocuments(const QString& text) {
  // The closing zero counts: 63 characters make (63 + 1) * 2 = 128 bytes, which is not enough, and
  // 64 make 130, which is. The 11-character tag must lie whole in the examined part, so it starts
  // at index 52 at the latest.
  const int blockBytes = (text.size() + 1) * static_cast<int>(sizeof(char16_t));
  return blockBytes > kSmallestDocumentsBlock && text.left(kExaminedCharacters).contains(QString::fromUtf8(kDocumentsTag));
}

QMenu& GridPopupMenu(TCoolGrid& grid) {
  if (auto* menu = grid.Widget()->findChild<QMenu*>(kGridMenuName, Qt::FindDirectChildrenOnly)) return *menu;
  auto* menu = new QMenu(grid.Widget());
  menu->setObjectName(kGridMenuName);
  QTableView* view = grid.View();
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as QTableView, Qt gives the point in viewport coordinates, hence the
  // mapping from the viewport.
  QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                   [menu, view](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
  return *menu;
}

void TGridCopyDetailHandler::Execute(IParamValues* params) {
  CheckRequiredParams("TGridCopyDetailHandler", params, {"Слой", "Грид"});
  layer_ = RequiredLayerParam("TGridCopyDetailHandler", params);
  TCoolGrid* grid = ObjectOfHandle<TCoolGrid>(params->Get_Value("Грид").AsInt64Or(0), "TCoolGrid");
  if (!grid) throw EIllegalArgumentException("TGridCopyDetailHandler", "в Грид требуется грид", "Execute");
  // The QPointer turns null when the grid is destroyed, so Copy and Paste test it before use.
  grid_ = grid;
  QMenu& menu = MenuOf(params, *grid);
  ComPtr<TGridCopyDetailHandler> self(this);
  SetItem(menu, *grid, kCopyWithDetailsCaption, [self] { self->Copy(); });
  SetItem(menu, *grid, kPasteWithDetailsCaption, [self] { self->Paste(); });
}

// Needs a non-null layer_, which Copy and Paste check first. GetCaption yields the header layer
// here, not a text. A stub on the topmost layer gives way to its own layer, if it has one.
ComPtr<ILayer> TGridCopyDetailHandler::RootLayer() {
  ComPtr<ILayer> root = layer_;
  // Bounded: headers that lead back to a layer below them end the walk.
  for (int depth = 0; depth < kHeaderChainLimit; ++depth) {
    ComPtr<ILayer> header = root->GetCaption();
    if (!header) break;
    root = header;
  }
  ComPtr<ILayerStub> stub = root->GetLayerStub();
  ComPtr<ILayer> own = stub ? stub->GetStubLayer() : ComPtr<ILayer>();
  return own ? own : root;
}

void TGridCopyDetailHandler::FireOnRoot(const char* event, IParamValues* params) {
  RootLayer()->Get_ConnectionPoints()->FireEvent(event, params);
}

void TGridCopyDetailHandler::Copy() {
  if (!layer_ || layer_->GetData()->IsEmpty()) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  params->Set_Value("Грид", grid_ ? Variant(GetControlAdapter(GetProjectServer().Get(), grid_.data(), 0)) : Variant());
  FireOnRoot("КопироватьДетали", params.Get());
}

void TGridCopyDetailHandler::Paste() {
  if (!layer_) return;
  if (!ClipboardHoldsDocuments(QGuiApplication::clipboard()->text())) {
    if (grid_) grid_->PasteRecords();
    return;
  }
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  FireOnRoot("ВставитьДетали", params.Get());
}

}  // namespace mv
