#pragma once
// The registration of the amendments balancing table: the controllers its metadata runs by name
// ("System.Controllers") and the factories of its manager ("МенеджерИнтерфейсаВводаИБалансировки")
// and bases cursor ("КурсорПоБазисам") in the object factory. The start-up runs it once, in the
// slot "RegisterTruncBalanceTable".
//
// Threads: the start-up's.

namespace mv {

void RegisterTruncBalanceTable();

}  // namespace mv
