/*
 * Puts commands for discarding request changes into a grid's pop-up menu and onto Ctrl+Shift+Z.
 * Execute prepares one discarder for the level's rows alone and, where the level has detail links,
 * a cascading one; the menu items and the key all end in Click, which runs the chosen discarder
 * over the selection and refreshes the grid. The handlers hold a counted reference to the object,
 * so it lives as long as they do.
 */
#include "refdata/qt/uDiscardMenu.h"

#include <QMenu>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "refdata/qt/uRequestGridStyle.h"
#include "refdata/uDiscardRequestChanges.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSingleItem = "Отменить изменения в заявке";
constexpr const char* kCascadingItem = "Отменить изменения в заявке каскадно";
constexpr int kKeyZ = 90;
constexpr int kKeyLowerZ = 122;
constexpr int32_t kDetailType = 14;
constexpr int32_t kDetailByValueType = 19;

// First and Next move a cursor, so the walk runs on a clone of the field list.
bool HasDetailLinks(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldType() == kDetailType || fields->Get_FieldType() == kDetailByValueType) return true;
  return false;
}

// A missing context, a missing variable and a value that gives no number all count as 0, that is,
// not editable.
bool RequestEditable(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  return context && context->Has(kHeaderStateVar) && context->Get(kHeaderStateVar).AsInt64Or(0) != 0;
}

}  // namespace

// Takes the first menu found on any column, or else a new one owned by the grid's widget, and
// gives it to the columns that have none. With a menu on the second of three columns, the first
// and third come to share it; a column with another menu keeps its own.
QMenu& TCreatePopupMenuItemAndButtonForDetail::EnsureMenu(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  QMenu* menu = nullptr;
  for (int32_t i = 0; i < columns.Count() && !menu; ++i) menu = columns.Column(i).popupMenu.data();
  if (!menu) menu = new QMenu(grid.Widget());
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (!columns.Column(i).popupMenu) columns.Column(i).popupMenu = menu;
  return *menu;
}

void TCreatePopupMenuItemAndButtonForDetail::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Слой", "Представление"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer || layer->GetDescription()->Get_Alias() == kHeaderLayer) return;
  TCoolGrid* grid = RequestGridParam(params);
  if (!grid || !RequestEditable(*layer)) return;
  grid_ = grid;
  gridWidget_ = grid->Widget();
  // Made anew on each run, so an item added earlier works on the layer given last.
  single_ = MakeCom<TLayerDiscardUpdates>(layer->GetLayerStub(), false);
  QMenu& menu = EnsureMenu(*grid);
  ComPtr<TCreatePopupMenuItemAndButtonForDetail> self(this);
  if (!singleItem_) {
    singleItem_ = menu.addAction(QString::fromStdString(kSingleItem));
    QObject::connect(singleItem_, &QAction::triggered, [self] { self->Click(false); });
  }
  if (!keyHooked_) {
    // Set once, because a second run would otherwise wrap this object's own handler in another.
    keyHooked_ = true;
    auto previous = grid->OnKeyDown;
    grid->OnKeyDown = [self, previous](TCoolGrid& source, int& key, Qt::KeyboardModifiers modifiers) {
      const bool ctrlShift = modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier);
      if (ctrlShift && (key == kKeyZ || key == kKeyLowerZ)) {
        // The key is zeroed and the earlier handler is not called, so the shortcut is used up
        // here; other keys go on to that handler.
        key = 0;
        self->Click(false);
        return;
      }
      if (previous) previous(source, key, modifiers);
    };
  }
  if (!HasDetailLinks(*layer)) return;
  cascading_ = MakeCom<TLayerDiscardUpdates>(layer->GetLayerStub(), true);
  if (!cascadingItem_) {
    cascadingItem_ = menu.addAction(QString::fromStdString(kCascadingItem));
    QObject::connect(cascadingItem_, &QAction::triggered, [self] { self->Click(true); });
  }
}

void TCreatePopupMenuItemAndButtonForDetail::Click(bool cascade) {
  // grid_ is a plain pointer; gridWidget_ turns null when the widget is destroyed, so it is tested
  // first.
  if (!gridWidget_ || !grid_) return;
  IController* discarder = cascade ? cascading_.Get() : single_.Get();
  if (!discarder) return;
  // The discarder gets no parameters: it works on the layer it was made with, once for each row
  // that ForSelection visits.
  grid_->Guard([&] { grid_->ForSelection(true, [&](TStaticSet&) { discarder->Execute(nullptr); }); });
  grid_->Refresh();
}

}  // namespace mv
