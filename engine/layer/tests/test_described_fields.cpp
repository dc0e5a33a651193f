// The described fields the customizer keeps between field writes: every change of the
// description, however it is made, shows in the next answer.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer/uDescribedFields.h"
#include "engine/manager/uLayerFieldsDescription.h"

using namespace mv;

namespace {

// Three fields, each edited since it was read (so a further change moves no update status).
ComPtr<TLayerFieldsDescription> ThreeFields() {
  auto fields = MakeCom<TLayerFieldsDescription>();
  fields->Data().Open();
  int32_t id = 0;
  for (const char* name : {"Сумма", "Наименование", "Вид"}) {
    fields->Append();
    fields->Set_ID(++id);
    fields->Set_FieldName(name);
    fields->Set_FieldType(2);
    fields->Set_FieldRole(2);
    fields->Set_FieldPosition(id);
    fields->Post();
  }
  // Settles the appended rows first, so that the edits in the loop below mark them as changed rows
  // rather than as new ones.
  fields->Data().CommitUpdates();
  // Width is written because no test here looks at it: the rows become edited while name, type and
  // role keep their starting values.
  for (fields->First(); !fields->Eof(); fields->Next()) {
    fields->Edit();
    fields->Set_Width(10);
    fields->Post();
  }
  return fields;
}

// Moves the cursor to the named row and leaves it there. The name must exist, since the result of
// FindByName is dereferenced unchecked. `write` takes no argument, so the caller's lambda has to
// set the fields of this same description, between Edit and Post.
void EditRow(ILayerFieldsDescription& fields, const std::string& name, const std::function<void()>& write) {
  fields.FindByName(name)->Edit();
  write();
  fields.Post();
}

// The other road to a row: the object is taken for the row under the cursor, and callers write
// through it without an Edit or Post of their own.
ComPtr<ILayerFieldDescription> RowObject(ILayerFieldsDescription& fields, const std::string& name) {
  fields.FindByName(name);
  return fields.GetFieldDescription();
}

// The defaults repeat what ThreeFields writes (type 2, role 2, no validation), so a case names
// only what its change moved: Expected{"Сумма"} is an untouched field.
struct Expected {
  std::string name;
  int32_t type = 2;
  int32_t role = 2;
  bool validates = false;
};

// A failed ASSERT_EQ leaves only this helper, not the calling test. Once it passes, a null `found`
// means that absence was expected, and the fields can be read after the early return.
void ExpectAnswer(const TDescribedFields::Field* found, const std::optional<Expected>& expected, const char* change) {
  ASSERT_EQ(found != nullptr, expected.has_value()) << change;
  if (!found) return;
  EXPECT_EQ(found->name, expected->name) << change;
  EXPECT_EQ(found->type, expected->type) << change;
  EXPECT_EQ(found->role, expected->role) << change;
  EXPECT_EQ(found->validates, expected->validates) << change;
}

}  // namespace

TEST(DescribedFields, KeptAnswersFollowEveryChangeOfTheDescription) {
  struct Case {
    const char* change;
    std::function<void(TLayerFieldsDescription&)> apply;
    std::string asked;
    // An empty optional means the name must no longer be found.
    std::optional<Expected> answer;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](TLayerFieldsDescription&) {}, "сумма", Expected{"Сумма"}},
      {"renamed at the cursor",
       [](TLayerFieldsDescription& f) { EditRow(f, "Сумма", [&] { f.Set_FieldName("Итого"); }); }, "Сумма",
       std::nullopt},
      {"renamed at the cursor, new name",
       [](TLayerFieldsDescription& f) { EditRow(f, "Сумма", [&] { f.Set_FieldName("Итого"); }); }, "итого",
       Expected{"Итого"}},
      {"renamed through its field object",
       [](TLayerFieldsDescription& f) { RowObject(f, "Сумма")->Set_FieldName("Итого"); }, "Итого", Expected{"Итого"}},
      {"re-customized at the cursor",
       [](TLayerFieldsDescription& f) {
         EditRow(f, "Вид", [&] {
           f.Set_FieldType(8);
           f.Set_FieldRole(4);
           f.Set_ValidateValues(true);
         });
       },
       "Вид", Expected{"Вид", 8, 4, true}},
      {"re-customized through its field object",
       [](TLayerFieldsDescription& f) {
         // One object takes both writes. The type is not written, so the answer keeps 2 while the
         // role goes from 2 to 1.
         auto row = RowObject(f, "Вид");
         row->Set_FieldRole(1);
         row->Set_ValidateValues(true);
       },
       "Вид", Expected{"Вид", 2, 1, true}},
      {"a field added",
       [](TLayerFieldsDescription& f) {
         // No role is set for the new row, hence the 0 in the expected answer instead of the 2 the
         // other fields have.
         f.Append();
         f.Set_FieldName("Итого");
         f.Set_FieldType(3);
         f.Post();
       },
       "Итого", Expected{"Итого", 3, 0}},
      {"a field removed",
       [](TLayerFieldsDescription& f) {
         f.FindByName("Наименование");
         f.Delete();
       },
       "Наименование", std::nullopt},
      {"renamed while the description's controls are off",
       [](TLayerFieldsDescription& f) {
         // The controls stay off through the edit and the question after it, so the answer may not
         // depend on their being switched on again.
         f.Data().DisableControls();
         EditRow(f, "Сумма", [&] { f.Set_FieldName("Итого"); });
       },
       "Итого", Expected{"Итого"}},
  };
  for (const auto& c : cases) {
    auto fields = ThreeFields();
    const ComPtr<ILayerFieldsDescription> asked(fields);
    TDescribedFields described;
    // Asks every name before the change, so there are answers to go stale. "Итого" and "итого" are
    // not in the description yet: a kept "not found" must give way as well once a field gets that
    // name.
    for (const char* name : {"Сумма", "сумма", "Наименование", "Вид", "Итого", "итого"}) described.Find(asked, name);
    c.apply(*fields);
    ExpectAnswer(described.Find(asked, c.asked), c.answer, c.change);
  }
}

TEST(DescribedFields, AnotherDescriptionIsAnsweredByItsOwnRows) {
  // Both descriptions start with equal rows and stay alive together, so only the description
  // passed to Find tells the two questions for "Сумма" apart.
  auto first = ThreeFields();
  auto second = ThreeFields();
  EditRow(*second, "Сумма", [&] { second->Set_FieldName("Итого"); });
  TDescribedFields described;
  ExpectAnswer(described.Find(ComPtr<ILayerFieldsDescription>(first), "Сумма"), Expected{"Сумма"}, "first");
  ExpectAnswer(described.Find(ComPtr<ILayerFieldsDescription>(second), "Сумма"), std::nullopt, "second");
  // Asked without a description, Find returns null, even though the same name was found in the
  // first one.
  ExpectAnswer(described.Find(nullptr, "Сумма"), std::nullopt, "none");
}

namespace {
// Flattens the list in its own order, so a case compares content and order at once: default "5" of
// "Сумма" with type 2 gives "Сумма/2=5;", an empty list gives "".
std::string DefaultsText(const TDescribedFields::Defaults& defaults) {
  std::string text;
  for (const auto& d : *defaults) text += d.fieldName + "/" + std::to_string(d.type) + "=" + d.text + ";";
  return text;
}

// A field without a generator name still shows, with nothing after the colon: "Наименование:;".
std::string GeneratedText(const TDescribedFields::GeneratedList& generated) {
  std::string text;
  for (const auto& g : *generated) text += g.fieldName + ":" + g.generator + ";";
  return text;
}
}  // namespace

TEST(DescribedFields, KeptDefaultsAndGeneratedFieldsFollowTheDescription) {
  struct Case {
    const char* change;
    std::function<void(TLayerFieldsDescription&)> apply;
    std::string defaults, generated;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](TLayerFieldsDescription&) {}, "Сумма/2=5;", "Вид:G_Own;"},
      {"a default changed",
       [](TLayerFieldsDescription& f) { EditRow(f, "Сумма", [&] { f.Set_DefaultValue("7"); }); }, "Сумма/2=7;",
       "Вид:G_Own;"},
      {"a default emptied",
       [](TLayerFieldsDescription& f) { RowObject(f, "Сумма")->Set_DefaultValue(""); }, "", "Вид:G_Own;"},
      {"a default added through the field object",
       [](TLayerFieldsDescription& f) { RowObject(f, "Наименование")->Set_DefaultValue("нет"); },
       "Сумма/2=5;Наименование/2=нет;", "Вид:G_Own;"},
      {"a field made generated",
       [](TLayerFieldsDescription& f) { EditRow(f, "Наименование", [&] { f.Set_FieldType(15); }); }, "Сумма/2=5;",
       "Наименование:;Вид:G_Own;"},
      {"the generated field removed",
       [](TLayerFieldsDescription& f) {
         f.FindByName("Вид");
         f.Delete();
       },
       "Сумма/2=5;", ""},
      {"a default changed while the description's controls are off",
       [](TLayerFieldsDescription& f) {
         f.Data().DisableControls();
         EditRow(f, "Сумма", [&] { f.Set_DefaultValue("9"); });
       },
       "Сумма/2=9;", "Вид:G_Own;"},
  };
  for (const auto& c : cases) {
    auto fields = ThreeFields();
    // The starting point of each case: one default and one generated field, giving "Сумма/2=5;"
    // and "Вид:G_Own;".
    EditRow(*fields, "Сумма", [&] { fields->Set_DefaultValue("5"); });
    EditRow(*fields, "Вид", [&] {
      // Type 15 puts the field in the generated list, and ClsName supplies the generator name
      // shown there.
      fields->Set_FieldType(15);
      fields->Set_ClsName("G_Own");
    });
    const ComPtr<ILayerFieldsDescription> asked(fields);
    TDescribedFields described;
    // Held across the change, to be compared at the end with what it said here.
    const TDescribedFields::Defaults before = described.DefaultValues(asked);
    // The result is dropped on purpose: the call only makes the object build its list before the
    // change.
    described.GeneratedFields(asked);
    c.apply(*fields);
    EXPECT_EQ(DefaultsText(described.DefaultValues(asked)), c.defaults) << c.change;
    EXPECT_EQ(GeneratedText(described.GeneratedFields(asked)), c.generated) << c.change;
    EXPECT_EQ(DefaultsText(before), "Сумма/2=5;") << c.change << ": a list held is not changed under its holder";
  }
}
