/*
 * Finds the login the process runs under and looks up users and their rights in the host's tables.
 * The THostUsers methods query the database at each call and cache nothing, so a committed change
 * of rights counts from the next call. FindUserID supplies the ID that the other two methods take.
 */
#include "platform/host/uHostUsers.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/host/uHostSql.h"

namespace mv {

std::string OperatingSystemLogin() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  for (const char* variable : {"LOGNAME", "USER"})
    if (const char* value = std::getenv(variable)) return value;
  return {};
}

std::optional<int32_t> THostUsers::FindUserID(const std::string& login) const {
  auto rows = QuerySql(db_, "select ID from DBUsers where UserName = ?", {Variant(login)});
  if (rows.empty()) return std::nullopt;
  return rows[0][0].AsInt32();
}

std::optional<std::string> THostUsers::FullName(int32_t userID) const {
  auto rows = QuerySql(db_, "select FullName from DBUsers where ID = ?", {Variant(userID)});
  if (rows.empty() || rows[0][0].IsNull() || rows[0][0].AsString().empty()) return std::nullopt;
  return rows[0][0].AsString();
}

bool THostUsers::HoldsRight(int32_t userID, int32_t rightKind, int32_t objectID, int32_t objectKind) const {
  // Both queries share this order, in which the object's kind comes before its ID, the reverse of
  // the method's parameters.
  const std::vector<Variant> params{Variant(userID), Variant(rightKind), Variant(objectKind), Variant(objectID)};
  auto own = QuerySql(db_,
                      "select max(ur.IsReject), count(*) from UsersRights ur join DBRights r on r.ID = ur.RightRef "
                      "where ur.UserRef = ? and r.RightKindRef = ? and r.ObjectKindRef = ? and ur.ObjRef = ?",
                      params);
  // An aggregate without GROUP BY yields one row even when nothing matches, so the count is tested
  // before the maximum, which is then Null. Own rows with IsReject 0 and 1 give a maximum of 1:
  // the rejection wins and groups are not consulted.
  if (own[0][1].AsInt32() > 0) return own[0][0].AsInt32() == 0;
  auto inherited = QuerySql(db_,
                            "select count(*) from GroupsRights gr join DBRights r on r.ID = gr.RightRef "
                            "join UsersInGroups uig on uig.GroupRef = gr.GroupRef "
                            "where uig.UserRef = ? and r.RightKindRef = ? and r.ObjectKindRef = ? and gr.ObjRef = ?",
                            params);
  return inherited[0][0].AsInt32() > 0;
}

}  // namespace mv
