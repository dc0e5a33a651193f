#pragma once
// The base of the library's automation objects: their late-bound face is one interface of the
// type library "Layers" (com/uLayersTypeLibrary.h), so member names, dispatch IDs, parameters
// and the defaults of omitted arguments come from its table, and each class only binds a body to
// every member by name.
//
//   class TThing : public TAutomationObject<TThing> {
//    public:
//     static const TAutomationTable<TThing>& AutomationMembers() {
//       static const TAutomationTable<TThing> table = TAutomationTable<TThing>("IThing")
//           .Member("Count", [](TThing& self, TAutomationArgs) { return Variant(self.count_); })
//           .Member("Clear", [](TThing& self, TAutomationArgs) { self.count_ = 0; })
//           .Put("Caption", [](TThing& self, TAutomationArgs args) { self.caption_ = args[0].AsString(); });
//       return table;
//     }
//   };
//
// A body receives exactly the parameters the library declares for its member, in order (for a
// property put: the index parameters, then the value): an omitted optional argument arrives as
// its declared default or as the missing-parameter variant (Variant::IsMissing). A body changes a
// by-reference parameter in place to hand a value back. A body without a result answers Empty.
//
// Calls follow the safe-call convention: an exception in a body becomes the failed HRESULT of
// the call, with its message as error information; the name-based IDispatch raises it again as
// EComError carrying that code and message. Making an object whose table leaves a member of its
// interface without a body fails (std::logic_error naming the members), so a class cannot ship
// half of its interface by accident.
//
// The object answers QueryInterface for IDispatch, IDispatchById, and the IDs of its library
// interface and of the library interfaces that interface extends (those as IDispatch). It counts as a live object of
// the server (com/uServerObjects.h) unless the class chooses another base.

#include <concepts>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/automation/uLayersTypeLibrary.h"
#include "com/automation/uServerObjects.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDispatchById.h"

namespace mv {

using TAutomationArgs = std::span<Variant>;

// The members of one library interface (its own and those of the interfaces it extends) with the
// lookups dispatch needs. Built once per class; read-only afterwards, so any thread.
class TAutomationLayout {
 public:
  // Raises std::logic_error when the library has no interface `interfaceName`.
  explicit TAutomationLayout(std::string_view interfaceName);

  const layers_tlb::TInterface& Interface() const { return *interface_; }
  // Members of the interfaces it extends first, then its own, each in vtable order.
  size_t Count() const { return members_.size(); }
  const layers_tlb::TMember& Member(size_t index) const { return *members_[index]; }
  // The position of the member `name` (exact name) of `kind`; std::logic_error when there is none.
  size_t IndexOf(std::string_view name, layers_tlb::TMemberKind kind) const;

  // The dispatch ID of member `name` (without regard to case); DISPID_UNKNOWN when there is none.
  int32_t DispatchId(std::string_view name) const;
  // The member that serves a call of `kind` under `dispid`: reads (method or property get) are
  // served by a method or a property get, writes by a property put. EComError
  // DISP_E_MEMBERNOTFOUND when there is none.
  size_t Resolve(int32_t dispid, DispatchKind kind) const;
  // The arguments of a call of member `index` as its body receives them: `args` itself when the
  // caller gave every parameter, else a copy in `scratch` completed with the omitted arguments.
  // EComError DISP_E_BADPARAMCOUNT when too many are given or a required one is missing.
  std::span<Variant> PrepareArguments(size_t index, std::vector<Variant>& args, std::vector<Variant>& scratch) const;
  // Hands the by-reference parameters of a completed copy back to the caller's `args`.
  void ReturnArguments(size_t index, std::span<Variant> prepared, std::vector<Variant>& args) const;
  // Whether `iid` is the interface or one it extends (the IDispatch family excluded).
  bool Answers(const GUID& iid) const;

 private:
  struct Slots {
    int read = -1;
    int put = -1;
  };
  void AddInterface(const layers_tlb::TInterface& itf, int depth);

  const layers_tlb::TInterface* interface_;
  std::vector<const layers_tlb::TMember*> members_;
  std::vector<GUID> iids_;
  std::unordered_map<std::string, int32_t, TextHashNoCase, TextEqualNoCase> dispids_;
  std::unordered_map<int32_t, Slots> slots_;
};

// The bodies of the members of one library interface, bound by name.
template <class Self>
class TAutomationTable {
 public:
  using Body = std::function<Variant(Self& self, TAutomationArgs args)>;

  explicit TAutomationTable(std::string_view interfaceName) : layout_(interfaceName), bodies_(layout_.Count()) {}

  // Binds the method or read-only property `name`; `body` may answer void (then Empty).
  template <class F>
  TAutomationTable& Member(std::string_view name, F&& body) {
    const layers_tlb::TMemberKind kind = FindReadKind(name);
    return Bind(layout_.IndexOf(name, kind), std::forward<F>(body));
  }
  // Binds the write of property `name`: its arguments are the index parameters, then the value.
  template <class F>
  TAutomationTable& Put(std::string_view name, F&& body) {
    return Bind(layout_.IndexOf(name, layers_tlb::TMemberKind::PropertyPut), std::forward<F>(body));
  }

  const TAutomationLayout& Layout() const { return layout_; }
  // Raises std::logic_error naming every member of the interface that has no body.
  void CheckComplete() const {
    std::string missing;
    for (size_t i = 0; i < bodies_.size(); ++i)
      if (!bodies_[i]) missing += (missing.empty() ? "" : ", ") + DescribeMember(layout_.Member(i));
    if (!missing.empty())
      throw std::logic_error("Интерфейс " + std::string(layout_.Interface().name) + ": нет реализации членов " +
                             missing);
  }

  // Calls member `dispid` as `kind`; raises what the member raises.
  Variant Invoke(Self& self, int32_t dispid, DispatchKind kind, std::vector<Variant>& args) const {
    const size_t index = layout_.Resolve(dispid, kind);
    std::vector<Variant> scratch;
    std::span<Variant> prepared = layout_.PrepareArguments(index, args, scratch);
    Variant result = bodies_[index](self, prepared);
    if (!scratch.empty()) layout_.ReturnArguments(index, prepared, args);
    return result;
  }

 private:
  layers_tlb::TMemberKind FindReadKind(std::string_view name) const {
    for (size_t i = 0; i < layout_.Count(); ++i)
      if (layout_.Member(i).name == name && layout_.Member(i).kind != layers_tlb::TMemberKind::PropertyPut)
        return layout_.Member(i).kind;
    return layers_tlb::TMemberKind::Method;  // IndexOf reports the unknown name
  }

  template <class F>
  TAutomationTable& Bind(size_t index, F&& body) {
    if (bodies_[index])
      throw std::logic_error("Интерфейс " + std::string(layout_.Interface().name) + ": член " +
                             DescribeMember(layout_.Member(index)) + " связан дважды");
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Self&, TAutomationArgs>>)
      bodies_[index] = [body = std::forward<F>(body)](Self& self, TAutomationArgs args) {
        body(self, args);
        return Variant();
      };
    else
      bodies_[index] = [body = std::forward<F>(body)](Self& self, TAutomationArgs args) {
        return Variant(body(self, args));
      };
    return *this;
  }

  static std::string DescribeMember(const layers_tlb::TMember& member) {
    return std::string(member.name) + (member.kind == layers_tlb::TMemberKind::PropertyPut ? " (запись)" : "");
  }

  TAutomationLayout layout_;
  std::vector<Body> bodies_;
};

// IDispatch and IDispatchById of `Derived` from its static `AutomationMembers()` table.
template <class Derived, class Base = TServerObjectRoot>
class TAutomationObject : public ComImplements<Base, IDispatchById> {
  using Implements = ComImplements<Base, IDispatchById>;

 public:
  template <class... Args>
  explicit TAutomationObject(Args&&... args) : Implements(std::forward<Args>(args)...) {
    CheckTableOnce();
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // A library interface is a dispatch interface: its ID answers the IDispatch pointer.
    if (out && Derived::AutomationMembers().Layout().Answers(iid)) {
      *out = static_cast<IDispatch*>(this);
      static_cast<IUnknown*>(this)->AddRef();
      return S_OK;
    }
    return Implements::QueryInterface(iid, out);
  }

  bool HasMember(std::string_view name) override {
    return Derived::AutomationMembers().Layout().DispatchId(name) != DISPID_UNKNOWN;
  }
  Variant Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args) override {
    const int32_t dispid = Derived::AutomationMembers().Layout().DispatchId(name);
    if (dispid == DISPID_UNKNOWN)
      throw EComError(DISP_E_MEMBERNOTFOUND, "Член \"" + std::string(name) + "\" не найден",
                      std::string(Derived::AutomationMembers().Layout().Interface().name));
    return InvokeDispatchId(*this, dispid, kind, args);
  }

  HRESULT GetIDsOfNames(std::string_view name, int32_t& dispid) override {
    dispid = Derived::AutomationMembers().Layout().DispatchId(name);
    if (dispid != DISPID_UNKNOWN) return S_OK;
    SetErrorInfo({std::string(Derived::AutomationMembers().Layout().Interface().name),
                  "Неизвестное имя \"" + std::string(name) + "\""});
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT InvokeById(int32_t dispid, DispatchKind kind, std::vector<Variant>& args, Variant& result) override {
    result = Variant();
    return ComBoundary([&] {
      result = Derived::AutomationMembers().Invoke(static_cast<Derived&>(*this), dispid, kind, args);
    });
  }

 private:
  static void CheckTableOnce() {
    static const bool checked = (Derived::AutomationMembers().CheckComplete(), true);
    (void)checked;
  }
};

}  // namespace mv
