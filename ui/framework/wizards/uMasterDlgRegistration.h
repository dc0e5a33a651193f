#pragma once
// RegisterMasterDlg: the wizards' registration procedure, run by the layers manager while it
// starts (its slot in the engine's registration table is filled by the user-interface side). In
// this order: the three wizard definition lists, the factory "System.MasterDlg" (caption
// "Мастера"), and one shared instance of each wizard controller in "System.Controllers", in
// the order of the table in the .cpp.

namespace mv {

void RegisterMasterDlg();

}  // namespace mv
