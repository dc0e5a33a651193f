#pragma once
// Picture columns of layer grids: a column whose cell shows the picture named by the text of a
// layer field, and whose edit button offers the pictures of a picture list to pick from.
//
// "Платформа.Слои.Грид.ДобавитьКолонкуСКартинкой" (TAddPictureColumnController), all required:
//   "Модель" (the layer), "Грид" (the grid's object handle), "ПолеСНазваниемКартинки" (the field
//   holding picture names), "ПутьККартинкам" (the picture list, asked of the object factory as
//   "КоллекцииКартинок.<path>"), "Позиция" (its place among the grid's columns, kept within
//   them) and "Ширина". The column has edit style 4 and options 263, the field's caption and
//   name, and the list's pictures; a cell shows the picture whose name (any letter case) the
//   field holds on its row, none for another text. Its edit button pops up a menu of the
//   pictures (a new menu column every 40 items, the first holding 38); a pick writes the
//   picture's name into the field and posts the row.
// "Платформа.Состояния.ПодключитьКонтроллерНаСозданиеДетализации"
//   (TConnectPicturesCreationOnAfterCustomizeGridController), all required: "Слой", the picture
//   parameters above without "Модель" and "Грид", and "ОжидаемыйАлиасДетализации": when the
//   layer's alias is exactly that (letter case counts), every "ПослеНастройкиГрида" of the layer
//   adds the picture column to the grid it names.
//
// Errors: missing parameters (CheckRequiredParams under the class name), a picture list the
// object factory does not know, a handle that is no grid, an unknown field pass on as raised.
// Threads: the GUI thread.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

class QMenu;

namespace mv {

inline constexpr const char* kAddPictureColumnControllerName = "Платформа.Слои.Грид.ДобавитьКолонкуСКартинкой";
inline constexpr const char* kConnectPictureColumnControllerName =
    "Платформа.Состояния.ПодключитьКонтроллерНаСозданиеДетализации";

class TAddPictureColumnController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectPicturesCreationOnAfterCustomizeGridController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Fills a pick menu with one item per name, in order: item i shows picture i, and the items
// whose (i + 2) is a multiple of 40 start a new menu column.
void FillPictureMenu(QMenu& menu, const std::vector<std::string>& names);

// Registers both controllers in "System.Controllers". Installed as "RegisterPictureColumns".
void RegisterPictureColumns();

}  // namespace mv
