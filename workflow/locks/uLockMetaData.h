#pragma once
// The entity lists and records of the five lock metadata layers (interfaces and columns:
// uLockMetaItf.h). Each list is indexed on "ИД" by its base and refuses a layer that lacks a
// column its records read; the lock list's data is ordered by "СсылкаНаСлой;Порядок".
//
// Threads: the thread of the system entity manager.

namespace mv {

// Registers the five list classes with "Layers.EntityListFactory" under their layer names.
void RegisterLockMetaLists();

}  // namespace mv
