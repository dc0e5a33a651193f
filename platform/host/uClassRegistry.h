#pragma once
// The host's class registry: where in-process server libraries record their classes and type
// libraries, and where the host looks up a class by its ID or programmatic name to load its
// library. It lives in a branch of the host's settings registry that the host chooses (never in
// a store of the machine), in the usual layout of such a registry:
//
//   CLSID\{clsid}                 the class name
//     InprocServer32              the library path; its child ThreadingModel
//     ProgID                      the programmatic name
//     Description                 when the class has one
//     Control, ToolboxBitmap32, MiscStatus, TypeLib   controls only
//   ProgID\<name>                 the class ID
//   TypeLib\{libid}\<version>     the library name; children Path and HelpString

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/uComPtr.h"
#include "platform/host/uHostItf.h"

namespace mv {

struct TClassEntry {
  GUID clsid;
  std::string name;
  std::string progId;
  std::string description;
  // "Apartment", "Free", "Single" or "Both".
  std::string threadingModel;
  std::string serverPath;
  // Controls only: the control flag, the toolbox bitmap's resource number, the miscellaneous
  // status bits and the type library that describes the control.
  bool control = false;
  int32_t toolboxBitmap = 0;
  int32_t miscStatus = 0;
  std::optional<GUID> typeLibrary;
};

struct TTypeLibraryEntry {
  GUID libid;
  std::string name;
  // "major.minor"
  std::string version;
  std::string helpString;
  std::string path;
};

// The branch the server libraries loaded into this process register into; the host sets it
// (an empty pointer clears it). Any thread.
void SetHostClassRegistry(ComPtr<IRegistryNode> root);
// Raises EComError(E_UNEXPECTED) when the host set none.
ComPtr<IRegistryNode> HostClassRegistry();

// Writes (or rewrites) the entries of a class or a type library below `root`.
void WriteClassEntry(IRegistryNode& root, const TClassEntry& entry);
void WriteTypeLibraryEntry(IRegistryNode& root, const TTypeLibraryEntry& entry);
// Removes the entries of a class (with its programmatic name) or of one version of a type
// library; nothing happens when there are none.
void RemoveClassEntry(IRegistryNode& root, const GUID& clsid);
void RemoveTypeLibraryEntry(IRegistryNode& root, const GUID& libid, const std::string& version);

std::optional<TClassEntry> ReadClassEntry(IRegistryNode& root, const GUID& clsid);
std::optional<TTypeLibraryEntry> ReadTypeLibraryEntry(IRegistryNode& root, const GUID& libid,
                                                      const std::string& version);
// The class registered under a programmatic name.
std::optional<GUID> FindClassByProgId(IRegistryNode& root, const std::string& progId);

}  // namespace mv
