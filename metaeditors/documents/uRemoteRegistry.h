#pragma once
// The remote registry of the document forms: the host project's settings registry (IRegistry),
// where an interface's structure, its view descriptions and its restriction settings are kept.
// A key is a node path; a named value of a key is the child node of that name, holding a byte
// stream (node type rvtMacro, 7) or a text (rvtText, 8). A value name never walks into deeper
// nodes: a name holding "\" names no value. Layout: metaeditors/docs/packets-and-remote-registry.md.
// Threads: the host's GUI thread.

#include <optional>
#include <string>

#include "platform/host/uHostItf.h"

namespace mv::documents {

// The registry keys of the hierarchical interfaces and their restriction settings.
inline constexpr const char* kInterfacesKey = "Бюджет\\Объекты\\Интерфейсы";
inline constexpr const char* kRestrictionsKey = "Бюджет\\Объекты\\Интерфейсы\\Настройки\\Настройки ограничений";
inline constexpr const char* kUserRestrictionsKey =
    "Бюджет\\Объекты\\Интерфейсы\\Настройки\\Пользовательские настройки ограничений";
inline constexpr const char* kStructureValueName = "СтруктураИнтерфейса";

// The root node of the project's registry. Raises "Невозможно получить доступ к удаленному
// реестру" when the project does not answer IRegistry, "Невозможно получить доступ к "/"
// удаленного реестра" when the registry has no root.
ComPtr<IRegistryNode> RemoteRegistryRoot(IUnknown* project);

// The stored bytes (or text) of the value `name` of `key`; nullopt when the key or the value
// is missing or the value holds nothing.
std::optional<std::string> ReadRegistryValue(IRegistryNode& root, const std::string& key, const std::string& name);
// Stores `bytes` as the stream value `name` of `key` (nodes made on the way). Raises
// EIllegalArgumentException for a name that is empty or holds "\".
void WriteRegistryStream(IRegistryNode& root, const std::string& key, const std::string& name, const std::string& bytes);

}  // namespace mv::documents
