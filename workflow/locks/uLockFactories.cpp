#include "workflow/locks/uLockFactories.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockMetaItf.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

ComPtr<IUnknown> TLockMetaFactory::BuildNamed(const std::string& name) {
  ComPtr<IUnknown> row;
  if (!FindRow(name, IObject::IID, row)) return {};
  return Build(row.Get());
}

ComPtr<IObjectFactory> TLockMetaFactory::GetChild(const std::string& name) {
  if (auto registered = FindChild(name)) return registered;
  auto object = BuildNamed(name);
  if (!object) throw EBaseException(ClassName(), missingMessage_ + name + " отсутствует", "GetChild");
  return MakeCom<TSingletoneBasedFactory>(object);
}

bool TLockMetaFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                          IParamValues* params) {
  if (FindChild(name)) return TMetadataRowFactory::CreateObjectGetItf(name, iid, object, params);
  auto built = BuildNamed(name);
  return built && MakeCom<TSingletoneBasedFactory>(built)->CreateObjectGetItf(name, iid, object, params);
}

TLockFactory::TLockFactory()
    : ComImplements(kLockDefsLayer, "НаименованиеБлокировки", "Блокировка под названием ") {}

ComPtr<IUnknown> TLockFactory::Build(IUnknown* row) {
  return ComPtr<ILockInfo>(TSimpleLockInfo::CreateFromMeta(*QueryAs<ILockMetaRec>(row)));
}

TLockSchemaFactory::TLockSchemaFactory()
    : ComImplements(kLockSchemaDefsLayer, "ИмяСхемы", "Схема блокировок под названием ") {}

ComPtr<IUnknown> TLockSchemaFactory::Build(IUnknown* row) {
  return ComPtr<ILockSchema>(MakeCom<TEntityBasedLockSchema>(*QueryAs<ILockSchemaMetaRec>(row)));
}

}  // namespace mv
