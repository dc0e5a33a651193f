#pragma once
// User locks on screen (registered by RegisterUserLockScreenControllers through the hook of
// RegisterUserLocks; singletons unless said otherwise):
//   "Платформа.ПользовательскиеБлокировки.НастроитьГрид"  TAddPopupMenuElementController (a new
//       instance per lookup): "Грид" (the grid's object handle or a view over it), "Слой"; gives
//       the grid's pop-up menu "Заблокировать/разблокировать запись" (kind 1) and, for a layer
//       with detail fields, "Заблокировать/разблокировать запись с детализациями" (kind 2), and
//       the keys Ctrl+B (kind 1) and Ctrl+N (kind 2) on release; each toggles the marked records
//       (the current one when none is marked). A refusal is shown through the dialog service.
//       A second set-up of one grid adds nothing. What the set-up made lives with the grid.
//   "Платформа.ПользовательскиеБлокировки.ПолучитьИндексКартинкиБлокировки"  TGetLockImageIndex:
//       "Грид", "Кэш", "Слой"; answers "Индекс" and "Хинт" of the lock of the grid's current row
//       (the lock pictures are appended once per cache to the grid's record images; their first
//       position is kept in the cache under "ИндексПервойКартинки")
//   "Платформа.ПользовательскиеБлокировки.ДобавитьМетаданныеБоковыхКартинок"
//       TUserLocksSidePictures: "СхемаБоковыхКартинок", "Кэш", "Слой"; the side picture
//       "SidePicturesForStates" over the user-lock pictures, bound through
//       "Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинокВнутренний" ("SidePicturesBind")
//   "Платформа.ПользовательскиеБлокировки.ПодключитьКартинкиКДетализации"  TConnectImagesToDetail:
//       "Кэш", "ПредставлениеДетали", "Слой"; binds the lock pictures to a detail editor's grid
//       ("DetailUserLockImagesBind")
//
// Threads: the GUI thread. Errors: EBaseException with the messages of the code.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kLockMenuItem = "Заблокировать/разблокировать запись";
inline constexpr const char* kLockWithDetailsMenuItem = "Заблокировать/разблокировать запись с детализациями";
inline constexpr const char* kUserLockSidePictures =
    "КоллекцииКартинок.%root%\\Ресурсы\\Наборы картинок\\СостоянияДокументов\\ПользовательскиеБлокировки";
inline constexpr const char* kUserLockRowPictures = "КоллекцииКартинок.%root%\\Ресурсы\\Наборы картинок\\ПользовательскиеБлокировки";

class TAddPopupMenuElementController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLockImageIndex : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUserLocksSidePictures : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TConnectImagesToDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
