#pragma once
// The compiled form of a caller's condition text: a flat array of operations evaluated from the
// first to the last. The compiler itself is a controller registered by name
// ("Платформа.Системные.СкомпилироватьУсловиеВызова") that answers IControllerConditionCompiler.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/com/uObjectHandles.h"

namespace mv {

class TAbstractControllerCaller;

// Operation codes.
enum ControllerCallerOpCode : uint8_t {
  ccoIdentity = 0,  // the right operand's value
  ccoEqual = 1,
  ccoNotEqual = 2,
  ccoGreater = 3,
  ccoLess = 4,
  ccoGreaterOrEqual = 5,
  ccoLessOrEqual = 6,
  ccoContains = 7,  // one text contains the other
  ccoTruth = 8,     // the right operand's truth value
  ccoAnd = 9,
  ccoNot = 10,
  ccoOr = 11,
  ccoXor = 12,
};

// Operand kinds.
enum ControllerCallerOperandKind : uint8_t {
  cokText = 0,
  cokInteger = 1,
  cokFloat = 2,
  cokReference = 3,  // "source:name" read through the caller
  cokResult = 4,     // the result of the operation whose index the value holds
  cokNull = 5,
};

struct TControllerCallerOperation {
  uint8_t Operation = ccoIdentity;
  Variant LeftValue;
  Variant RightValue;
  uint8_t LeftKind = cokNull;
  uint8_t RightKind = cokNull;
  Variant Result;
};

// Passed to controllers as an integer handle (see uObjectHandles.h).
class TControllerCallerCondition : public HandleOwner {
 public:
  // 0: no condition, which holds.
  int32_t Count = 0;
  std::vector<TControllerCallerOperation> Operations;
};

struct IControllerConditionCompiler : virtual IUnknown {
  MV_INTERFACE("{4E93CA5F-7BB5-438C-84DE-3E781F6B0A54}", IUnknown);
  // Replaces the condition's operations by those of `text`; raises on a malformed text and then
  // leaves the condition as it was.
  virtual bool Compile(const std::string& text, TControllerCallerCondition& condition) = 0;
  // The truth of the last operation (true for an empty condition). References are read through
  // `caller`. Each operation's result stays in the condition, so a value-mode text ("=...")
  // gives its value as the last result.
  virtual bool Evaluate(TAbstractControllerCaller* caller, IParamValues* params,
                        TControllerCallerCondition& condition) = 0;
};

}  // namespace mv
