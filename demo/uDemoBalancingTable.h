#pragma once
// The balancing table of request З-11 (ИД 11): its manager from the factory
// "МенеджерИнтерфейсаВводаИБалансировки", set on the request, the operation bindings
// "Платформа.Поправки.Операции.ПривязкаКСлоям" and basis type 0, and the window «Таблица
// балансировки» over it: the declared interface "Бюджет.ИнтерфейсТаблицыБалансировки" (db/demo.sql)
// with the basis-type tabs, one button per operation kind ("Демо.ПодТипыОпераций"), the first
// basis in a table editor and the request's operations list.
//
// Needs an engine started with the screens' registrations for the window. Threads: the GUI
// thread. Errors: those of the manager and of the interface's initialisation.

#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kDemoBalancingInterface = "Бюджет.ИнтерфейсТаблицыБалансировки";
inline constexpr int32_t kDemoBalancedRequest = 11;

// The manager, set up; its basis is prepared when first read.
ComPtr<ITruncBalanceManItf> OpenDemoRequestBalancing(ILayersManager& manager);

// Shows the window modally; the interface and the manager go with it.
void ShowBalancingTable(ILayersManager& manager);

}  // namespace mv
