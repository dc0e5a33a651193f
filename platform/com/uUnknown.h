#pragma once
// The root of the object model: reference counting and asking an object for an interface by ID.
//
// Interfaces derive *virtually* from their base interfaces, so an object that answers several
// interfaces has one IUnknown (and one IObject, ...) and a base class's implementation of a
// shared base interface serves every interface derived from it. Each interface declares its ID
// and its base interfaces with MV_INTERFACE; QueryInterface is then written once (uComObject.h).

#include <cstdint>

#include "platform/com/uGuid.h"
#include "platform/com/uHResult.h"

namespace mv {

template <class... Interfaces>
struct InterfaceList {};

// Inside an interface: its ID and the interfaces it extends.
#define MV_INTERFACE(guidText, ...)                                  \
  static constexpr ::mv::GUID IID = ::mv::GuidLiteral(guidText);     \
  using InterfaceBases = ::mv::InterfaceList<__VA_ARGS__>

// An interface whose ID other, unrelated interfaces carry too (records of different metadata
// lists answer one ID, each with its own interface). QueryInterface by that ID answers whichever
// of them the object has, so C++ callers reach such an interface only through a checked cast
// (QueryAs, ComPtr::As): an object answers it only when it implements that very interface itself.
#define MV_SHARED_ID_INTERFACE(Self, guidText, ...) \
  MV_INTERFACE(guidText, __VA_ARGS__);              \
  using SharedIDInterface = Self

struct IUnknown {
  MV_INTERFACE("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// The ID an interface type carries.
template <class I>
constexpr const GUID& IIDOf() {
  return I::IID;
}

}  // namespace mv
