#pragma once
// "НСИ.Заявки.ДобавитьПунктМенюИКнопкуОтменыДляДетализации" (TCreatePopupMenuItemAndButtonForDetail,
// a new object per lookup): "Грид" (a grid view or a grid's handle), "Слой" (a handbook level shown
// in a request), "Представление"; all required. For a level of a request that may still be edited
// ("СостояниеЗаголовка" in its context, not 0) the grid's pop-up menu gets «Отменить изменения в
// заявке» and, for a level with detail links, «Отменить изменения в заявке каскадно»; each
// discards the changes of the marked rows (else the current one) through TLayerDiscardUpdates,
// the second with their detail records. Ctrl+Shift+Z in the grid does what the first item does.
// Each item is added once per object; a request header, or a request no longer editable, gets
// nothing.
//
// Threads: the GUI thread.

#include <QPointer>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

class QAction;
class QMenu;
class QWidget;

namespace mv {

class TCoolGrid;

class TCreatePopupMenuItemAndButtonForDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  QMenu& EnsureMenu(TCoolGrid& grid);
  void Click(bool cascade);

  ComPtr<IController> single_;
  ComPtr<IController> cascading_;
  TCoolGrid* grid_ = nullptr;
  QPointer<QWidget> gridWidget_;
  QPointer<QAction> singleItem_;
  QPointer<QAction> cascadingItem_;
  bool keyHooked_ = false;
};

}  // namespace mv
