#pragma once
// TResultShapes: the columns (names, types and text widths) a layer SELECT gave when a data access last read it
// through a set of the result's own columns, by the statement's text.
//
// Knowing them lets the next reading of the same text fetch straight into the layer's dataset:
// where every column lands in a field of the type the result gives it, the fetch writes each
// value as the copy out of the result's set would have. The types of a text's columns stay as
// long as its table does, as for the statements the query manager keeps prepared.
//
// Threads: any; one lock guards the table.

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zelmar5/uRelation.h"

namespace mv {

class TStaticSet;

struct TResultColumn {
  std::string name;
  FieldType type = FieldType::Unknown;
  int size = 0;  // characters, for a text column
};
using TResultShape = std::vector<TResultColumn>;

class TResultShapes {
 public:
  // The columns of `result`, a set filled by the statement `sql` with the columns it gave; answers
  // them.
  TResultShape Remember(const std::string& sql, const TStaticSet& result);
  std::optional<TResultShape> Find(const std::string& sql) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, TResultShape> shapes_;
};

}  // namespace mv
