#pragma once
// Short statements of the host's own services (registry, users, generators), each in a
// transaction of its own: what they write is committed at once, so every workplace on the same
// database sees it (or, where a transaction is given, in that one). Values are always bound to
// "?" parameters.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/zelmar5/db/uFbConnection.h"
#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

using TSqlRow = std::vector<Variant>;

// Runs a statement that returns no rows; answers how many rows it changed.
int64_t ExecuteSql(const FbConnection& connection, std::string_view sql, const std::vector<Variant>& params = {});
// The same in `transaction`, which runs on and keeps what it holds.
int64_t ExecuteSql(FbTransaction& transaction, std::string_view sql, const std::vector<Variant>& params = {});
// The rows of a select, each as its column values.
std::vector<TSqlRow> QuerySql(const FbConnection& connection, std::string_view sql,
                              const std::vector<Variant>& params = {});
// The same in `transaction`, which runs on and keeps what it holds.
std::vector<TSqlRow> QuerySql(FbTransaction& transaction, std::string_view sql, const std::vector<Variant>& params = {});

}  // namespace mv
