#pragma once
// Record conditions: the restrictions layers read their rows by, built by the process-wide
// condition constructor registered as "DocumentConditions.ConditionConstructor".
//
// A condition renders two ways: as text (values written as escaped literals; valid both as a
// dataset filter and inside SQL) and as SQL with every value a bound "?" parameter, the values
// collected in operand order.

#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// Operation codes of conditions.
enum ConditionOperation : int32_t {
  coNotEqual = 0,
  coEqual = 1,
  coGreater = 2,
  coGreaterOrEqual = 3,
  coLess = 4,
  coLessOrEqual = 5,
  coIn = 6,
  coLike = 7,
  coBetween = 8,
  coStarting = 9,
  coContaining = 10,
  coIsNull = 11,
  coIsNotNull = 12,
  coOr = 13,
  coAnd = 14,
  coNot = 15,
};

// Kinds of operands.
enum ConditionOperandKind : int32_t {
  okField = 1,
  // A value; a query-parameter operand is a value whose Value() is the query-parameter object.
  okValue = 6,
  // A nested condition (the operand answers IDocCondition).
  okCondition = 7,
};

struct IConditionOperand : virtual IUnknown {
  MV_INTERFACE("{C1E5A7B2-3D4F-4A6B-8C9D-0E1F2A3B4C5D}", IUnknown);
  virtual int32_t Kind() = 0;
  // A value operand's value (for a query-parameter operand the parameter object);
  // Null for fields and nested conditions.
  virtual Variant Value() = 0;
};

struct IConditionOperandField : virtual IConditionOperand {
  MV_INTERFACE("{C1E5A7B2-3D4F-4A6B-8C9D-0E1F2A3B4C5E}", IConditionOperand);
  virtual std::string FieldName() = 0;
  virtual void SetTableAlias(const std::string& alias) = 0;
  // Replaces the column text written for the field (an expression or a qualified column).
  virtual void SetFieldText(const std::string& text) = 0;
};

struct IConditionOperandFieldList : virtual IUnknown {
  MV_INTERFACE("{C1E5A7B2-3D4F-4A6B-8C9D-0E1F2A3B4C5F}", IUnknown);
  virtual int32_t Count() = 0;
  virtual ComPtr<IConditionOperandField> Item(int32_t index) = 0;
};

struct IDocCondition : virtual IUnknown {
  MV_INTERFACE("{90ADF19B-2306-4B51-8275-8C6B58E13E76}", IUnknown);
  // The condition with values as escaped literals: a dataset filter, and valid SQL as well while
  // its names are Latin and none a word of the server's own (SQL quotes names), and it holds no
  // query parameter (written "?"). ParseCondition reads it back to an equal condition.
  virtual std::string Text() = 0;
  // The condition as SQL with every value a "?" parameter (a list of over 1500 integers is one
  // parameter, an array read through a subquery; the integers of a longer mixed IN list are
  // written as literals) and every name quoted; the values are appended to `params` in order (a
  // query-parameter operand appends its parameter object). Raises
  // EConditionError for an IN list longer than SQL can carry (uDocConditions.h).
  virtual std::string SqlText(std::vector<Variant>& params) = 0;
  // Every field operand, nested conditions included, in operand order.
  virtual ComPtr<IConditionOperandFieldList> FieldOperands() = 0;
  // The operation code (ConditionOperation) and the operands, indexed from 0.
  virtual int32_t Operation() = 0;
  virtual int32_t OperandCount() = 0;
  virtual ComPtr<IConditionOperand> Operand(int32_t index) = 0;
};

// The constructor. Operands of a condition may be field operands, value operands, plain values,
// nested conditions, or for IN a comma-separated text of values (a text given as a plain value;
// a value operand is always one value) or an array of values. Operands and conditions handed to
// CreateCondition are copied into the new condition; query-parameter objects are shared.
// What each operation accepts and how it is written: platform/orvanta/docconditions/uDocConditions.h.
struct IConditionConstructor : virtual IUnknown {
  MV_INTERFACE("{8911075A-6883-447E-B5B7-C44B2DCD5441}", IUnknown);
  // A field by name; a dotted name reaches through link fields.
  virtual ComPtr<IConditionOperandField> CreateFieldOperand(const std::string& fieldName) = 0;
  virtual ComPtr<IConditionOperand> CreateValueOperand(const Variant& value) = 0;
  virtual ComPtr<IDocCondition> CreateCondition(int32_t operation, const std::vector<Variant>& operands) = 0;
  // Parses a condition text; raises with the text and the place on a malformed one.
  virtual ComPtr<IDocCondition> ParseCondition(const std::string& text) = 0;
};

struct IAdvancedConditionConstructor : virtual IConditionConstructor {
  MV_INTERFACE("{A24754EA-71E6-4C9B-9DB5-9E04C108FC5A}", IConditionConstructor);
  // An operand standing for a query parameter object (bound when the condition runs as SQL).
  virtual ComPtr<IConditionOperand> CreateParamOperand(ComPtr<IUnknown> queryParam) = 0;
};

}  // namespace mv
