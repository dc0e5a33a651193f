#pragma once
// A query manager over a test database that counts the selects it runs, so tests can tell
// what was read from the database and what came from a cache.

#include <string>
#include <vector>

#include "platform/zelmar5/uQueryManager.h"

namespace mv {

class TCountingQueryManager : public TQueryManager {
 public:
  using TQueryManager::TQueryManager;
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    selects.push_back(sql);
    TQueryManager::FetchInto(sql, params, target);
  }
  std::vector<std::string> selects;
};

}  // namespace mv
