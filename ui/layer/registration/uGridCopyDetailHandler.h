#pragma once
// TGridCopyDetailHandler, "Платформа.Представление.Грид.ОбработчикиКопированияДетали": a grid of a
// document layer copies a record with its details and pastes it back. Perform takes "Слой" (the
// grid's layer), "Грид" (the grid's handle) and optional "Меню" (a pop-up menu's handle; absent
// or 0: the grid's own pop-up menu, made when the grid has none) and puts two items into the
// menu, "Копировать запись с деталями" and "Вставить запись с деталями" (reused when there).
// Copying fires "КопироватьДетали" on the root document layer (up the header chain) with "Слой"
// (the grid's layer) and "Грид" (the grid's control adapter); nothing on an empty layer. Pasting
// fires "ВставитьДетали" there with "Слой" when the clipboard holds copied documents
// (ClipboardHoldsDocuments), else the grid pastes its own way.
//
// Registered per lookup: the menu items hold the instance that set them (a click never reaches a
// freed one); a later Perform on the same grid points them to the newer instance.
// Threads: the GUI thread.

#include <QPointer>
#include <QString>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

class QMenu;

namespace mv {

class TCoolGrid;

inline constexpr const char* kCopyWithDetailsCaption = "Копировать запись с деталями";
inline constexpr const char* kPasteWithDetailsCaption = "Вставить запись с деталями";

// Whether a clipboard text is copied documents: its block (UTF-16 with the closing zero) is
// larger than 128 bytes and "<Документы>" lies within its first 63 characters.
bool ClipboardHoldsDocuments(const QString& text);

// The grid's own pop-up menu (made, owned by the grid and shown on its context menu, when the
// grid has none yet).
QMenu& GridPopupMenu(TCoolGrid& grid);

class TGridCopyDetailHandler : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
  void Copy();
  void Paste();

 private:
  // The top layer of the header chain, where the document's events are handled.
  ComPtr<ILayer> RootLayer();
  void FireOnRoot(const char* event, IParamValues* params);

  ComPtr<ILayer> layer_;
  QPointer<TCoolGrid> grid_;
};

}  // namespace mv
