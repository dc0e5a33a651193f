#pragma once
// IDispatch from a table of named members: scripts and automation clients reach an object's
// methods and properties by name without each class writing its own name lookup.
//
//   class TCounter : public TDispatchable<TCounter> {
//    public:
//     static const TDispatchTable<TCounter>& DispatchMembers() {
//       static const auto table = TDispatchTable<TCounter>()
//           .Method("Увеличить", 0, 1, [](TCounter& c, std::span<Variant> a) { ... return Variant(); })
//           .Property("Значение", 0, [](TCounter& c, std::span<Variant>) { return Variant(c.value_); },
//                     [](TCounter& c, std::span<Variant>, const Variant& v) { c.value_ = v.AsInt32(); });
//       return table;
//     }
//   };
//
// Names compare without regard to case. A property may take index arguments (`Значение("X")`);
// its setter gets the index arguments and the value separately. Reads asked for as a method or as
// a property are served by either kind of member, so `a.b` and `a.b()` both work for scripts.
// Failures follow the IDispatch contract: DISP_E_MEMBERNOTFOUND for a missing member or a write
// to a read-only property, DISP_E_BADPARAMCOUNT for a wrong argument count.
//
// The objects answer IDispatchById too: a member's dispatch ID is its position in the table,
// from 1, so callers may resolve a name once and call by ID. They also answer IDispatchTableObject,
// which names the table itself: a caller that meets many objects at one place (a script's call
// site) matches the name once per table instead of once per call.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDispatchById.h"

namespace mv {

// The untyped core of TDispatchTable: members over an opaque `self`.
class TDispatchMembers {
 public:
  using Getter = std::function<Variant(void* self, std::span<Variant> args)>;
  using Setter = std::function<void(void* self, std::span<Variant> index, const Variant& value)>;

  TDispatchMembers() : serial_(NextSerial()) {}
  // A copy is a table of its own: members added to one do not show in the other.
  TDispatchMembers(const TDispatchMembers& other)
      : members_(other.members_), index_(other.index_), serial_(NextSerial()) {}
  TDispatchMembers& operator=(const TDispatchMembers&) = delete;

  void AddMethod(std::string name, int minArgs, int maxArgs, Getter body);
  void AddProperty(std::string name, int indexArgs, Getter get, Setter put);

  bool Has(std::string_view name) const { return index_.find(name) != index_.end(); }
  // `args` is changed in place by members that pass values back through them.
  Variant Invoke(void* self, std::string_view name, DispatchKind kind, std::vector<Variant>& args) const;
  // The member's position from 1; DISPID_UNKNOWN when there is none.
  int32_t IdOf(std::string_view name) const;
  // As Invoke, for the member `id`; DISP_E_MEMBERNOTFOUND for an ID that is none.
  Variant InvokeById(void* self, int32_t id, DispatchKind kind, std::vector<Variant>& args) const;
  // Tells this table from every other table of the process (never 0). Members are only ever
  // added, so an ID found in the table of a serial stays the same member.
  uint32_t Serial() const { return serial_; }

 private:
  struct Member {
    std::string name;
    bool isProperty = false;
    int minArgs = 0;
    int maxArgs = 0;
    Getter get;
    Setter put;
  };
  void Add(Member member);
  const Member& Find(std::string_view name) const;
  Variant Invoke(void* self, const Member& member, DispatchKind kind, std::vector<Variant>& args) const;
  static void CheckArgCount(const Member& member, size_t count);

  static uint32_t NextSerial() {
    static std::atomic<uint32_t> tables{0};
    return tables.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::vector<Member> members_;
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> index_;
  uint32_t serial_;
};

// An object whose members are exactly those of one dispatch table (what TDispatchable answers).
// HasMember(name) is then DispatchTable().IdOf(name) != DISPID_UNKNOWN, and Invoke(name, …) is
// InvokeMember(DispatchTable().IdOf(name), …), failures alike.
struct IDispatchTableObject : virtual IDispatch {
  MV_INTERFACE("{F2FA46D2-8C57-4507-B789-329C622A4E08}", IDispatch);
  // The table of the object's members: one table for every object of its class.
  virtual const TDispatchMembers& DispatchTable() = 0;
  // Calls the member at `id` of that table as Invoke calls it by name.
  virtual Variant InvokeMember(int32_t id, DispatchKind kind, std::vector<Variant>& args) = 0;
};

template <class Self>
class TDispatchTable {
 public:
  using Body = std::function<Variant(Self& self, std::span<Variant> args)>;
  using Put = std::function<void(Self& self, std::span<Variant> index, const Variant& value)>;

  TDispatchTable& Method(std::string name, int minArgs, int maxArgs, Body body) {
    members_.AddMethod(std::move(name), minArgs, maxArgs, Wrap(std::move(body)));
    return *this;
  }
  // A property read with `indexArgs` index arguments; without `put` it is read-only.
  TDispatchTable& Property(std::string name, int indexArgs, Body get, Put put = {}) {
    Setter setter;
    if (put)
      setter = [put = std::move(put)](void* self, std::span<Variant> index, const Variant& value) {
        put(*static_cast<Self*>(self), index, value);
      };
    members_.AddProperty(std::move(name), indexArgs, Wrap(std::move(get)), std::move(setter));
    return *this;
  }

  bool Has(std::string_view name) const { return members_.Has(name); }
  Variant Invoke(Self& self, std::string_view name, DispatchKind kind, std::vector<Variant>& args) const {
    return members_.Invoke(&self, name, kind, args);
  }
  int32_t IdOf(std::string_view name) const { return members_.IdOf(name); }
  Variant InvokeById(Self& self, int32_t id, DispatchKind kind, std::vector<Variant>& args) const {
    return members_.InvokeById(&self, id, kind, args);
  }
  const TDispatchMembers& Members() const { return members_; }

 private:
  using Getter = TDispatchMembers::Getter;
  using Setter = TDispatchMembers::Setter;
  static Getter Wrap(Body body) {
    return
        [body = std::move(body)](void* self, std::span<Variant> args) { return body(*static_cast<Self*>(self), args); };
  }
  TDispatchMembers members_;
};

// Implements IDispatch, IDispatchById and IDispatchTableObject for `Derived` from its static
// `DispatchMembers()` table. The name-based calls are final: callers that keep the table's IDs
// rely on the table being all there is.
template <class Derived, class Base = TBaseObject>
class TDispatchable : public ComImplements<Base, IDispatchById, IDispatchTableObject> {
 public:
  using ComImplements<Base, IDispatchById, IDispatchTableObject>::ComImplements;

  bool HasMember(std::string_view name) final { return Derived::DispatchMembers().Has(name); }
  Variant Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args) final {
    return Derived::DispatchMembers().Invoke(static_cast<Derived&>(*this), name, kind, args);
  }
  const TDispatchMembers& DispatchTable() override { return Derived::DispatchMembers().Members(); }
  Variant InvokeMember(int32_t id, DispatchKind kind, std::vector<Variant>& args) override {
    return Derived::DispatchMembers().InvokeById(static_cast<Derived&>(*this), id, kind, args);
  }
  HRESULT GetIDsOfNames(std::string_view name, int32_t& dispid) override {
    dispid = Derived::DispatchMembers().IdOf(name);
    if (dispid != DISPID_UNKNOWN) return S_OK;
    SetErrorInfo({{}, "Неизвестное имя \"" + std::string(name) + "\""});
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT InvokeById(int32_t dispid, DispatchKind kind, std::vector<Variant>& args, Variant& result) override {
    result = Variant();
    return ComBoundary(
        [&] { result = Derived::DispatchMembers().InvokeById(static_cast<Derived&>(*this), dispid, kind, args); });
  }
};

}  // namespace mv
