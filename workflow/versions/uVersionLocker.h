#pragma once
// TVersionLocker ("VersionLocker", IVersionLocker in platform/orvanta/uVersionLockerItf.h, and
// IRefreshable): the locks of data versions kept as rows of "Платформа.Блокировки.БлокировкиВерсий"
// ("Алиас", "Версия", "КодСборки", "Блокировать"). Which assemblies hold a version it reads from
// its own copy of "Платформа.Версионность.ОписаниеВерсийВСборках", read again by Refresh; the lock
// rows it reads from the database on every question (the lock layer opened anew, restricted to
// what the question needs), so a lock another workplace committed counts at once.
//
// A version is locked when a lock row in force names an assembly that holds it, with no alias
// (the whole assembly) or with the layer's alias, or when a lock row in force names the layer
// and the version itself (the rows SetVersionLock writes). Aliases in filter texts are literals
// of the expression language, never part of the filter's syntax.
//
// Both layers are made through the layers manager on first use and kept until Finalize.
// Threads: the host thread; calls must not overlap. Errors: those of the layers manager and of
// opening and committing the layers.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uVersionLockerItf.h"

namespace mv {

class TVersionLocker : public ComImplements<TBaseObject, IVersionLocker, IRefreshable> {
 public:
  bool IsVersionLocked(const std::string& alias, int32_t number) override;
  std::string GetLockedVersions(const std::string& alias) override;
  void SetVersionLock(const std::string& alias, int32_t number, bool lock) override;
  // Reads the versions in assemblies again (the lock rows are read on every question anyway).
  void Refresh() override;
  void Finalize() override;

 private:
  // The filter text that picks the lock rows naming an assembly that holds the version; empty
  // when no assembly holds it.
  std::string AssemblyTest(const std::string& alias, int32_t number);
  // The locker's copy of the versions in assemblies, read on first use.
  TStaticSet& VersionsInAssemblies();
  // The lock rows committed now, restricted by the context's "$Layer." values (nil: all).
  TStaticSet& ReadLocks(IVariables* restriction);

  ComPtr<ILayer> locks_;
  ComPtr<ILayer> versionsInAssemblies_;
};

}  // namespace mv
