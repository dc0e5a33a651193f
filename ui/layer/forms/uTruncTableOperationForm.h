#pragma once
// The operations list (TTruncTableOperationForm): a narrow borderless panel (182 x 562, filling its
// parent) that lists the operations of a layer of operations and lets the user reorder them.
//
// An operations layer has the fields "Ид" (integer key), "НомерОперации" (the order),
// "Показать_Скрыть" (0 hidden, 1 shown), "ПодТипОперации", "ИмяОперации", "Комментарий",
// "ТипОперации", "Номер", optionally "CreaterUser", "CreateDate", "UpdaterUser", "UpdateDate", and
// "ПодТипОперацииПоправки", whose handbook's records carry "Код" and "КартинкаИмя".
//
// Create: the form with its tool bar (up, down, delete, show, hide, recalculate), the operations
// grid, a splitter and the properties grid below (200 high, left empty), the form's own set
// ssOperations (ID, Show, Name, State, Type, OrderNumber; by "OrderNumber"), the record pictures
// (the form's two, hidden and shown, then those of the picture list
// "КоллекцииКартинок.%root%\Ресурсы\Наборы картинок\ТестовыеКартинки"; a list the object factory
// does not give adds none) and two binds of the connection description
// "Платформа.Представления.Грид.СвязьСоСлоем", one per grid adapter. Without that description it
// raises EBaseException "Не удалось найти связь Платформа.Представления.Грид.СвязьСоСлоем"
// (method "FormCreate") and makes nothing.
//
// SetOperations: keeps the layer and orders its data by "НомерОперации"; the first time, binds
// the layer ("Модель") to the operations grid's adapter ("Представление") and hides every grid
// column whose field the visible-fields list lacks (any letter case; an empty list hides none),
// makes RecordImages the grid's record pictures and NameHint the hint of the column
// "ИмяОперации". Every time, it copies the layer's records into ssOperations through the mapping
// "ID=Ид,Name=Комментарий,Show=Показать_Скрыть,Type=ТипОперации,OrderNumber=Номер" (applied at
// once). A later layer reloads the copy and the order but leaves the bind on the first.
//
// MoveUp / MoveDown (the first two buttons) swap the order numbers of the grid's current record
// and its neighbour and keep both records' update statuses, so a move alone marks nothing
// changed; the cursor follows the moved record. Nothing happens at the first (up) or the last
// (down) record. Up asks the layer first ("МожноРедактироватьПоле" with "Слой", "ИмяПоля" =
// "ИмяОперации", "ЭтоТекущаяЗапись" = True; no "Результат" counts as False): refused, nothing
// changes and the cursor stays on the neighbour. A move that fails puts back only the two numbers
// and statuses it changed (every other pending edit of the layer stays) and reports the failure
// through the grid (TCoolGrid::ReportEditError). The layer's bound controls and its notifications
// are off during a move.
//
// Threads: the GUI thread.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uObjectsBindDefItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uImageList.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/paint/uPictureLists.h"

namespace mv {

inline constexpr const char* kOperationsBindName = "Платформа.Представления.Грид.СвязьСоСлоем";
inline constexpr const char* kOperationPicturesName = "КоллекцииКартинок.%root%\\Ресурсы\\Наборы картинок\\ТестовыеКартинки";

class TTruncTableOperationForm : public TForm {
 public:
  // The form, owned by its widget; raises as described above.
  static TTruncTableOperationForm* Create();
  ~TTruncTableOperationForm() override;

  void SetOperations(ComPtr<ILayer> layer);
  ILayer* Operations() const { return layer_.Get(); }
  // Field names as comma text; read by the first SetOperations only.
  void SetVisibleFields(const std::string& commaText);

  void MoveUp() { Move(true); }
  void MoveDown() { Move(false); }

  // The record pictures of the grid's current row: the picture of its "ПодТипОперации" (its
  // handbook record's "КартинкаИмя" in the picture list, placed after the form's own pictures;
  // -1 when the handbook lacks the code or the name) and its "Показать_Скрыть" value.
  std::vector<int> RecordImages();
  // The hint of the row's name: "Имя операции: " and the name, then, as far as the grid has those
  // columns, the author and creation date, and the last change's author and date when the update
  // date is set and differs from the creation date; each line ends with CR LF.
  std::string NameHint();
  // The bind of the properties grid's view ("Представление") with a properties layer ("Модель").
  IObjectsBind& PropertiesBind() const { return *propertiesBind_; }

  TPanel* panelOperations;
  TToolBar* tbOperList;
  TToolBarButton *btnUpOper, *btnDownOper, *btnDelOper, *btnShowOpers, *btnHideOpers, *btnRecalcOper;
  TCoolGrid* cgOperations;
  TControl* Splitter1;
  TCoolGrid* cgOpersProperties;
  TStaticSet ssOperations;
  TDataSource dsOperations;
  ComPtr<TImageList> ilOperList, ilRecImages;
  ComPtr<TCoolGridView> operationsView, propertiesView;

 private:
  explicit TTruncTableOperationForm(ComPtr<IObjectsBindDef> bindDefinition);
  void BuildControls();
  void Bind();
  void HideColumnsNotListed();
  void CopyOperations();
  bool MayEditName();
  void Move(bool up);
  std::string ColumnText(const char* fieldName);

  ComPtr<ILayer> layer_;
  std::vector<std::pair<std::string, std::string>> mapping_;
  ComPtr<IPictureResource> pictures_;
  ComPtr<IObjectsBind> operationsBind_, propertiesBind_;
  bool bound_ = false;
  std::vector<std::string> visibleFields_;
};

}  // namespace mv
