/*
 * Maps a numeric field type code to an object that creates the data field, adds the grid column
 * and turns text into a value for fields of that type. CreateLayerField looks the code up in one
 * shared registry and calls the type's CreateField with either a description or a bare name.
 * Described fields pass through AttachDescribed, which applies the label, required and read-only
 * settings, and columns start in AddCommonColumn before a type adds its own buttons and handlers.
 * Those handlers are lambdas stored in the column, so they capture copies of what they need and no
 * reference to the description.
 */
#include "engine/fields/uLayerFieldTypes.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uMaskedStringField.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr int kDefaultStringSize = 255;
constexpr int kTextBlobSize = 8192;
constexpr int kDefaultMemoSize = 65535;

// Ordinals of the grid's sets (uGridColumnItf.h).
namespace ColumnOption {
constexpr int Editing = 0, ColumnChooser = 5, Hidden = 7;
}
namespace TitleOption {
constexpr int KeyColumn = 0, Sort = 2, Resize = 3, Wrap = 5;
}
namespace EditStyle {
constexpr int CheckBox = 0, PickList = 1, Ellipsis = 2, MultiSelect = 4, Calendar = 7;
}

const std::u32string kSignedDigits = U"+-0123456789";
const std::u32string kRomanNumberChars = U"+-0123456789CILVX";
const std::u32string kNumberChars = U".0123456789";

// Zero and negative sizes both mean that the description gives none, and 255 is used.
int SizeOrDefault(int32_t size) { return size > 0 ? size : kDefaultStringSize; }

// A text field keeps its "FieldSize"; a long text keeps what its pieces hold, so a value that
// fits is saved whole and a longer one is refused when it is written, not cut at the save.
int TextSize(ILayerFieldsDescription& fields) {
  const size_t columns = fields.IsCompositeDBName() ? ReadCommaList(fields.Get_DBName()).size() : 1;
  // A value kept in a single column has no pieces to add up, so its size is the described one or
  // the default.
  if (columns < 2) return SizeOrDefault(fields.Get_FieldSize());
  const int pieces = static_cast<int>(columns) * kLongStringPieceLength;
  // The pieces set the upper limit: three columns hold three times kLongStringPieceLength, and a
  // smaller positive FieldSize lowers that, while a larger one cannot raise it.
  return fields.Get_FieldSize() > 0 ? std::min(fields.Get_FieldSize(), pieces) : pieces;
}

// Puts the field's dataset into edit unless a record is being edited or a key set already.
void BeginEdit(TField& field) {
  TStaticSet& set = *field.DataSet();
  const DataSetState state = set.State();
  if (state != DataSetState::Edit && state != DataSetState::Insert && state != DataSetState::SetKey) set.Edit();
}

// The flag column's handlers test this before they read or write an integer, so a column bound to
// a field of another data type ignores the click and shows no tick.
bool IsIntegerField(const TField& field) {
  return field.DataType() == FieldType::Integer || field.DataType() == FieldType::LargeInt;
}

// --- Integer kinds ---------------------------------------------------------------------------

class TLayerIntegerFieldType : public TLayerFieldTypeBase {
 public:
  // A field made from a name alone gets no label, required flag, read-only flag or mask, because
  // there is no description to take them from. The same holds for the name overloads of the other
  // types.
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TField>(name, FieldType::Integer));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    TField& field = AttachDescribed(owner, std::make_unique<TField>(fields.Get_FieldName(), FieldType::Integer), fields);
    field.SetEditMask(fields.Get_Mask());
    return field;
  }

 protected:
  // A record of another layer (13) and the detail fields (14, 19) are shown in hidden columns.
  static TGridColumn& AddHiddenColumn(IGridColumns& columns, ILayerFieldsDescription& fields) {
    TGridColumn& column = AddCommonColumn(columns, fields);
    IncludeOrdinal(column.options, ColumnOption::Hidden);
    return column;
  }
};

class TLayerFlagFieldType : public TLayerIntegerFieldType {
 public:
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    IncludeOrdinal(column.editStyle, EditStyle::CheckBox);
    // This test has to come before readOnly is set to true below. At this point the flag still
    // tells whether the description lets the user change the field; afterwards it is true for each
    // flag column and no toggle would be installed.
    if (!column.readOnly) {
      column.toggle = [](TField& field, int, int state, bool controlDown) {
        if (!IsIntegerField(field)) return;
        BeginEdit(field);
        // State 1 stores 1. With any other state, Ctrl empties a field that is not required, and
        // without Ctrl, or in a required field, 0 is stored, so null stays distinct from "Нет".
        if (state == 1) field.SetAsInteger(1);
        else if (!field.Required() && controlDown) field.Clear();
        else field.SetAsInteger(0);
      };
    }
    // Values change through the check box only.
    column.readOnly = true;
    column.ticked = [](TField& field, int) { return IsIntegerField(field) && !field.IsNull() && field.AsInteger() == 1; };
    column.displayText = [](TField& field) -> std::string {
      if (field.IsNull()) return {};
      return field.AsInteger() != 0 ? "Да" : "Нет";
    };
    return column;
  }
  void SetFieldText(TField& field, const std::string& text) override {
    // The accepted words become 1 or 0 directly. Other text is handed to the field's own string
    // conversion, which decides what to do with it.
    if (IndexOfString(text, {"True", "Да", "1"}) >= 0) field.SetAsInteger(1);
    else if (IndexOfString(text, {"False", "Нет", "0"}) >= 0) field.SetAsInteger(0);
    else field.SetAsString(text);
  }
};

class TLayerEnumFieldType : public TLayerIntegerFieldType {
 public:
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore* enums) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    // Values change through the pick list only: the cell takes no typed text but offers its list.
    if (!column.readOnly) {
      IncludeOrdinal(column.editStyle, EditStyle::PickList);
      column.listWhenReadOnly = true;
    }
    column.readOnly = true;
    if (fields.Get_EnumRef() != 0 && enums) {
      // An optional field gets a blank first item whose value -1 stands for null. With items A = 1
      // and B = 2 the list is blank, A, B: picking index 0 clears the field and index 2 stores 2.
      // A required field has no such item, so there index 0 is A.
      if (fields.Get_Required() == 0) column.pickList.push_back({" ", -1});
      for (const auto& [caption, value] : enums->GetItems(fields.Get_EnumRef())) column.pickList.push_back({caption, value});
    }
    // The handlers below each keep their own copy of the list, because they run long after this
    // method has returned. The index passed to pick refers to the list as it stands here, so items
    // added to the column later would be unknown to both handlers.
    const std::vector<TPickItem> items = column.pickList;
    column.displayText = [items](TField& field) -> std::string {
      if (field.IsNull()) return {};
      // A stored value that matches no item is shown as empty text, though the field itself keeps
      // it.
      for (const TPickItem& item : items)
        if (item.value == field.AsInteger()) return item.text;
      return {};
    };
    column.pick = [items](TField& field, int index) {
      // An index outside the list is dropped before BeginEdit, so a cancelled choice does not put
      // the record into edit.
      if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
      BeginEdit(field);
      if (items[static_cast<size_t>(index)].value == -1) field.Clear();
      else field.SetAsInteger(items[static_cast<size_t>(index)].value);
    };
    return column;
  }
};

class TLayerMultiEnumFieldType : public TLayerIntegerFieldType {
 public:
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore* enums) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    // As with the flag column, the list styles depend on the description's read-only state and
    // must be chosen before readOnly is forced on below.
    if (!column.readOnly) {
      IncludeOrdinal(column.editStyle, EditStyle::PickList);
      IncludeOrdinal(column.editStyle, EditStyle::MultiSelect);
    }
    column.readOnly = true;
    if (fields.Get_EnumRef() != 0 && enums) {
      const std::string name = enums->GetEnumNameByID(fields.Get_EnumRef());
      for (const auto& [caption, value] : FillStringsFromTableStore(*enums, name)) column.pickList.push_back({caption, value});
    }
    // Item i stands for bit i of the value (i counted in list order).
    const std::vector<TPickItem> items = column.pickList;
    column.displayText = [items](TField& field) -> std::string {
      if (field.IsNull()) return {};
      std::string text;
      // The value has 32 bits, so items past the first 32 have no bit and are never listed. With
      // items A, B, C the value 5 has bits 0 and 2 set and reads "A; C".
      for (size_t i = 0; i < items.size() && i < 32; ++i)
        if (IsBitSet(static_cast<uint32_t>(field.AsInteger()), static_cast<int>(i)))
          (text.empty() ? text : text += "; ") += items[i].text;
      return text;
    };
    column.ticked = [](TField& field, int item) {
      return item >= 0 && !field.IsNull() && IsBitSet(static_cast<uint32_t>(field.AsInteger()), item);
    };
    column.toggle = [](TField& field, int item, int state, bool) {
      if (item < 0 || item >= 32 || (state != 0 && state != 1)) return;
      BeginEdit(field);
      // Null counts as no bits set, so the first tick in an empty field starts from 0. Ticking
      // item 1 on the value 5 gives 7, and unticking the last item leaves 0 rather than null. The
      // work is done unsigned so that bit 31 can be set like the others, which makes the stored
      // integer negative.
      uint32_t value = field.IsNull() ? 0 : static_cast<uint32_t>(field.AsInteger());
      SetBitValue(value, item, state == 1);
      field.SetAsInteger(static_cast<int32_t>(value));
    };
    column.pick = [](TField&, int) {};  // a pick only opens the list
    return column;
  }
};

// Adds nothing to the integer type, so its column stays visible unless the description hides it,
// unlike that of TLayerReferenceFieldType below.
class TLayerRefFieldType : public TLayerIntegerFieldType {};

class TLayerReferenceFieldType : public TLayerIntegerFieldType {
 public:
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    return AddHiddenColumn(columns, fields);
  }
};

class TLayerDetailFieldType : public TLayerIntegerFieldType {
 public:
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    return AddHiddenColumn(columns, fields);
  }
};

// --- Amounts ---------------------------------------------------------------------------------

// The number format of an amount: the field's mask, two decimals without one.
std::string AmountFormat(ILayerFieldsDescription& fields) {
  return fields.Get_Mask().empty() ? "0.00" : fields.Get_Mask();
}

// An amount shows in groups of three digits with its format's decimals and is edited without
// the groups.
void SetAmountFormats(TField& field, const std::string& format) {
  // The leading comma asks for digit groups: the format "0.00" is shown with ",0.00" and edited
  // with "0.00". Putting the comma into the edit format too would bring the separators into the
  // text being edited.
  field.SetDisplayFormat("," + format);
  field.SetEditFormat(format);
}

class TLayerSummaFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    auto field = std::make_unique<TExpressionField>(name);
    // Without a description the default is the expression "0"; the overload below takes the
    // description's default instead, even an empty one.
    field->SetDefaultExpression("0");
    return owner.AttachField(std::move(field));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    auto created = std::make_unique<TExpressionField>(fields.Get_FieldName());
    // The pointer is taken before ownership moves to the data set, because AttachDescribed returns
    // a plain TField and the calls below need the derived type.
    TExpressionField* field = created.get();
    AttachDescribed(owner, std::move(created), fields);
    const std::string format = AmountFormat(fields);
    SetAmountFormats(*field, format);
    // Trailing optional digits are cut from the calculation format while the display and edit
    // formats keep them: "0.00##" becomes "0.00".
    std::string calc = format;
    while (!calc.empty() && calc.back() == '#') calc.pop_back();
    field->SetCalcFormat(calc);
    field->SetDefaultExpression(fields.Get_DefaultValue());
    return *field;
  }
};

// Overrides both ways of creating a field, so that TCurrField replaces the expression field; the
// column and the text conversion stay inherited. No calculation format is set here, unlike in the
// parent type.
class TLayerBCDFieldType : public TLayerSummaFieldType {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    auto field = std::make_unique<TCurrField>(name);
    field->SetDefaultExpression("0");
    return owner.AttachField(std::move(field));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    auto created = std::make_unique<TCurrField>(fields.Get_FieldName());
    TCurrField* field = created.get();
    AttachDescribed(owner, std::move(created), fields);
    SetAmountFormats(*field, AmountFormat(fields));
    field->SetDefaultExpression(fields.Get_DefaultValue());
    return *field;
  }
};

// --- Texts -----------------------------------------------------------------------------------

class TLayerStringFieldType : public TLayerFieldTypeBase {
 public:
  explicit TLayerStringFieldType(std::u32string validChars = {}) : validChars_(std::move(validChars)) {}
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    // The call is qualified to reach the base version, which creates a long string field of the
    // default size. An unqualified call would be dispatched back to this override and recurse
    // without end.
    TField& field = TLayerFieldTypeBase::CreateField(owner, name);
    field.SetValidChars(validChars_);
    return field;
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    const std::string mask = fields.Get_Mask();
    std::unique_ptr<TField> created;
    // A mask selects the masked field class and is wrapped before use, so "999" is set as
    // "!999;0;0". Without a mask the field is a long string, the kind that can be stored in
    // pieces.
    if (!mask.empty()) {
      created = std::make_unique<TMaskedStringField>(fields.Get_FieldName(), kDefaultStringSize);
      created->SetEditMask("!" + mask + ";0;0");
    } else {
      created = std::make_unique<TLongStringField>(fields.Get_FieldName(), kDefaultStringSize);
    }
    TField& field = AttachDescribed(owner, std::move(created), fields);
    // Both classes are created with the default size, and the real one is set here from the
    // description, once for either branch.
    field.SetSize(TextSize(fields));
    // An empty set means that the type has no restriction of its own, and the field keeps the
    // characters it was created with.
    if (!validChars_.empty()) field.SetValidChars(validChars_);
    return field;
  }

 private:
  std::u32string validChars_;
};

class TLayerIntToStrFieldType : public TLayerStringFieldType {
 public:
  // The set limits which characters may occur and not where they stand: "1-2" consists of allowed
  // characters just as "-12" does.
  TLayerIntToStrFieldType() : TLayerStringFieldType(kSignedDigits) {}
};

class TLayerDocumentNumberFieldType : public TLayerStringFieldType {
 public:
  TLayerDocumentNumberFieldType() : TLayerStringFieldType(kRomanNumberChars) {}
};

class TLayerMultiNumericFieldType : public TLayerStringFieldType {
 public:
  TLayerMultiNumericFieldType() : TLayerStringFieldType(kNumberChars) {}
  // Forwards to the parent unchanged. Declaring just the other overload in this class would hide
  // this one from calls made through the class itself.
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return TLayerStringFieldType::CreateField(owner, name);
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    TField& field = AttachDescribed(
        owner, std::make_unique<TLongStringField>(fields.Get_FieldName(), kDefaultStringSize), fields);
    field.SetSize(SizeOrDefault(fields.Get_FieldSize()));
    // In this type the mask is a list of allowed characters and not an edit mask, so it goes to
    // ValidCharsFromMask and is never set on the field. Trimming makes a mask of blanks count as
    // none, which leaves digits and the dot.
    const std::string mask = Trim(fields.Get_Mask());
    field.SetValidChars(mask.empty() ? kNumberChars : ValidCharsFromMask(mask));
    return field;
  }
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    IncludeOrdinal(column.editStyle, EditStyle::Ellipsis);
    return column;
  }
};

class TLayerStringClsFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(MakeField(name));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    auto created = MakeField(fields.Get_FieldName());
    // The mask is wrapped with a different ending from that of the string type: "99.99" is set as
    // "!99.99;0". SetFieldText reads the mask back from the field, so this is also what incoming
    // text is unformatted with.
    if (!fields.Get_Mask().empty()) created->SetEditMask("!" + fields.Get_Mask() + ";0");
    TField& field = AttachDescribed(owner, std::move(created), fields);
    field.SetSize(SizeOrDefault(fields.Get_FieldSize()));
    return field;
  }
  void SetFieldText(TField& field, const std::string& text) override {
    field.SetAsString(UnFormatClsStr(text, field.EditMask()));
  }

 private:
  static std::unique_ptr<TField> MakeField(const std::string& name) {
    auto field = std::make_unique<TStrFormatedField>(name, kDefaultStringSize);
    // The field's standard characters are extended by further Latin letters in both cases and by
    // the Cyrillic letters З, О, з and о. Both overloads build the field here, so they accept the
    // same characters.
    field->SetValidChars(TStrFormatedField::DefaultValidChars() + U"DFGIJLNQRSUVWYZdfgijlnqrsuvwyzЗОзо");
    return field;
  }
};

class TLayerTextBlobFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TLongStringField>(name, kTextBlobSize));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    TField& field = AttachDescribed(
        owner, std::make_unique<TLongStringField>(fields.Get_FieldName(), kDefaultStringSize), fields);
    // The described FieldSize is ignored for this type; the field gets the same fixed size as one
    // created from a name.
    field.SetSize(kTextBlobSize);
    return field;
  }
};

class TLayerMemoFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TField>(name, FieldType::Memo, kDefaultMemoSize));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    TField& field = AttachDescribed(owner, std::make_unique<TField>(fields.Get_FieldName(), FieldType::Memo), fields);
    // A size below 1 means that none was given, and the memo default of 65535 applies instead of
    // the 255 used for strings.
    field.SetSize(fields.Get_FieldSize() >= 1 ? fields.Get_FieldSize() : kDefaultMemoSize);
    return field;
  }
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    column.memo = true;
    return column;
  }
};

// --- Dates, codes, blobs -----------------------------------------------------------------------

class TLayerNewDateFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TNewDateField>(name));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    auto created = std::make_unique<TNewDateField>(fields.Get_FieldName());
    // The date mode is changed just for fields whose description asks for validation; the others,
    // and those created from a name, keep the mode of the field class.
    if (fields.Get_ValidateValues() != 0) created->SetDateMode(2);
    return AttachDescribed(owner, std::move(created), fields);
  }
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    // A read-only date gets neither the list button nor the calendar, as both serve to change the
    // value.
    if (!column.readOnly) {
      IncludeOrdinal(column.editStyle, EditStyle::PickList);
      IncludeOrdinal(column.editStyle, EditStyle::Calendar);
    }
    return column;
  }
  // The date the text names ("дд.мм.гггг", ISO or yyyymmdd); a text that names none clears it.
  void SetFieldText(TField& field, const std::string& text) override {
    const int32_t code = StringToDateEx(text);
    // The code packs the date as yyyymmdd: 20240315 splits into 2024, 3 and 15.
    const int year = code / 10000, month = code / 100 % 100, day = code % 100;
    // The parts are checked before encoding because digits alone do not make a date: 20230230
    // splits into February 30 and clears the field. The previous value is lost in that case, and
    // no error is raised.
    if (code == 0 || !IsValidDate(year, month, day)) field.Clear();
    else field.SetAsDateTime(EncodeDate(year, month, day));
  }
};

class TLayerDateTimeFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TField>(name, FieldType::DateTime));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    return AttachDescribed(owner, std::make_unique<TField>(fields.Get_FieldName(), FieldType::DateTime), fields);
  }
};

class TLayerClsFieldType : public TLayerFieldTypeBase {
 public:
  // Nine digits are the most that always fit a 32-bit integer: 999999999 is below 2147483647,
  // while ten digits can exceed it.
  static constexpr size_t kMaxIntegerCodeDigits = 9;
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TNamedClsField>(name));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    std::string positions = fields.Get_Mask();
    std::erase(positions, '.');
    std::unique_ptr<TField> created;
    // The length is counted without the dots: "99.99.99" has six positions and gets the integer
    // field with its classifier name. A mask of ten or more positions gets TFltFormatedField, and
    // the classifier name is not passed on.
    if (CharacterCount(positions) > kMaxIntegerCodeDigits) {
      created = std::make_unique<TFltFormatedField>(fields.Get_FieldName());
    } else {
      auto named = std::make_unique<TNamedClsField>(fields.Get_FieldName());
      named->SetClsName(fields.Get_ClsName());
      created = std::move(named);
    }
    TField& field = AttachDescribed(owner, std::move(created), fields);
    // The mask is set with its dots, since they are needed to format the code; the copy without
    // them served for counting.
    field.SetEditMask(fields.Get_Mask());
    return field;
  }
  void SetFieldText(TField& field, const std::string& text) override {
    // A dot marks the text as a formatted code, which is converted through the field's mask. Text
    // without one is taken as the bare code and left to the field's conversion.
    if (text.find('.') == std::string::npos) field.SetAsString(text);
    else field.SetAsInteger(UnFormatCLS(text, field.EditMask()));
  }
};

class TLayerBlobFieldType : public TLayerFieldTypeBase {
 public:
  TField& CreateField(TStaticSet& owner, const std::string& name) override {
    return owner.AttachField(std::make_unique<TField>(name, FieldType::Blob));
  }
  TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) override {
    return AttachDescribed(owner, std::make_unique<TField>(fields.Get_FieldName(), FieldType::Blob), fields);
  }
  TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) override {
    TGridColumn& column = AddCommonColumn(columns, fields);
    // The cell takes no typed text, and the ellipsis button is added whatever the description says
    // about read-only.
    column.readOnly = true;
    IncludeOrdinal(column.editStyle, EditStyle::Ellipsis);
    return column;
  }
};

// Being marked as never returning, it lets GetFieldType use the iterator after the check without
// another branch.
[[noreturn]] void UnknownType(int32_t code) {
  throw EBaseException("TLayerFieldTypes", "TLayerFieldTypes.GetFieldType: Неизвестный тип поля " + std::to_string(code),
                       "GetFieldType");
}

}  // namespace

// =============================================================================================
// TLayerFieldTypeBase

TField& TLayerFieldTypeBase::CreateField(TStaticSet& owner, const std::string& name) {
  // This is the fallback for a type that does not override the method: a long string field of 255
  // characters.
  return owner.AttachField(std::make_unique<TLongStringField>(name, kDefaultStringSize));
}

TGridColumn& TLayerFieldTypeBase::AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore*) {
  return AddCommonColumn(columns, fields);
}

void TLayerFieldTypeBase::SetFieldText(TField& field, const std::string& text) { field.SetAsString(text); }

TField& TLayerFieldTypeBase::AttachDescribed(TStaticSet& owner, std::unique_ptr<TField> created,
                                             ILayerFieldsDescription& fields) {
  // Ownership passes to the data set here, and the returned reference is what callers go on
  // configuring. Settings that a type makes after this call, such as the size, come on top of
  // those below.
  TField& field = owner.AttachField(std::move(created));
  field.SetDisplayLabel(fields.Get_DisplayLabel());
  field.SetRequired(fields.Get_Required() != 0);
  field.SetReadOnly(fields.IsReadOnly());
  const int32_t role = fields.Get_FieldRole();
  // Both system roles make the field read-only even when the description itself allows editing. It
  // is a one-way step: no role lifts a read-only flag set above.
  if (role == FieldRole::HiddenSystem || role == FieldRole::System) field.SetReadOnly(true);
  return field;
}

TGridColumn& TLayerFieldTypeBase::AddCommonColumn(IGridColumns& columns, ILayerFieldsDescription& fields) {
  TGridColumn& column = columns.Add();
  const std::string name = fields.Get_FieldName();
  const int32_t role = fields.Get_FieldRole();
  const int32_t type = fields.Get_FieldType();
  column.fieldName = name;
  // The column's own name is a transliterated form of the field name with a prefix, while
  // fieldName keeps the original spelling.
  column.name = TransliterateText("cgLayerView", name);
  column.caption = fields.Get_DisplayLabel();
  for (int option : {TitleOption::Sort, TitleOption::Resize, TitleOption::Wrap}) IncludeOrdinal(column.titleOptions, option);
  if (fields.IsReadOnly() || role == FieldRole::CalculatedValue) ExcludeOrdinal(column.options, ColumnOption::Editing);
  if (fields.IsHidden()) IncludeOrdinal(column.options, ColumnOption::Hidden);
  IncludeOrdinal(column.options, ColumnOption::ColumnChooser);
  // This flag comes from a different test than the Editing option above, so the two may differ.
  // The AddColumn overrides read it to decide on buttons and handlers, and several then set it to
  // true, so it must have its value before they continue.
  column.readOnly = fields.IsEffectiveReadOnly();
  // A width of zero or less leaves the column at the width it was created with.
  if (fields.Get_Width() > 0) column.width = fields.Get_Width();
  if (role == FieldRole::Key || role == FieldRole::Value || role == FieldRole::Data)
    IncludeOrdinal(column.titleOptions, TitleOption::KeyColumn);
  // A long editable string gets a button next to the cell. The limit is inclusive: a FieldSize of
  // 255 gets it and 254 does not.
  if (type == 3 && fields.Get_FieldSize() >= kDefaultStringSize && !fields.IsReadOnly())
    IncludeOrdinal(column.editStyle, EditStyle::Ellipsis);
  const std::string aggregate = Trim(fields.Get_AggregateFunc());
  if (!aggregate.empty() && (type == 1 || type == 2 || type == 4 || type == 7 || type == 23)) {
    static const ColumnTotalKind kinds[] = {ColumnTotalKind::Sum, ColumnTotalKind::Min, ColumnTotalKind::Max,
                                            ColumnTotalKind::Avg, ColumnTotalKind::Count};
    // The position in this list is the index into kinds, so both must keep the same order: "max"
    // is found at 2 and gives ColumnTotalKind::Max. An unknown function gives a negative index and
    // leaves the column's total unchanged.
    const int index = IndexOfString(aggregate, {"sum", "min", "max", "avg", "count"});
    if (index >= 0) column.totalKind = kinds[index];
  }
  return column;
}

// =============================================================================================
// TLayerFieldTypes

TLayerFieldTypes::TLayerFieldTypes() {
  // Codes may share a class, as 1 and 15, 2 and 4, or 14 and 19 do, but each gets an object of its
  // own. The classes here add no per-object data except the character set of the string types, so
  // one object serves all fields of its code.
  RegisterFieldType(1, std::make_unique<TLayerIntegerFieldType>());
  RegisterFieldType(2, std::make_unique<TLayerSummaFieldType>());
  RegisterFieldType(3, std::make_unique<TLayerStringFieldType>());
  RegisterFieldType(22, std::make_unique<TLayerStringClsFieldType>());
  RegisterFieldType(4, std::make_unique<TLayerSummaFieldType>());
  RegisterFieldType(5, std::make_unique<TLayerNewDateFieldType>());
  RegisterFieldType(6, std::make_unique<TLayerClsFieldType>());
  RegisterFieldType(7, std::make_unique<TLayerFlagFieldType>());
  RegisterFieldType(8, std::make_unique<TLayerEnumFieldType>());
  RegisterFieldType(9, std::make_unique<TLayerRefFieldType>());
  RegisterFieldType(10, std::make_unique<TLayerIntToStrFieldType>());
  RegisterFieldType(11, std::make_unique<TLayerDateTimeFieldType>());
  RegisterFieldType(12, std::make_unique<TLayerDocumentNumberFieldType>());
  RegisterFieldType(13, std::make_unique<TLayerReferenceFieldType>());
  RegisterFieldType(14, std::make_unique<TLayerDetailFieldType>());
  RegisterFieldType(15, std::make_unique<TLayerIntegerFieldType>());
  RegisterFieldType(16, std::make_unique<TLayerBlobFieldType>());
  RegisterFieldType(17, std::make_unique<TLayerTextBlobFieldType>());
  RegisterFieldType(18, std::make_unique<TLayerMultiEnumFieldType>());
  RegisterFieldType(19, std::make_unique<TLayerDetailFieldType>());
  RegisterFieldType(20, std::make_unique<TLayerMultiNumericFieldType>());
  RegisterFieldType(23, std::make_unique<TLayerBCDFieldType>());
  RegisterFieldType(24, std::make_unique<TLayerMemoFieldType>());
}

TLayerFieldTypeBase& TLayerFieldTypes::GetFieldType(int32_t code) const {
  const auto it = types_.find(code);
  // An unregistered code raises an exception instead of falling back to a string type, so callers
  // always get a usable reference.
  if (it == types_.end()) UnknownType(code);
  return *it->second;
}

void TLayerFieldTypes::RegisterFieldType(int32_t code, std::unique_ptr<TLayerFieldTypeBase> type) {
  // Registering a code again destroys the previous object, and references obtained from
  // GetFieldType for that code become invalid.
  types_[code] = std::move(type);
}

std::vector<int32_t> TLayerFieldTypes::Codes() const {
  std::vector<int32_t> codes;
  for (const auto& [code, type] : types_) codes.push_back(code);
  return codes;
}

const TLayerFieldTypes& LayerFieldTypes() {
  // Built on the first call and constant from then on, so no type can be registered through this
  // accessor. The first call has to come after the globals above are initialized, because the
  // constructor copies the character sets from them.
  static const TLayerFieldTypes types;
  return types;
}

TField& CreateLayerField(TStaticSet& owner, ILayerFieldsDescription& fields) {
  // The lookup comes first, so an unknown code raises before the data set has received a field.
  return LayerFieldTypes().GetFieldType(fields.Get_FieldType()).CreateField(owner, fields);
}

TField& CreateLayerField(TStaticSet& owner, int32_t typeCode, const std::string& name) {
  return LayerFieldTypes().GetFieldType(typeCode).CreateField(owner, name);
}

bool IsStringFieldType(int32_t typeCode) {
  switch (typeCode) {
    // These are the codes whose types create text fields. The list is kept apart from the
    // registry, so a new text type has to be added here as well as in the constructor.
    case 3: case 10: case 12: case 17: case 20: case 22: case 24: return true;
    default: return false;
  }
}

bool IsTableOfLayerDataClass(const std::string& tableName) { return SameText(tableName, "LayerData"); }

// Builds the set in order of first appearance. The mask \9.\A gives the ten digits, then the dot,
// then A to Z; a repeated character or an overlapping range adds nothing twice.
std::u32string ValidCharsFromMask(const std::string& mask) {
  std::u32string chars;
  auto add = [&chars](char32_t from, char32_t to) {
    for (char32_t c = from; c <= to; ++c)
      if (chars.find(c) == std::u32string::npos) chars += c;
  };
  // Working on code points makes a Cyrillic letter one element, so that it can be compared and
  // used as the end of a range.
  const std::u32string text = ToCodePoints(mask);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Space, comma and hyphen merely separate the parts of the mask. They cannot be allowed by a
    // backslash either, since the switch below has no case for them.
    if (c == U' ' || c == U',' || c == U'-') continue;
    if (c != U'\\') {
      add(c, c);
      continue;
    }
    // A backslash at the very end has no character to qualify, so the scan stops with what was
    // gathered so far.
    if (++i == text.size()) break;
    switch (text[i]) {
      case U'9': add(U'0', U'9'); break;
      case U'A': add(U'A', U'Z'); break;
      case U'a': add(U'a', U'z'); break;
      // The range covers the 32 consecutive capitals. Ё lies outside it in Unicode, so a mask that
      // needs this letter must name it separately; the same goes for ё in the next case.
      case U'\u0410': add(U'\u0410', U'\u042F'); break;  // "А" to "Я"
      case U'\u0430': add(U'\u0430', U'\u044F'); break;  // "а" to "я"
      default: break;
    }
  }
  return chars;
}

}  // namespace mv
