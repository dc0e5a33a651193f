#pragma once
// The settings registry of the host, kept in the project's database (table HostRegistry, see
// uHostSchema.h): every workplace on the database sees the same nodes, settings and macros.
//
// A node object names one row; it reads and writes the database on every call, so what another
// workplace changed is seen at once. Stored values keep a plain form that every type reads
// back: integers and floats as decimal text ("." as separator), booleans as "1" / "0", strings
// and streams as their bytes. Nodes also answer IRegistryEntryInfo (uRegistryEntryInfoItf.h):
// when and by whom each was created and last written, as the database stamped it.

#include <memory>

#include "platform/host/uAblModules.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

// The root node of the registry of the database behind `connection` (its host tables must exist).
ComPtr<IRegistryNode> OpenRegistryRoot(std::shared_ptr<const FbConnection> connection);

// Script texts from the registry below `root`: a path names a macro node (value type rvtMacro)
// by its full path; any other path is unknown to it.
TAblModuleResolver RegistryMacroResolver(ComPtr<IRegistryNode> root);

}  // namespace mv
