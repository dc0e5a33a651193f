#pragma once
// Field classes of the dataset beyond the plain typed TField: what the layer field types make
// for their values. Each is a TField of a fixed data type with the few properties of its own
// that the engine sets; the dataset treats them as it treats any field.

#include <string>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// A text of a given size (a long text keeps up to its size in characters).
class TLongStringField : public TField {
 public:
  TLongStringField(std::string name, int size) : TField(std::move(name), FieldType::String, size) {}
};

// An amount whose new-record value is an expression of the expression language.
class TExpressionField : public TField {
 public:
  explicit TExpressionField(std::string name) : TField(std::move(name), FieldType::Float) {}
  const std::string& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(std::string v) { defaultExpression_ = std::move(v); }
  // The format the value is rounded by when it is computed (the edit format without its
  // optional "#" digits).
  const std::string& CalcFormat() const { return calcFormat_; }
  void SetCalcFormat(std::string v) { calcFormat_ = std::move(v); }

 private:
  std::string defaultExpression_;
  std::string calcFormat_;
};

// An exact amount (ten-thousandths) with a new-record expression.
class TCurrField : public TField {
 public:
  explicit TCurrField(std::string name) : TField(std::move(name), FieldType::Currency) {}
  const std::string& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(std::string v) { defaultExpression_ = std::move(v); }

 private:
  std::string defaultExpression_;
};

// A date without time. Its date mode says how the editor offers it (0 any date; 2 the dates the
// field's checks allow).
class TNewDateField : public TField {
 public:
  explicit TNewDateField(std::string name) : TField(std::move(name), FieldType::Date) {}
  int DateMode() const { return dateMode_; }
  void SetDateMode(int v) { dateMode_ = v; }

 private:
  int dateMode_ = 0;
};

// An integer classifier code shown through the classifier's mask; the classifier is named.
class TNamedClsField : public TField {
 public:
  explicit TNamedClsField(std::string name) : TField(std::move(name), FieldType::Integer) {}
  const std::string& ClsName() const { return clsName_; }
  void SetClsName(std::string v) { clsName_ = std::move(v); }

 private:
  std::string clsName_;
};

// A classifier code too long for an integer, kept as a whole number in a double (exact up to
// 15 digits) and shown through its mask.
class TFltFormatedField : public TField {
 public:
  explicit TFltFormatedField(std::string name) : TField(std::move(name), FieldType::Float) {}
};

// A classifier code kept as text: the code's letters and digits without the mask's literals. Its own
// valid characters are the digits and the letters that read alike in the Latin and the Cyrillic
// alphabet (A B C E H K M O P T X, both cases, both alphabets).
class TStrFormatedField : public TField {
 public:
  TStrFormatedField(std::string name, int size);
  static std::u32string DefaultValidChars();
};

}  // namespace mv
