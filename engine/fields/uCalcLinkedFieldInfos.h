#pragma once
// The eleven calculating linked-field handlers: values that follow from the record itself.
//
//   SimpleCopy            linked fields take the main field's text
//   SimpleNullCopy        the same, only into an empty linked field
//   Sum / Sub / Multiply  the main field is the sum / first minus the others / product of the links
//   ActiveSum             Sum; typing the main field puts main - (other links) into the last link
//   ActiveSub             Sub; typing the main field puts main + (later links) into the first link
//   PercentValue          main = Value * Percent / 100; typing the main field sets the percentage
//   PercentValueWithNull  PercentValue; a null percentage takes the whole base
//   QuarterMonth          main = Month1 + Month2 + Month3; typing the main field puts it into Month1
//   Expression            main = a formula of the expression language over fields of the record
//
// Numbers are summed as floats, rounded to money (two decimals, half away from zero) and written
// as their shortest text. The main value of the "Active" handlers must be a number: any other
// text raises "'<text>' не является числом".

#include <memory>
#include <string>

#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

class TSimpleCopyLinkedInfo : public TLinkedFieldInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
};

class TSimpleNullCopyLinkedInfo : public TLinkedFieldInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
};

// The base of the handlers whose forward fill finds nothing unless a subclass says otherwise.
class TCalcLinkedInfo : public TLinkedFieldInfo {
 protected:
  void GetLinkValue(const std::string&, const std::string&, std::string&, bool& found, TStaticSet&) override {
    found = false;
  }
  // The float value of the link's field (0 for null or a missing field).
  double LinkValue(TStaticSet& data, const TFieldLinkInfo& link) const;
};

class TSumFieldsLinkedInfo : public TCalcLinkedInfo {
 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
};

class TActiveSumFieldsLinkedInfo : public TSumFieldsLinkedInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
  bool SkipFillAfterReverse(TStaticSet&, const std::string&) override { return true; }
};

class TSubFieldsLinkedInfo : public TCalcLinkedInfo {
 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
};

class TActiveSubFieldsLinkedInfo : public TSubFieldsLinkedInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
  bool SkipFillAfterReverse(TStaticSet&, const std::string&) override { return true; }
};

class TMultiplyFieldsLinkedInfo : public TCalcLinkedInfo {
 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
};

class TPercentValueLinkedInfo : public TCalcLinkedInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
  bool SkipFillAfterReverse(TStaticSet& data, const std::string& fieldName) override;
  bool ValidateMainField(TStaticSet& data, std::string& message) override;
  bool ValidateLink(TStaticSet& data, const TFieldLinkInfo& link, std::string& message) override;
  // The field of the link "Value" (the base amount) or "Percent"; nil without one.
  TField* RoleField(TStaticSet& data, const char* role) const;
};

class TPercentValueWithNullLinkedInfo : public TPercentValueLinkedInfo {
 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
  bool SkipFillAfterReverse(TStaticSet&, const std::string&) override { return true; }
};

class TQuarterMonthLinkedInfo : public TSumFieldsLinkedInfo {
 protected:
  void GetLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                    TStaticSet& data) override;
  bool SkipFillAfterReverse(TStaticSet&, const std::string&) override { return true; }
};

// The main field is the value of a formula ("Formula") over fields of the record; every field the
// formula names becomes a reverse link, so a change of it recalculates the main field.
class TExpressionListLinkedInfo : public TCalcLinkedInfo {
 public:
  // "Formula" (any letter case) compiles the text; a bad formula raises and keeps no formula.
  void SetParam(const std::string& name, const Variant& value) override;
  // Evaluates the formula over a stored record and writes the result into the main field's
  // storage of that record (no field events, no change marks).
  void CalculateRecord(TStaticSet& data, RecBuf record);

 protected:
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;

 private:
  // The result over the values `read` gives per link field (name, whether it is a text).
  std::string Evaluate(const std::function<Variant(const std::string& field, bool& isText)>& read);
  std::unique_ptr<TExpressionList> expression_;
};

}  // namespace mv
