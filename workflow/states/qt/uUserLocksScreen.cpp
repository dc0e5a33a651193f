/*
 * Lets the user lock and unlock grid records and shows the resulting locks as pictures. The set-up
 * controller gives a grid a pop-up menu and a hooks object; menu clicks and key releases both end
 * in its Apply, which passes the selection to the toggler. The other controllers feed the
 * pictures: one answers the image index and hint for the current row, and two build binds over
 * side pictures or a detail grid. Image positions and binds are kept in the cache the caller
 * supplies.
 */
#include "workflow/states/qt/uUserLocksScreen.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include "engine/components/uObjectPaths.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uControlView.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictures.h"
#include "workflow/states/qt/uGridParam.h"
#include "workflow/states/uUserLocks.h"

namespace mv {

namespace {

constexpr const char* kMenuName = "UserLocksPopupMenu";
constexpr const char* kFirstImageKey = "ИндексПервойКартинки";

template <class I>
ComPtr<I> ParamAs(IParamValues* params, const char* name, const char* what) {
  return SupportsOrRaise<I>(params->Get_AsItf(name).Get(), what);
}

// Covers a factory that answers null instead of throwing, so callers can use the result without a
// check.
ComPtr<IPictureResource> PicturesOrRaise(const std::string& name) {
  auto pictures = CreateObjectAs<IPictureResource>(name);
  if (!pictures) throw EClassNotSupported(name);
  return pictures;
}

// What the set-up of a grid leaves on it: the menu's actions and the keys run here. A child of
// the grid's widget, so it lives exactly as long as the grid.
class TUserLocksGridHooks : public QObject {
 public:
  // The key filter sits on the inner table view, while the parent is the outer widget, which
  // deletes this object. The layer passes into the toggler.
  TUserLocksGridHooks(TCoolGrid& grid, ComPtr<ILayer> layer) : QObject(grid.Widget()), grid_(&grid), toggler_(std::move(layer)) {
    grid.View()->installEventFilter(this);
  }

  // Toggles the marked records (the current one when none is marked); a refusal is shown.
  void Apply(int32_t kind) {
    // The guarded pointer reads as null once the grid is gone, and a grid may also have no active
    // set; in both cases there is nothing to toggle.
    TStaticSet* data = grid_ ? grid_->GetActiveDataSet() : nullptr;
    if (!data) return;
    try {
      // The toggler decides what to do with a record and the grid decides which records are
      // visited: the lambda calls `visit` for each record the grid walks. The set handed to the
      // inner lambda is ignored because the toggler already received it as `data`.
      toggler_.ToggleSelection(*data, kind, [&](const std::function<void()>& visit) {
        grid_->ForSelection(true, [&](TStaticSet&) { visit(); });
      });
    } catch (const std::exception& error) {
      // The error ends here because Apply runs inside Qt's event and signal dispatch, through
      // which exceptions must not pass.
      GetDialogService()->Ask({"Блокировка записи", error.what(), TDialogIcon::Error, dbOK});
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // This is a bit test, so further modifiers do not matter: Ctrl+Shift+B toggles the record as
      // well.
      if (key->modifiers() & Qt::ControlModifier) {
        if (key->key() == Qt::Key_B) Apply(UserLock::Record);
        if (key->key() == Qt::Key_N) Apply(UserLock::WithDetails);
      }
    }
    // The key is not consumed; the base filter returns false and the view still gets the event.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<TCoolGrid> grid_;
  TUserLockToggler toggler_;
};

// The grid's own pop-up menu: shown over cells whose column has no menu of its own.
QMenu& GridMenu(TCoolGrid& grid) {
  // The menu is found again by its object name among the widget's direct children, so the policy
  // and the connection below are set up only once per grid.
  if (auto* menu = grid.Widget()->findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly)) return *menu;
  auto* menu = new QMenu(grid.Widget());
  menu->setObjectName(kMenuName);
  QTableView* view = grid.View();
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is the connection's context object, so the handler is dropped when the menu is
  // destroyed. The point arrives in viewport coordinates, hence the mapping through the viewport.
  QObject::connect(view, &QWidget::customContextMenuRequested, menu, [&grid, menu, view](const QPoint& at) {
    TCoolGridColumn* column = grid.ColumnAtSection(view->horizontalHeader()->logicalIndexAt(at.x()));
    QMenu* shown = column && column->popupMenu ? column->popupMenu.data() : menu;
    shown->popup(view->viewport()->mapToGlobal(at));
  });
  return *menu;
}

bool HasItem(QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (action->text() == caption) return true;
  return false;
}

}  // namespace

void TAddPopupMenuElementController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Слой"});
  TCoolGrid& grid = GridOfParam(params, "Грид");
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  QMenu& menu = GridMenu(grid);
  // The menu item doubles as the mark of a finished set-up. The test must precede the creation of
  // the hooks: a second event filter would run each shortcut twice, and the second toggle would
  // work against the first.
  if (HasItem(menu, kLockMenuItem)) return;
  auto* hooks = new TUserLocksGridHooks(grid, layer);
  // Using the hooks as context ends the connection together with them, so the captured pointer is
  // not called after their deletion.
  QObject::connect(menu.addAction(kLockMenuItem), &QAction::triggered, hooks, [hooks] { hooks->Apply(UserLock::Record); });
  if (DetailFieldCount(*layer) > 0)
    QObject::connect(menu.addAction(kLockWithDetailsMenuItem), &QAction::triggered, hooks,
                     [hooks] { hooks->Apply(UserLock::WithDetails); });
}

void TGetLockImageIndex::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Кэш", "Слой"});
  TCoolGrid& grid = GridOfParam(params, "Грид");
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  // Position of the first lock picture in the grid's record images. If the grid already holds 20
  // images, the lock pictures go in from 20: a record lock answers 20 and a lock with details 21.
  // Later calls with the same cache read 20 back and append nothing.
  int32_t first = 0;
  if (cache->Contains(kFirstImageKey)) {
    first = cache->Get(kFirstImageKey).AsInt32();
  } else {
    ComPtr<IImageList> pictures = PicturesOrRaise(kUserLockRowPictures)->Images();
    TImageList* images = grid.GetRecordImages();
    if (!images) throw EBaseException(ClassName(), "У грида нет списка картинок записей", "Perform");
    first = images->Count();
    for (int i = 0; i < pictures->Count(); ++i) images->Add(pictures->Picture(i));
    cache->Put(kFirstImageKey, Variant(first), false);
  }
  TStaticSet* data = grid.GetActiveDataSet();
  if (!data) return;
  // The effective status may differ from the row's own field. When it is WithDetails but the own
  // field is null or holds another value, the hint says that the lock comes from the heading,
  // without a login.
  const int32_t status = GetEffectiveLockStatus(*layer);
  const TField& own = data->FieldByName(kLockStatusField);
  const std::string login = data->FieldByName(kLockInfoField).AsString();
  int32_t index = -1;
  std::string hint;
  if (status == UserLock::Record) {
    index = first;
    hint = "Заблокирована пользователем " + login;
  } else if (status == UserLock::WithDetails) {
    index = first + 1;
    hint = !own.IsNull() && own.AsInteger() == UserLock::WithDetails
               ? "Заблокирована вместе с детализациями пользователем " + login
               : std::string("Заблокирована от заголовка");
  }
  // Both answers are written even for an unlocked row, as -1 and an empty hint, so values left
  // from a previous row do not survive.
  params->Set_Value("Индекс", Variant(index));
  params->Set_Value("Хинт", Variant(hint));
}

void TUserLocksSidePictures::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаБоковыхКартинок", "Кэш", "Слой"});
  auto schema = ParamAs<ISidePicturesSchema>(params, "СхемаБоковыхКартинок", "ISidePicturesSchema");
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  // Cuts the collection caption and the dot after it, which leaves the bare registry path for the
  // message and the bind.
  const std::string path = std::string(kUserLockSidePictures).substr(std::string(kPictureListsCaption).size() + 1);
  ComPtr<IPictureResource> pictures;
  try {
    pictures = CreateObjectAs<IPictureResource>(kUserLockSidePictures);
  } catch (const std::exception&) {
    pictures = nullptr;
  }
  if (!pictures) throw EBaseException(ClassName(), "Не удалось получить коллекцию картинок из ветки реестра : " + path, "Perform");
  ComPtr<TSidePicture> picture = TSidePicture::CreateWithImages("SidePicturesForStates", pictures->Images());
  schema->AddPicture(picture.Get());
  const char* bindName = "Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинокВнутренний";
  ComPtr<IObjectsBindDef> definition = FindBindDef(bindName);
  if (!definition) throw EBaseException(ClassName(), std::string("Не удалось найти связь ") + bindName, "Perform");
  ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
  // The bind is stored before its objects are set, so the entry is already in the cache if a later
  // step throws.
  cache->Put("SidePicturesBind", Variant(bind), true);
  bind->Set_Obj("Объект", QueryAs<IObject>(picture));
  bind->Set_Obj("Слой", QueryAs<IObject>(layer));
  bind->Set_Obj("КоллекцияКартинок", MakeCom<TIntegerValue>(dynamic_cast<HandleOwner&>(*pictures).ObjectHandle()));
  bind->Set_Obj("ПутьВРеестре", MakeCom<TStringValue>(path));
  bind->Connect();
}

void TConnectImagesToDetail::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "ПредставлениеДетали", "Слой"});
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  auto view = ParamAs<IView>(params, "ПредставлениеДетали", "IView");
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  // A layer of another kind is left alone without an error, and nothing is put in the cache.
  if (!layer->IsLayerDataClass()) return;
  const Variant root{ComPtr<IView>(view)};
  // The presence of the detail button tells the two editor layouts apart. It selects both the bind
  // definition and, below, the path to the grid, so the two choices must stay in step: with the
  // button the grid lies inside the table editor, without it directly in the view.
  const bool withDetails = !GetValueByPath(root, "Элемент[Кнопка_ПоказДетализации]").IsNullOrEmpty();
  const char* bindName = withDetails ? "Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинокСДетализациями"
                                     : "Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинок";
  ComPtr<IObjectsBindDef> definition = FindBindDef(bindName);
  if (!definition) throw EBaseException(ClassName(), "Не удалось создать связь", "Perform");
  ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
  const Variant grid = GetValueByPath(root, withDetails ? "Элемент[РедакторТаблицы].Элемент[Грид]" : "Элемент[Грид]");
  auto gridView = SupportsOrRaise<IViewControl>(grid.AsUnknown().Get(), "IViewControl");
  bind->Set_Obj("Грид", QueryAs<IObject>(gridView));
  bind->Set_Obj("Представление", QueryAs<IObject>(view));
  bind->Set_Obj("Слой", QueryAs<IObject>(layer));
  bind->Connect();
  // Stored only after Connect has succeeded, so a failed connection leaves no entry from this
  // call.
  cache->Put("DetailUserLockImagesBind", Variant(bind), true);
}

}  // namespace mv
