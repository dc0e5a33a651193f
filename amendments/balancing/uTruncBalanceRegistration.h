#pragma once
// The registration of the amendments balancing table: the controllers its metadata runs by name
// ("System.Controllers") and the factories of its manager ("МенеджерИнтерфейсаВводаИБалансировки")
// and bases cursor ("КурсорПоБазисам") in the object factory. The start-up runs it once, in the
// slot "RegisterTruncBalanceTable". The controllers and the operations list's view that need the
// screens are registered by the screens' procedure of that slot (RegisterTruncBalanceTableWithGrid)
// and the UI registration table; a headless engine lacks only those.
//
// Threads: the start-up's.

namespace mv {

void RegisterTruncBalanceTable();

}  // namespace mv
