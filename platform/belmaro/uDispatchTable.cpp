/*
 * Keeps a table of named methods and properties and calls them by name or by number. Adding a
 * member fixes its number, which is its position plus one, so the order of declaration determines
 * the ids. Both public ways of calling resolve to a member and meet in one Invoke, which checks
 * the argument count and runs the getter or setter.
 */
#include "platform/belmaro/uDispatchTable.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
constexpr const char* kSender = "TDispatchTable";

// `kind` may combine several flags; this tests one of them.
bool Asks(DispatchKind kind, DispatchKind bit) { return (static_cast<int>(kind) & static_cast<int>(bit)) != 0; }
}  // namespace

void TDispatchMembers::AddMethod(std::string name, int minArgs, int maxArgs, Getter body) {
  // The empty setter is what makes a later write to a method fail.
  Add({std::move(name), false, minArgs, maxArgs, std::move(body), {}});
}

void TDispatchMembers::AddProperty(std::string name, int indexArgs, Getter get, Setter put) {
  Add({std::move(name), true, indexArgs, indexArgs, std::move(get), std::move(put)});
}

void TDispatchMembers::Add(Member member) {
  if (index_.contains(member.name))
    throw EIllegalArgumentException(kSender, "Член \"" + member.name + "\" объявлен дважды", "Add");
  // The size before push_back is the new member's position, so the name must be indexed first.
  index_.emplace(member.name, members_.size());
  members_.push_back(std::move(member));
}

const TDispatchMembers::Member& TDispatchMembers::Find(std::string_view name) const {
  auto it = index_.find(name);
  if (it == index_.end())
    throw EBaseException(kSender, "Член \"" + std::string(name) + "\" не найден", "Invoke", DISP_E_MEMBERNOTFOUND);
  return members_[it->second];
}

void TDispatchMembers::CheckArgCount(const Member& member, size_t count) {
  if (count < static_cast<size_t>(member.minArgs) || count > static_cast<size_t>(member.maxArgs))
    throw EBaseException(kSender, "Неверное число аргументов при обращении к \"" + member.name + "\"", "Invoke",
                         DISP_E_BADPARAMCOUNT);
}

int32_t TDispatchMembers::IdOf(std::string_view name) const {
  auto it = index_.find(name);
  // Positions start at 0 and ids at 1: the first member gets id 1, and InvokeById subtracts the
  // one again.
  return it == index_.end() ? DISPID_UNKNOWN : static_cast<int32_t>(it->second + 1);
}

Variant TDispatchMembers::InvokeById(void* self, int32_t id, DispatchKind kind, std::vector<Variant>& args) const {
  if (id < 1 || static_cast<size_t>(id) > members_.size())
    throw EBaseException(kSender, "Нет члена с номером " + std::to_string(id), "Invoke", DISP_E_MEMBERNOTFOUND);
  return Invoke(self, members_[static_cast<size_t>(id) - 1], kind, args);
}

Variant TDispatchMembers::Invoke(void* self, std::string_view name, DispatchKind kind,
                                 std::vector<Variant>& args) const {
  return Invoke(self, Find(name), kind, args);
}

Variant TDispatchMembers::Invoke(void* self, const Member& member, DispatchKind kind, std::vector<Variant>& args) const {
  // The write flag wins over others; without it, calls and reads alike go to the getter.
  if (Asks(kind, DispatchKind::PropertyPut)) {
    if (!member.put)
      throw EBaseException(kSender, "Член \"" + member.name + "\" недоступен для записи", "Invoke",
                           DISP_E_MEMBERNOTFOUND);
    // Without this check, size() - 1 below would wrap around for an empty vector.
    if (args.empty())
      throw EBaseException(kSender, "Не задано значение для записи в \"" + member.name + "\"", "Invoke",
                           DISP_E_BADPARAMCOUNT);
    // The last argument is the new value and those before it are indexes: for 3, "x" the setter
    // gets index 3 and value "x", and only the index is counted.
    std::span<Variant> index(args.data(), args.size() - 1);
    CheckArgCount(member, index.size());
    member.put(self, index, args.back());
    return {};
  }
  CheckArgCount(member, args.size());
  return member.get(self, args);
}

}  // namespace mv
