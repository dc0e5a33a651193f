/*
 * Supports two kinds of check on a script library. For its declarations, a test builds the
 * expected list with the small builder functions and compares it with what RecordDeclarations
 * collected, element by element and in order. For its calls, a test fills the context's object,
 * arguments and slot, passes it to CallLibrary, then reads the result from the slot and the code,
 * handled value and error text from the returned outcome.
 */
#pragma once
// What the script-library tests share: a declarer that records a library's declarations in
// order, and a call context holding an object, arguments and a result as the engine would.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/com/uComObject.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv::scripttest {

// One declaration as the library made it. Unused numbers stay 0.
struct TDeclaration {
  std::string kind;  // "class", "method", "property", "param", "const"
  std::string name;
  int32_t id = 0;    // class or member ID
  int32_t type = 0;  // result, property or parameter type; parent type of a class
  int32_t flag = 0;
  int32_t argRange = 0;

  // Compares all six fields, so an expected entry must also match in the fields its kind does not
  // use.
  bool operator==(const TDeclaration&) const = default;
};

// Stands in the namespace of TDeclaration so that gtest finds it by argument-dependent lookup and
// prints a readable entry when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const TDeclaration& d) {
  return out << d.kind << " \"" << d.name << "\" id=" << d.id << " type=" << d.type << " flag=" << d.flag
             << " args=" << d.argRange;
}

class TRecordingDeclarer : public ComImplements<ComObjectRoot, IScriptDeclarer> {
 public:
  std::vector<TDeclaration> declarations;

  // The record holds no link to a method; only its position in the list ties a parameter to what
  // was declared before it.
  HRESULT DeclareParam(const std::string& name, int32_t type) override {
    return Add({"param", name, 0, type, 0, 0});
  }
  // The constant's value is dropped, so a comparison of declarations checks only its name and
  // flag.
  HRESULT DeclareConst(const std::string& name, const Variant&, int32_t flag) override {
    return Add({"const", name, 0, 0, flag, 0});
  }
  HRESULT DeclareClass(const std::string& name, int32_t classId, int32_t parentType, int32_t flag) override {
    return Add({"class", name, classId, parentType, flag, 0});
  }
  HRESULT DeclareProperty(const std::string& name, int32_t memberId, int32_t type, int32_t flag) override {
    return Add({"property", name, memberId, type, flag, 0});
  }
  HRESULT DeclareMethod(const std::string& name, int32_t memberId, int32_t resultType, int32_t flag,
                        int32_t argRange) override {
    return Add({"method", name, memberId, resultType, flag, argRange});
  }

 private:
  HRESULT Add(TDeclaration d) {
    declarations.push_back(std::move(d));
    return S_OK;
  }
};

// Declarations of a library's table, written the way the tables read.
inline TDeclaration Globals() { return {"class", "", 0, -1, -1, 0}; }
inline TDeclaration Class(std::string name, int32_t id, int32_t parent = -1) {
  return {"class", std::move(name), id, parent, -1, 0};
}
// The argument range packs both limits into one number: 1 to 3 arguments give 1 * 256 + 3 = 259.
// maxArgs must stay below 256, or it would carry into the minimum. A writable member has flag 0,
// any other -1.
inline TDeclaration Method(std::string name, int32_t id, int32_t result, int minArgs, int maxArgs,
                           bool writable = false) {
  return {"method", std::move(name), id, result, writable ? 0 : -1, minArgs * 256 + maxArgs};
}
inline TDeclaration Param(std::string name, int32_t type) { return {"param", std::move(name), 0, type, 0, 0}; }
inline TDeclaration Property(std::string name, int32_t id, int32_t type, bool writable = false) {
  return {"property", std::move(name), id, type, writable ? 0 : -1, 0};
}
inline TDeclaration Const(std::string name) { return {"const", std::move(name), 0, 0, 1, 0}; }

// Constants are recorded before types, so an expected list must start with the constants. The
// checks are EXPECT, so after a failed step the entries recorded up to then are still returned.
inline std::vector<TDeclaration> RecordDeclarations(IScriptLibrary& library) {
  auto declarer = MakeCom<TRecordingDeclarer>();
  EXPECT_EQ(library.DeclareConstants(declarer.Get()), S_OK);
  EXPECT_EQ(library.DeclareTypes(declarer.Get()), S_OK);
  return declarer->declarations;
}

// The engine's side of one call.
class TTestCallContext final : public IScriptCallContext {
 public:
  ComPtr<IUnknown> self;
  std::vector<Variant> args;
  // Serves both directions: the value an assignment reads and the result a call writes. Set it
  // before an assigning call, and clear it when reusing the context, since a call that sets no
  // result leaves the old value here.
  Variant slot;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid != IUnknown::IID) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  // The counts are constant because the test owns the context, usually as a local variable; a
  // reference kept after the test's scope ends would dangle.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }

  ComPtr<IUnknown> GetSelf() override { return self; }
  int32_t GetValueInt() override { return slot.AsInt32(); }
  double GetValueFloat() override { return slot.AsDouble(); }
  std::string GetValueStr() override { return slot.AsString(); }
  Variant GetValueVariant() override { return slot; }
  void SetResultInt(int32_t value) override { slot = value; }
  void SetResultFloat(double value) override { slot = value; }
  void SetResultStr(const std::string& value) override { slot = value; }
  void SetResultObject(ComPtr<IUnknown> object) override { slot = Variant(std::move(object)); }
  void SetResultVariant(const Variant& value) override { slot = value; }
  // Indexes start at 0. An index past the end makes at() throw std::out_of_range, and so does a
  // negative one, which becomes a huge size_t.
  int32_t ArgInt(int index) override { return args.at(static_cast<size_t>(index)).AsInt32(); }
  double ArgFloat(int index) override { return args.at(static_cast<size_t>(index)).AsDouble(); }
  std::string ArgStr(int index) override { return args.at(static_cast<size_t>(index)).AsString(); }
  ComPtr<IUnknown> ArgObject(int index) override { return args.at(static_cast<size_t>(index)).AsUnknown(); }
  Variant ArgVariant(int index) override { return args.at(static_cast<size_t>(index)); }
};

// Calls a member as the engine does; the failure message, or "" when the call succeeded.
struct TCallOutcome {
  HRESULT code = S_OK;
  int16_t handled = 0;
  std::string error;
};

inline TCallOutcome CallLibrary(IScriptLibrary& library, TTestCallContext& context, int32_t memberId,
                                uint16_t classId, bool assign = false) {
  TCallOutcome outcome;
  // Drops error text left by an earlier call, so that a failure reported below belongs to this
  // one.
  ClearErrorInfo();
  const auto argCount = static_cast<uint16_t>(context.args.size());
  outcome.code = assign ? library.InvokeSet(&context, memberId, classId, argCount, outcome.handled)
                        : library.Invoke(&context, memberId, classId, argCount, outcome.handled);
  // The text is taken only on failure; a successful call leaves the error empty.
  if (Failed(outcome.code)) outcome.error = TakeErrorInfo().description;
  return outcome;
}

}  // namespace mv::scripttest
