#pragma once
// The component replacement and customization service the layers manager installs in the root
// object factory: the replacements and extensions that the block descriptors declare
// (uBlockDescriptorsDefImpl.h), read on first use from "Платформа.ДескрипторыБлоков.
// ЗаменыКомпонентов" and "...РасширенияКомпонентов" (empty maps while a layer is missing) and
// dropped by Refresh.
//
// Resolving follows the chain of replacements to its end (A → B → C gives C, with the flag
// "ИспользоватьСтарыеОбработчики" of the last replacement); a chain that comes back to a name
// already followed raises "Замены компонентов образуют цикл: A -> B -> A". Customizing applies
// each extension of the name to the object (component set-up) and runs its initialization
// connections once with "Компонент" = the object; any failure is raised as "Ошибка при
// кастомизации компонента <name>", a line break and the failure's message.
//
// Threads: the host thread; the maps are filled without locks.

#include <string>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TComponentReplacementAndCustomization
    : public ComImplements<TBaseObject, IComponentCustomization, IRefreshable> {
 public:
  ComPtr<IStringKeyMap> ReplacementMap() override;
  ComPtr<IStringKeyMap> ExtensionMap() override;
  std::string ResolveReplacement(const std::string& name, bool& keepOldHandlers) override;
  void Customize(const std::string& name, IUnknown* object) override;
  // Different names: the requested one first when `keepOldHandlers`, then the final one.
  void ReplaceAndCustomize(const std::string& requestedName, const std::string& finalName, IUnknown* object,
                           bool keepOldHandlers) override;
  void Refresh() override;

 private:
  ComPtr<IStringKeyMap> replacements_;
  ComPtr<IStringKeyMap> extensions_;
};

// Installs a new service in the root object factory (when it takes one), its refresh callback
// refreshing the system entity manager of the registered layers manager.
void InstallComponentCustomization();

}  // namespace mv
