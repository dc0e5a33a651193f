// The field-type registry: the dataset field of every type code, set up from a field's
// metadata; bare fields by name; texts written into fields; grid columns.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

#include "engine/fields/uEnumStore.h"
#include "engine/fields/uGridColumns.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/fields/uMaskedStringField.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uFieldClasses.h"

using namespace mv;

namespace {

// Checks how a numeric type code turns a metadata row into a dataset field and a grid column. A
// row of defaults is adjusted per test, written into a fields description, and handed to the field
// factory or to the type object found in the registry. The dataset owns the created field, so each
// test keeps its set alive while it uses the reference. Values are written after the set is opened
// and a record appended. Further tests cover fields made from a bare code and name, and the column
// callbacks for flags.
struct FieldRow {
  int type = 1;
  // With this role and the read-only setting 0 the field can be edited; roles 0 and -1 would make
  // it read-only.
  int role = 4;
  std::string mask = "";
  // 0 leaves the size to the type: a string then gets 255.
  int size = 0;
  int readOnly = 0;
  int required = 0;
  int hidden = 0;
  std::string aggregate = "";
  int width = 0;
  int enumRef = 0;
  int validate = 0;
  std::string defaultValue = "";
  std::string clsName = "";
  // May list several columns separated by commas, in which case a text is spread over them and may
  // be longer.
  std::string dbName = "F";
};

// A fields description positioned on one row of the given metadata, named "F".
ComPtr<TLayerFieldsDescription> Describe(const FieldRow& row) {
  auto fields = MakeCom<TLayerFieldsDescription>();
  fields->Data().Open();
  fields->Append();
  fields->Set_ID(1);
  fields->Set_FieldName("F");
  fields->Set_DisplayLabel("Поле");
  fields->Set_FieldType(row.type);
  fields->Set_FieldRole(row.role);
  fields->Set_Mask(row.mask);
  fields->Set_FieldSize(row.size);
  // Read-only and hidden settings go in as numbers, since a value such as 2 must arrive unchanged;
  // a bool would flatten it to 1.
  fields->Data().FieldByName("ReadOnly").SetAsInteger(row.readOnly);
  fields->Set_Required(row.required != 0);
  fields->Data().FieldByName("Hidden").SetAsInteger(row.hidden);
  fields->Set_AggregateFunc(row.aggregate);
  fields->Set_Width(row.width);
  fields->Set_EnumRef(row.enumRef);
  fields->Set_ValidateValues(row.validate != 0);
  fields->Set_DefaultValue(row.defaultValue);
  fields->Set_ClsNameRaw(row.clsName);
  fields->Set_DBName(row.dbName);
  fields->Post();
  return fields;
}

TField& Create(TStaticSet& set, const FieldRow& row) {
  // The description is local to this call, while the returned reference belongs to the set and
  // lasts no longer than the set does.
  auto fields = Describe(row);
  return CreateLayerField(set, *fields);
}

TEST(FieldTypeRegistry, EveryCodeBuildsItsFieldAndUnknownCodesRaise) {
  struct Case {
    int code;
    FieldType type;
    // A reference is enough, because type_info objects live until the program ends, and it is
    // needed, because they cannot be copied.
    const std::type_info& cls;
  };
  const Case cases[] = {
      {1, FieldType::Integer, typeid(TField)},          {2, FieldType::Float, typeid(TExpressionField)},
      {3, FieldType::String, typeid(TLongStringField)}, {4, FieldType::Float, typeid(TExpressionField)},
      {5, FieldType::Date, typeid(TNewDateField)},      {6, FieldType::Integer, typeid(TNamedClsField)},
      {7, FieldType::Integer, typeid(TField)},          {8, FieldType::Integer, typeid(TField)},
      {9, FieldType::Integer, typeid(TField)},          {10, FieldType::String, typeid(TLongStringField)},
      {11, FieldType::DateTime, typeid(TField)},        {12, FieldType::String, typeid(TLongStringField)},
      {13, FieldType::Integer, typeid(TField)},         {14, FieldType::Integer, typeid(TField)},
      {15, FieldType::Integer, typeid(TField)},         {16, FieldType::Blob, typeid(TField)},
      {17, FieldType::String, typeid(TLongStringField)}, {18, FieldType::Integer, typeid(TField)},
      {19, FieldType::Integer, typeid(TField)},         {20, FieldType::String, typeid(TLongStringField)},
      {22, FieldType::String, typeid(TStrFormatedField)}, {23, FieldType::Currency, typeid(TCurrField)},
      {24, FieldType::Memo, typeid(TField)},
  };
  // Makes the table complete: a code that is registered but has no row here changes the count and
  // fails the test.
  EXPECT_EQ(LayerFieldTypes().Codes().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TStaticSet described, bare;
    TField& field = Create(described, FieldRow{.type = c.code});
    EXPECT_EQ(field.DataType(), c.type);
    // Applied to a reference, typeid gives the object's real class and compares it exactly, so a
    // derived class does not pass for TField.
    EXPECT_EQ(typeid(field), c.cls);
    EXPECT_EQ(field.FieldName(), "F");
    EXPECT_EQ(field.DisplayLabel(), "Поле");
    EXPECT_EQ(&described.FieldByName("F"), &field);
    // The second way to make a field has no description to draw on, yet must arrive at the same
    // data type.
    TField& byName = CreateLayerField(bare, c.code, "G");
    EXPECT_EQ(byName.DataType(), c.type);
    EXPECT_EQ(byName.FieldName(), "G");
  }
  // 21 is a gap inside the range of codes; the others lie outside it.
  for (int code : {0, 21, -1, 25, 1000}) {
    SCOPED_TRACE(code);
    try {
      LayerFieldTypes().GetFieldType(code);
      FAIL();
    } catch (const EBaseException& e) {
      EXPECT_EQ(std::string(e.what()), "TLayerFieldTypes.GetFieldType: Неизвестный тип поля " + std::to_string(code));
    }
  }
  // Codes that share a class have objects of their own.
  for (auto [a, b] : {std::pair{2, 4}, std::pair{14, 19}, std::pair{1, 15}}) {
    EXPECT_NE(&LayerFieldTypes().GetFieldType(a), &LayerFieldTypes().GetFieldType(b));
    EXPECT_EQ(typeid(LayerFieldTypes().GetFieldType(a)), typeid(LayerFieldTypes().GetFieldType(b)));
  }
}

namespace {
// The class of the object registered for a code, without its namespaces.
std::string ClassOfCode(int32_t code) {
  const TLayerFieldTypeBase& type = LayerFieldTypes().GetFieldType(code);
  int status = 0;
  // The demangler returns a buffer from malloc, so it must be released with free, not delete; the
  // smart pointer does so on every way out.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(type).name(), nullptr, nullptr, &status),
                                                   &std::free);
  // If demangling fails the pointer is null, and the raw name is used instead of reading through
  // it.
  const std::string full = status == 0 ? name.get() : typeid(type).name();
  // Cuts after the last "::": in "mv::TLayerEnumFieldType" it is found at 2, so the text from 4 on
  // remains. A name without a namespace is kept whole.
  return full.substr(full.rfind("::") == std::string::npos ? 0 : full.rfind("::") + 2);
}
}  // namespace

TEST(FieldTypeRegistry, EveryCodeIsServedByTheClassNamedForIt) {
  const std::map<int32_t, std::string> classes{
      {1, "TLayerIntegerFieldType"},        {2, "TLayerSummaFieldType"},     {3, "TLayerStringFieldType"},
      {4, "TLayerSummaFieldType"},          {5, "TLayerNewDateFieldType"},   {6, "TLayerClsFieldType"},
      {7, "TLayerFlagFieldType"},           {8, "TLayerEnumFieldType"},      {9, "TLayerRefFieldType"},
      {10, "TLayerIntToStrFieldType"},      {11, "TLayerDateTimeFieldType"}, {12, "TLayerDocumentNumberFieldType"},
      {13, "TLayerReferenceFieldType"},     {14, "TLayerDetailFieldType"},   {15, "TLayerIntegerFieldType"},
      {16, "TLayerBlobFieldType"},          {17, "TLayerTextBlobFieldType"}, {18, "TLayerMultiEnumFieldType"},
      {19, "TLayerDetailFieldType"},        {20, "TLayerMultiNumericFieldType"}, {22, "TLayerStringClsFieldType"},
      {23, "TLayerBCDFieldType"},           {24, "TLayerMemoFieldType"},
  };
  for (const auto& [code, name] : classes) EXPECT_EQ(ClassOfCode(code), name) << code;
  EXPECT_EQ(LayerFieldTypes().Codes().size(), classes.size());
}

TEST(FieldTypeRegistry, CommonSetupFromTheDescription) {
  struct Case {
    int role, readOnly, required;
    bool fieldReadOnly, fieldRequired;
  };
  // The field is read-only when the setting is 1 or the role is not positive. The setting 2 leaves
  // the field itself writable, and whether it is required does not depend on either.
  for (const Case& c : {Case{4, 0, 0, false, false}, Case{1, 1, 1, true, true}, Case{0, 0, 0, true, false},
                        Case{-1, 0, 1, true, true}, Case{4, 2, 0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " read-only " << c.readOnly);
    TStaticSet set;
    TField& field = Create(set, FieldRow{.type = 1, .role = c.role, .readOnly = c.readOnly, .required = c.required});
    EXPECT_EQ(field.ReadOnly(), c.fieldReadOnly);
    EXPECT_EQ(field.Required(), c.fieldRequired);
  }
}

TEST(FieldTypeRegistry, StringsAndTheirMasks) {
  TStaticSet set;
  TField& plain = Create(set, FieldRow{.type = 3, .size = 0});
  EXPECT_EQ(plain.Size(), 255);
  TStaticSet masked;
  TField& digits = Create(masked, FieldRow{.type = 3, .mask = "999", .size = 10});
  // The mask changes the class of the field, which without one is a TLongStringField.
  EXPECT_EQ(typeid(digits), typeid(TMaskedStringField));
  EXPECT_EQ(digits.EditMask(), "!999;0;0");
  EXPECT_EQ(digits.Size(), 10);
  masked.Open();
  masked.Append();
  // Typed text is fitted to the mask from the right and its gaps filled with zeros: "12" becomes
  // "012".
  digits.SetText("12");
  EXPECT_EQ(digits.AsString(), "012");
  digits.SetText("1a");
  EXPECT_EQ(digits.AsString(), "01") << "only the digits of the formatted text stay";
  // This setter stores the value as given, past the mask; the zero appears when the text is
  // formatted for display.
  digits.SetAsString("1 2");
  EXPECT_EQ(digits.Text(), "102") << "blanks show as zeros";
  digits.Clear();
  EXPECT_EQ(digits.Text(), "");

  struct Chars {
    int code;
    const char* accepted;
    const char* refused;
  };
  // The same letter C is refused by code 10 and accepted by code 12, which adds the letters CILVX
  // to the signs and digits.
  for (const Chars& c : {Chars{10, "+-0123456789", "C"}, Chars{12, "+-0123456789CILVX", "A"}}) {
    SCOPED_TRACE(c.code);
    TStaticSet s;
    TField& f = Create(s, FieldRow{.type = c.code});
    s.Open();
    s.Append();
    EXPECT_NO_THROW(f.SetAsString(c.accepted));
    EXPECT_THROW(f.SetAsString(c.refused), EBaseException);
  }
}

// A long text (several columns) holds what its pieces of 1024 characters hold, its "FieldSize"
// when smaller; a text field of one column holds its "FieldSize". A longer value is refused
// when written, so nothing is cut at the save.
TEST(FieldTypeRegistry, ALongTextHoldsWhatItsColumnsHold) {
  struct Case {
    const char* dbName;
    int size;
    int holds;
  };
  // Three columns of 1024 give 3072, and a declared size of 4096 cannot raise that. Two columns
  // could hold 2048, but the smaller 1500 wins.
  const Case cases[] = {
      {"T1,T2,T3", 0, 3072}, {"T1,T2,T3", 4096, 3072}, {"T1, T2", 1500, 1500},
      {"\"T1,T2\"", 0, 255},  // one quoted column whose name holds a comma
      {"T1", 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbName + std::string(" ") + std::to_string(c.size));
    TStaticSet set;
    TField& text = Create(set, FieldRow{.type = 3, .size = c.size, .dbName = c.dbName});
    EXPECT_EQ(text.Size(), c.holds);
    set.Open();
    set.Append();
    // The last letter takes two bytes in UTF-8, so the text has exactly the permitted number of
    // characters but one byte more. A limit counted in bytes would refuse it.
    text.SetAsString(std::string(static_cast<size_t>(c.holds - 1), 'x') + "я");
    EXPECT_EQ(text.AsString().size(), static_cast<size_t>(c.holds) + 1) << "kept whole, the last character too";
    EXPECT_THROW(text.SetAsString(std::string(static_cast<size_t>(c.holds) + 1, 'x')), EBaseException);
  }
}

TEST(FieldTypeRegistry, MultiNumericCharactersComeFromTheMask) {
  struct Case {
    const char* mask;
    const char* accepted;
    const char* refused;
  };
  // The mask supplies a set of permitted characters, not an order: "ABC" admits "CAB". A backslash
  // marks a class, so \А takes capital Cyrillic letters and refuses the small "ж". The hyphen in
  // the last mask does not become a permitted character, and an empty mask still admits digits and
  // a point.
  const Case cases[] = {{"\\9.\\9", "12.5", "a"}, {"ABC", "CAB", "D"}, {"", "1.5", "-"},
                        {"\\А", "ЖЯ", "ж"},       {"\\a-\\9", "z1", "-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TStaticSet set;
    TField& field = Create(set, FieldRow{.type = 20, .mask = c.mask});
    set.Open();
    set.Append();
    EXPECT_NO_THROW(field.SetAsString(c.accepted));
    EXPECT_THROW(field.SetAsString(c.refused), EBaseException);
  }
}

TEST(FieldTypeRegistry, AmountsClassifiersDatesAndMemos) {
  TStaticSet set;
  // A cast to a reference throws when the class is wrong, so the test fails here instead of going
  // on with a null pointer.
  auto& amount = dynamic_cast<TExpressionField&>(Create(set, FieldRow{.type = 2, .defaultValue = "1+1"}));
  EXPECT_EQ(amount.DisplayFormat(), ",0.00");
  EXPECT_EQ(amount.EditFormat(), "0.00");
  EXPECT_EQ(amount.DefaultExpression(), "1+1");
  TStaticSet s2;
  auto& formatted = dynamic_cast<TExpressionField&>(Create(s2, FieldRow{.type = 4, .mask = "0.0###"}));
  // The calculation format keeps the obligatory digits of the mask and drops the optional ones:
  // "0.0###" becomes "0.0".
  EXPECT_EQ(formatted.CalcFormat(), "0.0");
  // Without a description there is no default value to take over, and the expression falls back to
  // "0".
  EXPECT_EQ(dynamic_cast<TExpressionField&>(CreateLayerField(s2, 2, "N")).DefaultExpression(), "0");

  TStaticSet s3;
  // This mask has 4 + 3 + 3 + 3 = 13 digits, more than a 32-bit integer can hold, and yields a
  // different field class than the six-digit mask below.
  EXPECT_EQ(typeid(Create(s3, FieldRow{.type = 6, .mask = "9999.999.999.999"})), typeid(TFltFormatedField));
  TStaticSet s4;
  auto& cls = dynamic_cast<TNamedClsField&>(Create(s4, FieldRow{.type = 6, .mask = "999.999", .clsName = "FinTypeCls"}));
  // The ending "Cls" is cut from the name given in the metadata.
  EXPECT_EQ(cls.ClsName(), "FinType");
  EXPECT_EQ(cls.EditMask(), "999.999");

  TStaticSet s5;
  // Asking for validated values switches the date field to mode 2.
  EXPECT_EQ(dynamic_cast<TNewDateField&>(Create(s5, FieldRow{.type = 5, .validate = 1})).DateMode(), 2);
  TStaticSet s6;
  EXPECT_EQ(Create(s6, FieldRow{.type = 24}).Size(), 65535);
  TStaticSet s7;
  // The declared size of 10 is disregarded for this type, which keeps its own 8192.
  EXPECT_EQ(Create(s7, FieldRow{.type = 17, .size = 10}).Size(), 8192);
}

TEST(FieldTypeRegistry, TextsWrittenIntoFields) {
  TStaticSet set;
  TField& flag = CreateLayerField(set, 7, "Flag");
  TField& date = CreateLayerField(set, 5, "Date");
  TField& code = CreateLayerField(set, 6, "Code");
  TField& text = CreateLayerField(set, 22, "Text");
  // A field made from a bare code has no mask, and the text conversion below reads the separators
  // and the widths of the groups from it.
  code.SetEditMask("99.999");
  text.SetEditMask("!99.999;0");
  set.Open();
  set.Append();
  // Goes through the type object rather than the field's own setter, because the conversion from
  // text depends on the type code.
  auto write = [](int type, TField& field, const std::string& value) {
    LayerFieldTypes().GetFieldType(type).SetFieldText(field, value);
  };
  for (const auto& [value, expected] : {std::pair{"True", 1}, {"да", 1}, {"1", 1}, {"False", 0}, {"Нет", 0}, {"0", 0}}) {
    write(7, flag, value);
    EXPECT_EQ(flag.AsInteger(), expected) << value;
  }
  // A number other than 0 and 1 is stored as it is, not reduced to a flag.
  write(7, flag, "5");
  EXPECT_EQ(flag.AsInteger(), 5);
  write(5, date, "15.01.2024");
  EXPECT_EQ(date.AsDateTime(), EncodeDate(2024, 1, 15));
  // The field still holds the date from the row before; text that is no date clears it without
  // raising, so the old value cannot linger.
  write(5, date, "чепуха");
  EXPECT_TRUE(date.IsNull());
  write(6, code, "12.345");
  EXPECT_EQ(code.AsInteger(), 12345);
  // Each group is filled up to its width in the mask: 1 becomes 01 and 2 becomes 002, and 01002 is
  // read as 1002. Merely dropping the point would give 12.
  write(6, code, "1.2");
  EXPECT_EQ(code.AsInteger(), 1002);
  // Text without a separator is taken as the whole number and not spread over the groups.
  write(6, code, "777");
  EXPECT_EQ(code.AsInteger(), 777);
  // The point is a literal of the mask and is left out of the stored value.
  write(22, text, "AB.C12");
  EXPECT_EQ(text.AsString(), "ABC12");
  // A classifier code with a letter raises, unlike a bad date, which just empties its field.
  EXPECT_THROW(write(6, code, "1x.2"), EBaseException);
}

TEST(FieldTypeColumns, CommonSetupOfAColumn) {
  auto columns = MakeCom<TGridColumns>();
  auto fields = Describe({.type = 3, .role = 1, .size = 300, .width = 40});
  TGridColumn& column = LayerFieldTypes().GetFieldType(3).AddColumn(*columns, *fields, nullptr);
  EXPECT_EQ(column.fieldName, "F");
  // The field's name follows a fixed prefix, which gives the column a name of its own apart from
  // the field.
  EXPECT_EQ(column.name, "cgLayerViewF");
  EXPECT_EQ(column.caption, "Поле");
  EXPECT_EQ(column.width, 40);
  EXPECT_TRUE(HasOrdinal(column.options, 0));
  EXPECT_TRUE(HasOrdinal(column.options, 5));
  EXPECT_FALSE(HasOrdinal(column.options, 7));
  // Compared as a whole, 1 + 4 + 8 + 32 = 45, so an extra title option fails the test as well as a
  // missing one.
  EXPECT_EQ(column.titleOptions, (1u << 0) | (1u << 2) | (1u << 3) | (1u << 5));
  EXPECT_TRUE(HasOrdinal(column.editStyle, 2)) << "long texts get an editor button";
  EXPECT_FALSE(column.readOnly);

  auto hidden = Describe({.type = 13, .role = 3, .readOnly = 1, .hidden = 1});
  TGridColumn& reference = LayerFieldTypes().GetFieldType(13).AddColumn(*columns, *hidden, nullptr);
  // Option 0 follows visibility: it is on for the first column and off for this hidden one.
  EXPECT_FALSE(HasOrdinal(reference.options, 0));
  EXPECT_TRUE(HasOrdinal(reference.options, 7));
  EXPECT_TRUE(reference.readOnly);
  EXPECT_EQ(columns->Count(), 2);

  struct Total {
    int type;
    const char* aggregate;
    ColumnTotalKind kind;
  };
  // The function's name is matched without regard to case or surrounding blanks. A string column
  // gets no total even for "sum", and an unknown function gives none instead of raising.
  const Total totals[] = {{3, "sum", ColumnTotalKind::None},  {7, " sum ", ColumnTotalKind::Sum},
                          {2, "MIN", ColumnTotalKind::Min},   {4, "max", ColumnTotalKind::Max},
                          {23, "avg", ColumnTotalKind::Avg},  {1, "count", ColumnTotalKind::Count},
                          {1, "median", ColumnTotalKind::None}};
  for (const Total& t : totals) {
    SCOPED_TRACE(std::string(t.aggregate) + " on " + std::to_string(t.type));
    auto row = Describe({.type = t.type, .aggregate = t.aggregate});
    EXPECT_EQ(LayerFieldTypes().GetFieldType(t.type).AddColumn(*columns, *row, nullptr).totalKind, t.kind);
  }
}

TEST(FieldTypeColumns, FlagsToggleThroughTheirCheckBox) {
  TStaticSet set;
  auto row = Describe({.type = 7, .role = 1});
  TField& field = CreateLayerField(set, *row);
  auto columns = MakeCom<TGridColumns>();
  TGridColumn& column = LayerFieldTypes().GetFieldType(7).AddColumn(*columns, *row, nullptr);
  // Read-only here stops typing into the cell; the check box still changes the value through the
  // toggle callback.
  EXPECT_TRUE(column.readOnly);
  EXPECT_TRUE(HasOrdinal(column.editStyle, 0));
  ASSERT_TRUE(column.toggle);
  set.Open();
  set.Append();
  // Posting leaves the edit state, so the toggle below has to bring the record back into it by
  // itself before it can write.
  set.Post();
  EXPECT_EQ(column.displayText(field), "");
  // A flag has no list of items, hence the position -1; the next argument is the new state and the
  // last tells whether Control was held.
  column.toggle(field, -1, 1, false);
  EXPECT_EQ(set.State(), DataSetState::Edit);
  EXPECT_TRUE(column.ticked(field, -1));
  EXPECT_EQ(column.displayText(field), "Да");
  column.toggle(field, -1, 0, false);
  EXPECT_EQ(field.AsInteger(), 0);
  EXPECT_EQ(column.displayText(field), "Нет");
  column.toggle(field, -1, 0, true);
  EXPECT_TRUE(field.IsNull()) << "Control clears a field that is not required";

  auto readOnly = Describe({.type = 7, .readOnly = 1});
  // A field that is read-only in the metadata gets no toggle callback at all, so callers must test
  // it before calling.
  EXPECT_FALSE(LayerFieldTypes().GetFieldType(7).AddColumn(*columns, *readOnly, nullptr).toggle);
}

}  // namespace
