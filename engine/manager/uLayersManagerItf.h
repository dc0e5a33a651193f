#pragma once
// The layers manager as the rest of the engine reaches it: the one engine root of the process
// (GetLayersManager, uLayersManager.h), kept in the object factory under "TLayersManager".
//
// Threads: every operation runs on the calling host thread; nothing is locked. Errors are
// EBaseException with the engine's messages.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

struct ILayersManager : virtual IUnknown {
  MV_INTERFACE("{6D0C2E8B-5A41-4F7E-9B3D-2C81F0A4E917}", IUnknown);

  // The query manager all SQL of the engine runs through; empty before a project is bound.
  virtual ComPtr<IQueryManager> GetQueryManager() = 0;

  // Holders of the manager. ReleaseUser frees the engine (every cache, the object factory and
  // the property stores) when the count goes from 1 to 0; the next GetLayersManager starts afresh.
  virtual void AddUser() = 0;
  virtual void ReleaseUser() = 0;

  // Drops every cache (alias index, prototypes, descriptions) so that metadata is read again.
  // The query manager, the data access and the registered factories survive.
  virtual void RefreshCache() = 0;

  // --- The alias index (every layer of the table Layers, plus registered in-memory ones) ---
  // The ID of the layer with that alias (any letter case); -1 when unknown. With `reload` an
  // unknown alias rereads the index from the database once (in-memory rows survive).
  virtual int32_t GetLayerID(const std::string& alias, bool reload) = 0;
  // GetLayerID with reload / without reload is not -1.
  virtual bool LayerExists(const std::string& alias) = 0;
  virtual bool HasLayer(const std::string& alias) = 0;
  // Every alias as written, ordered by its upper-case form.
  virtual std::vector<std::string> GetLayerAliases() = 0;
};

}  // namespace mv
