/*
 * Tells the base row factory which layer, key column and message prefix to use, and turns the row
 * it finds into a lock or a schema.
 */
#include "workflow/locks/uLockFactories.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockMetaItf.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

TLockFactory::TLockFactory()
    : ComImplements(kLockDefsLayer, "НаименованиеБлокировки", "Блокировка под названием ") {}

ComPtr<IUnknown> TLockFactory::Build(IUnknown* row) {
  return ComPtr<ILockInfo>(TSimpleLockInfo::CreateFromMeta(*QueryAs<ILockMetaRec>(row)));
}

TLockSchemaFactory::TLockSchemaFactory()
    : ComImplements(kLockSchemaDefsLayer, "ИмяСхемы", "Схема блокировок под названием ") {}

ComPtr<IUnknown> TLockSchemaFactory::Build(IUnknown* row) {
  // The constructor builds the schema's locks too, so one failing lock fails this call.
  return ComPtr<ILockSchema>(MakeCom<TEntityBasedLockSchema>(*QueryAs<ILockSchemaMetaRec>(row)));
}

}  // namespace mv
