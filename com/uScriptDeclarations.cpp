/*
 * Passes each declaration straight to the engine's declarer and returns the same object, so calls
 * can be chained. Nothing is stored here: which class or method is open is known only to the
 * declarer, and a refused call throws, ending the chain at that point.
 */
#include "com/uScriptDeclarations.h"

namespace mv {

namespace {
// The flag libraries pass when they open a class.
constexpr int32_t kClassFlag = -1;
}  // namespace

TScriptDeclarations& TScriptDeclarations::Globals() {
  // The global scope is declared as a class with an empty name and id 0.
  CheckHResult(declarer_.DeclareClass("", 0, kAblNoParent, kClassFlag));
  return *this;
}

TScriptDeclarations& TScriptDeclarations::Class(const std::string& name, int32_t classId, int32_t parentType) {
  CheckHResult(declarer_.DeclareClass(name, classId, parentType, kClassFlag));
  return *this;
}

TScriptDeclarations& TScriptDeclarations::Method(const std::string& name, int32_t memberId, int32_t resultType,
                                                 int minArgs, int maxArgs, int32_t flag) {
  // Both argument limits travel as one packed value; 2 and 2 mean exactly two arguments.
  CheckHResult(declarer_.DeclareMethod(name, memberId, resultType, flag, AblArgRange(minArgs, maxArgs)));
  return *this;
}

TScriptDeclarations& TScriptDeclarations::Param(const std::string& name, int32_t type) {
  CheckHResult(declarer_.DeclareParam(name, type));
  return *this;
}

TScriptDeclarations& TScriptDeclarations::Property(const std::string& name, int32_t memberId, int32_t type,
                                                   int32_t flag) {
  CheckHResult(declarer_.DeclareProperty(name, memberId, type, flag));
  return *this;
}

TScriptDeclarations& TScriptDeclarations::Const(const std::string& name, const Variant& value) {
  CheckHResult(declarer_.DeclareConst(name, value, kAblConstFlag));
  return *this;
}

}  // namespace mv
