#pragma once
// The protocol between the script engine and the native libraries that extend the embedded
// script language ("CoreBase", "Versions", ...).
//
// A library describes itself once through IScriptDeclarer: its constants, its global functions
// (the class opened with an empty name and ID 0) and its classes with their properties and
// methods, each under a numeric ID. Afterwards the engine calls it back by those IDs through
// Invoke (calls and reads) and InvokeSet (assignments), handing it an IScriptCallContext that
// carries the object, the arguments and the result slot.
//
// Type codes of parameters, results and properties:
//   0 any value (also "returns nothing"), 1 integer (booleans as 0 / non-zero), 2 float, 3 string,
//   4 an object passed by reference, 5 any value or object in a variant, 6 an object in a variant;
//   a class ID of the declaring library; or library ID × 65536 + class ID for a class of another
//   library. A bare class ID the declaring library lacks names a class of the base library
//   (CoreBase, ID 20000).
// Argument ranges: minimum × 256 + maximum (514 = exactly two, 258 = one or two, 0 = none).
//
// Library and declarer operations are COM-style: they answer an HRESULT, and a library turns an
// exception into a failure code with error information (ComBoundary), which the engine raises
// again (CheckHResult). The call context answers directly and is valid only during the call.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

enum TAblTypeCode : int32_t {
  atcAny = 0,
  atcInteger = 1,
  atcFloat = 2,
  atcString = 3,
  atcObject = 4,
  atcVariantObject = 5,
  atcObjectInVariant = 6,
};

// Flags of DeclareClass (always -1), DeclareProperty and DeclareMethod.
constexpr int32_t kAblDeclareReadOnly = -1;  // a property that scripts only read; an ordinary method
constexpr int32_t kAblDeclareWritable = 0;   // scripts may assign to the member (routed to InvokeSet)
constexpr int32_t kAblNoParent = -1;         // parentType of a class without a parent
constexpr int32_t kAblConstFlag = 1;         // the flag libraries pass to DeclareConst

constexpr int32_t AblArgRange(int minArgs, int maxArgs) { return minArgs * 256 + maxArgs; }
constexpr int32_t AblClassType(uint16_t libraryId, uint16_t classId) {
  return static_cast<int32_t>(libraryId) * 65536 + classId;
}

struct IScriptDeclarer : virtual IUnknown {
  MV_INTERFACE("{F16EE00A-8259-41E0-ACD8-5E35F1A085E8}", IUnknown);
  // Adds a parameter to the method declared last (names in square brackets mark optional ones).
  virtual HRESULT DeclareParam(const std::string& name, int32_t type) = 0;
  virtual HRESULT DeclareConst(const std::string& name, const Variant& value, int32_t flag) = 0;
  // Opens a class; an empty name with class ID 0 opens the scope of the global functions.
  virtual HRESULT DeclareClass(const std::string& name, int32_t classId, int32_t parentType, int32_t flag) = 0;
  virtual HRESULT DeclareProperty(const std::string& name, int32_t memberId, int32_t type, int32_t flag) = 0;
  virtual HRESULT DeclareMethod(const std::string& name, int32_t memberId, int32_t resultType, int32_t flag,
                                int32_t argRange) = 0;
};

// The engine's side of one call. No interface ID: libraries never ask for it, they are handed it.
struct IScriptCallContext : virtual IUnknown {
  // The object the member is called on; empty when the script called it on nothing.
  virtual ComPtr<IUnknown> GetSelf() = 0;
  // The value being assigned (InvokeSet) or the result set so far (Invoke).
  virtual int32_t GetValueInt() = 0;
  virtual double GetValueFloat() = 0;
  virtual std::string GetValueStr() = 0;
  virtual Variant GetValueVariant() = 0;
  virtual void SetResultInt(int32_t value) = 0;
  virtual void SetResultFloat(double value) = 0;
  virtual void SetResultStr(const std::string& value) = 0;
  // A native object of the system; the engine keeps it for calls of the declared result class.
  virtual void SetResultObject(ComPtr<IUnknown> object) = 0;
  virtual void SetResultVariant(const Variant& value) = 0;
  // Arguments by 0-based index; an index beyond the arguments passed raises.
  virtual int32_t ArgInt(int index) = 0;
  virtual double ArgFloat(int index) = 0;
  virtual std::string ArgStr(int index) = 0;
  virtual ComPtr<IUnknown> ArgObject(int index) = 0;
  virtual Variant ArgVariant(int index) = 0;
};

struct IScriptLibrary : virtual IUnknown {
  MV_INTERFACE("{5256242D-FCC2-11D4-9654-008048C7055B}", IUnknown);
  virtual HRESULT GetLibraryId(uint16_t& id) = 0;
  virtual HRESULT DeclareConstants(IScriptDeclarer* declarer) = 0;
  virtual HRESULT DeclareTypes(IScriptDeclarer* declarer) = 0;
  // classId 0 calls a global function. `handled` is -1 when the library served the call, 0 when
  // it does not know the member.
  virtual HRESULT Invoke(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                         int16_t& handled) = 0;
  virtual HRESULT InvokeSet(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                            int16_t& handled) = 0;
};

// How the engine holds an object of a library class inside a script: code that gets such a
// wrapper reaches the object itself through it.
struct IScriptNativeObject : virtual IUnknown {
  MV_INTERFACE("{077F56AF-F0FA-11D4-9626-008048C7055B}", IUnknown);
  virtual HRESULT GetNativeObject(ComPtr<IUnknown>& object) = 0;
};

}  // namespace mv
