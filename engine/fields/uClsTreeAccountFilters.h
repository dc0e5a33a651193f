#pragma once
// The tree records a personal account may choose from, as filter texts over the tree layer:
// "ID in [<bound tree IDs>]" ("ID in [-1]" when the account has no binding, so nothing is
// offered), and rights filters written in account terms translated into tree-record terms.
//
// The bindings are read once, on first need, in the given assembly, and kept for the object's
// life (a handbook handler owns one). Threads: the host thread. Errors: database errors;
// EIllegalArgumentException for an account rights filter whose account is not a whole number.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mv {

class TClsTreeAccountFilters {
 public:
  // `assembly` -1: the bindings are read without an assembly.
  explicit TClsTreeAccountFilters(int32_t assembly) : assembly_(assembly) {}

  // The filter of one account; -1: of every binding.
  std::string ForAccount(int64_t accountID);
  // "ЛицевойСчет=<id>" or "ЛицевойСчет in (<id>,<id>...)" (any case, blanks ignored) become the
  // filter of that account or the filters of those accounts joined as "(a) or (b) or (c)"; any other
  // filter is returned as it is.
  std::string TranslateRightsFilter(const std::string& filter);

 private:
  void ReadBindings();

  int32_t assembly_;
  // Tree record IDs by account, in the bindings' order; read once.
  std::optional<std::map<int64_t, std::vector<std::string>>> bound_;
  std::vector<std::string> allBound_;
};

}  // namespace mv
