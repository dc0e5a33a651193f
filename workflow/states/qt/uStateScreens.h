#pragma once
// The workflow's controllers that make or feed widgets, registered in "System.Controllers":
//   RegisterStateScreenControllers: "Платформа.Состояния.ДобавитьКнопкиСостояний",
//       "Платформа.Состояния.ПолучитьИндексКартинки",
//       "Платформа.Состояния.ПолучитьМетаданныеБоковыхКартинок" (singletons) and
//       "Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию" (a new instance per lookup);
//   RegisterUserLockScreenControllers: the side picture, the grid set-up (a new instance per
//       lookup), the detail pictures and the lock picture of user locks.
// InstallStateScreens hands both to RegisterStateControllers and RegisterUserLocks, which run
// them after their own rows; the library's start-up calls it with the other screens.
//
// Threads: before the first layers manager is made.

namespace mv {

void RegisterStateScreenControllers();
void RegisterUserLockScreenControllers();
void InstallStateScreens();

}  // namespace mv
