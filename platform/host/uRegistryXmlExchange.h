#pragma once
// TRegistryXmlExchange: the registry exchange (IRegistryExchange) over a settings registry, in
// XML files that developers move between databases:
//
//   <registry version="1">
//     <branch path="Бюджет\Объекты">               where the nodes below go ("\" registry path)
//       <node name="Контроллеры" type="0">         a node; "type" is its value type
//         <node name="Печать" type="7" value="…"/> "value" is its value, when it has one
//       </node>
//     </branch>
//   </registry>
//
// Values are written in their type: integers and floats in decimal (floats so that they read
// back exactly), booleans as 0 or 1, texts as they are, byte streams and script macros (types 5
// and 7) in hexadecimal. Every export adds one "branch". A text holding a control character that
// XML cannot carry (other than tab, line feed and carriage return) fails the export.
//
// Reading trusts nothing in the file: it goes through the system's XML reading rules
// (platform/tarvel5/uXmlDocument.h), and then a file over 64 MB, a document type declaration,
// nesting of more than 64 nodes, more than 100,000 nodes, a name that is empty, longer than 255
// characters or holds "\" or a control character, an unknown value type or a value that does not
// read in its type refuses the whole file with EBaseException "Файл реестра <file> отклонён:
// <reason>" before the registry changes. The nodes of a branch path count as nodes: the path's
// names nest as deep as they are many, and each node the paths name counts once, however many
// branches share it (and is looked up once on import). Parsing never reaches the network and
// never expands entities.
//
// Threads: the registry's. The registry must outlive the object.

#include <optional>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"

namespace mv {

class TRegistryXmlExchange : public ComImplements<TBaseObject, IRegistryExchange> {
 public:
  explicit TRegistryXmlExchange(ComPtr<IRegistry> registry) : registry_(std::move(registry)) {}

  // A missing node or value fails with "Узел реестра не найден: <path>" or "Значение <name> не
  // найдено в узле реестра <path>"; AddToFile on a file that is not a registry file fails as
  // reading does.
  HRESULT ExportNode(const std::string& fileName, const std::string& nodePath, const Variant& valueName,
                     int32_t flags) override;
  HRESULT ImportFile(const std::string& fileName, const std::string& parts, int32_t reserved, int32_t flags) override;
  void ImportStream(const std::string& stream, int32_t option1, int32_t option2) override;

 private:
  // The text `content`, or without one the file `source`.
  void Import(const std::optional<std::string>& content, const std::string& source, const std::string& parts,
              bool replace);

  ComPtr<IRegistry> registry_;
};

}  // namespace mv
