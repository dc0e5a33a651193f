/*
 * Adds to a layer's grid a column that shows a picture chosen by a field's text and lets the user
 * pick another from a menu. The adding controller resolves the layer, grid, picture list and
 * field, then gives the column two callbacks that share one handler. The connecting controller
 * saves the column's parameters and hooks a caller to the layer's grid event, and that caller runs
 * the adding controller each time the event fires. Both are registered by name.
 */
#include "ui/framework/uPictureColumnControllers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/framework/construction/uPopupMenuControllers.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

namespace {

constexpr const char* kAfterCustomizeGridEvent = "ПослеНастройкиГрида";
// Edit style 4 (the edit button) and the column options 0, 1, 2 and 8.
constexpr uint32_t kPictureEditStyle = 4;
// Bits 0, 1, 2 and 8 add up to 1 + 2 + 4 + 256 = 263.
constexpr uint32_t kPictureColumnOptions = 263;
constexpr int kMenuColumnItems = 40;

// What a picture column acts on: the layer field holding picture names and the picture list.
struct TColumnHandler {
  std::string fieldName;
  ComPtr<IPictureResource> pictures;
  ComPtr<ILayer> layer;
  // Watched, not owned: the handler is held by callbacks stored in the grid's own column, and the
  // pointer turns null when the grid is destroyed.
  QPointer<TCoolGrid> grid;

  // The picture of the text the field holds on the grid's current row of its set.
  int ImageIndex() const {
    // A destroyed grid, a grid without an active set and a set without the field all give -1
    // instead of failing.
    TStaticSet* set = grid ? grid->GetActiveDataSet() : nullptr;
    TField* field = set ? set->FindField(fieldName) : nullptr;
    return field ? pictures->IndexOfPicture(field->AsString()) : -1;
  }

  // The pick menu at the mouse cursor; a pick writes the picture's name and posts the row.
  void PickPicture() const {
    QMenu menu;
    FillPictureMenu(menu, pictures->Names());
    QAction* chosen = ChoosePopupMenuItem(menu);
    // A dismissed menu returns before Edit, so the row is not touched.
    if (!chosen) return;
    TStaticSet& set = *layer->GetData();
    set.Edit();
    // The chosen action belongs to the local menu, so its text has to be read before this method
    // returns.
    set.FieldByName(fieldName).SetAsString(chosen->text().toStdString());
    set.Post();
  }
};

ComPtr<IPictureResource> PictureList(const std::string& path) {
  const std::string name = std::string(kPictureListsCaption) + "." + path;
  auto pictures = CreateObjectAs<IPictureResource>(name);
  // Raised before the adding controller starts changing the grid, so an unknown list adds no
  // column.
  if (!pictures) throw EClassNotSupported(name);
  return pictures;
}

// The column's parameters apart from layer and grid. Of and WriteTo must use the same four keys,
// because the caller controller saves with one and replays with the other; a key changed in one
// place alone would be lost on the way.
struct TPictureColumnParams {
  std::string field, path;
  int32_t position = 0, width = 0;

  static TPictureColumnParams Of(IParamValues* params) {
    return {params->Get_AsString("ПолеСНазваниемКартинки"), params->Get_AsString("ПутьККартинкам"),
            params->Get_AsInteger("Позиция"), params->Get_AsInteger("Ширина")};
  }
  void WriteTo(IParamValues* params) const {
    params->Set_AsString("ПолеСНазваниемКартинки", field);
    params->Set_AsString("ПутьККартинкам", path);
    params->Set_AsInteger("Позиция", position);
    params->Set_AsInteger("Ширина", width);
  }
};

// Adds the picture column on every "ПослеНастройкиГрида" of the layer it is connected to.
class TPicturesCreationCallerController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TPicturesCreationCallerController(TPictureColumnParams column) : column_(std::move(column)) {}
  void Execute(IParamValues* params) override {
    auto adding = MakeCom<TParamValues>();
    // The event names the layer "Слой" while the adding controller expects "Модель", so the value
    // is passed on under the other name.
    adding->Set_Value("Модель", params->Get_Value("Слой"));
    adding->Set_Value("Грид", params->Get_Value("Грид"));
    column_.WriteTo(adding.Get());
    MakeCom<TAddPictureColumnController>()->Execute(adding.Get());
  }

 private:
  TPictureColumnParams column_;
};

}  // namespace

void FillPictureMenu(QMenu& menu, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    QAction* item = menu.addAction(QString::fromStdString(names[i]));
    // The item's index in the list travels with it as its data, apart from the text.
    item->setData(static_cast<int>(i));
    // Item 38 gives 38 + 2 = 40 and starts the second menu column, item 78 gives 80 and starts the
    // third. The mark is a dynamic property, which has an effect just where drawing code reads it.
    item->setProperty("mvBarBreak", (i + 2) % kMenuColumnItems == 0);
  }
}

void TAddPictureColumnController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params,
                      {"Модель", "Грид", "ПолеСНазваниемКартинки", "ПутьККартинкам", "Позиция", "Ширина"});
  auto layer = params->Get_AsItf("Модель").As<ILayer>();
  auto* grid = ObjectOfHandle<TCoolGrid>(params->Get_Value("Грид").AsInt64(), "TCoolGrid");
  if (!layer || !grid) throw EBaseException(ClassName(), "Не заданы слой или грид", "Execute");
  const TPictureColumnParams column = TPictureColumnParams::Of(params);
  ComPtr<IPictureResource> pictures = PictureList(column.path);
  ILayerFieldsDescription* field = layer->GetDescription()->Fields()->FindByName(column.field);
  // Both callbacks below capture this pointer, so the handler lives as long as either of them and
  // keeps the layer and picture list alive too.
  auto handler = std::make_shared<TColumnHandler>(TColumnHandler{field->Get_FieldName(), pictures, layer, grid});

  TCoolGridColumns& columns = grid->GetActiveColumns();
  grid->BeginLayout();
  TGridColumn& description = columns.Add();
  // The new column is the last one, reached here through a second type: texts, width and options
  // go into the description, pictures and callbacks into the grid column.
  TCoolGridColumn& added = columns.Column(columns.Count() - 1);
  description.editStyle = kPictureEditStyle;
  description.options = kPictureColumnOptions;
  description.caption = field->Get_DisplayLabel();
  description.fieldName = handler->fieldName;
  description.name = handler->fieldName;
  description.width = column.width;
  added.images = pictures->Images();
  added.imageIndex = [handler](TCoolGridColumn&) { return handler->ImageIndex(); };
  added.editButton = [handler](TCoolGridColumn&) { handler->PickPicture(); };
  // Moved last, since the column was found by its index at the end. With 5 columns after the
  // addition, position 9 becomes 4 and position -1 becomes 0.
  columns.Move(columns.Count() - 1, std::clamp(column.position, 0, columns.Count() - 1));
  grid->EndLayout();
}

void TConnectPicturesCreationOnAfterCustomizeGridController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params,
                      {"Слой", "ПолеСНазваниемКартинки", "ПутьККартинкам", "Позиция", "Ширина", "ОжидаемыйАлиасДетализации"});
  auto layer = params->Get_AsItf("Слой").As<ILayer>();
  // A layer with another alias is no error: the controller returns without connecting anything.
  if (!layer || layer->GetDescription()->Get_Alias() != params->Get_AsString("ОжидаемыйАлиасДетализации")) return;
  // The parameters are copied now, so later events do not depend on the caller's collection.
  auto caller = MakeCom<TPicturesCreationCallerController>(TPictureColumnParams::Of(params));
  layer.As<IConnectionPoints>()->ConnectController(kAfterCustomizeGridEvent, ComPtr<IController>(caller.Get()));
}

void RegisterPictureColumns() {
  const TUiControllerRow rows[] = {
      SharedUiController<TAddPictureColumnController>(kAddPictureColumnControllerName),
      SharedUiController<TConnectPicturesCreationOnAfterCustomizeGridController>(kConnectPictureColumnControllerName)};
  RegisterUiControllers(rows);
}

}  // namespace mv
