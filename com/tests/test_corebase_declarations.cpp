// What "CoreBase" declares to the script engine, call by call, against the library's published
// description of its functions and classes.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "com/uCoreBaseClasses.h"
#include "platform/com/uComObject.h"

using namespace mv;

namespace {

// Records every declaration as one line.
class TRecordingDeclarer : public ComImplements<ComObjectRoot, IScriptDeclarer> {
 public:
  // Holds one entry per declaration in the order the calls arrive, and the test reads it directly.
  // Nesting shows only as indentation: no leading space for a class or constant, one for a member,
  // two for a parameter.
  std::vector<std::string> lines;

  // The call carries no method ID, so a parameter belongs to whichever method line was recorded
  // last. A parameter declared after the wrong method therefore shows up as a line in the wrong
  // place.
  HRESULT DeclareParam(const std::string& name, int32_t type) override {
    return Add(fmt::format("  param {} {}", name, type));
  }
  // The value is flattened to text, so a number and a string that print alike give the same line.
  // The expected table has no constant lines, and one such declaration would fail the comparison.
  HRESULT DeclareConst(const std::string& name, const Variant& value, int32_t flag) override {
    return Add(fmt::format("const {} {} {}", name, value.AsString(), flag));
  }
  // The name stands in quotes so that an empty one stays visible: the class that holds the
  // library's global functions is recorded as "class '' 0 -1 -1". A parent of -1 means none, while
  // "class 'Список' 2021 2020 -1" derives from class 2020 and lists only the members it adds.
  HRESULT DeclareClass(const std::string& name, int32_t classId, int32_t parentType, int32_t flag) override {
    return Add(fmt::format("class '{}' {} {} {}", name, classId, parentType, flag));
  }
  // Recorded in a shape of its own, so that a member declared as a property cannot pass for a
  // method with the same name and ID. The expected table holds methods only.
  HRESULT DeclareProperty(const std::string& name, int32_t memberId, int32_t type, int32_t flag) override {
    return Add(fmt::format(" property {} {} {} {}", name, memberId, type, flag));
  }
  // The argument range is written as the raw packed number, as it stands in the table. For
  // ПолучитьСвойствоОбъекта it is 515 = 2 × 256 + 3, so two or three arguments are accepted
  // although three parameter lines follow. ВызватьКонтроллер has 258 = 1 × 256 + 2, its second
  // argument being optional.
  HRESULT DeclareMethod(const std::string& name, int32_t memberId, int32_t resultType, int32_t flag,
                        int32_t argRange) override {
    return Add(fmt::format(" method {} {} {} {} {}", name, memberId, resultType, flag, argRange));
  }

 private:
  // Each Declare method ends here, so the formats above are the only place where the kinds of
  // declaration differ. They must match the table to the space, since lines are compared as whole
  // strings.
  HRESULT Add(std::string line) {
    lines.push_back(std::move(line));
    // No declaration is refused, whatever its IDs or names, so duplicates and wrong values are
    // recorded too and come to light in the comparison.
    return S_OK;
  }
};

// The published table: class (name, ID, parent), then each member (name, ID, result type, flag,
// argument range) with its parameters (name, type). Argument ranges: minimum × 256 + maximum.
const std::vector<std::string> kPublished = {
    "class '' 0 -1 -1",
    " method ВозвестиВСтепень 1 2 -1 514",
    "  param Число 2",
    "  param Показатель 2",
    " method СохранитьОбъектДанных 2 0 -1 514",
    "  param ОбъектДанных 3010",
    "  param ИмяСущности 3",
    " method УдалитьОбъектДанных 3 0 -1 514",
    "  param ОбъектДанных 3010",
    "  param ИмяСущности 3",
    " method СоздатьСписок 4 0 -1 0",
    " method СоздатьАдаптерЗаписиСлоя 5 5 -1 257",
    "  param ЗаписьСлоя 4",
    " method СоздатьХэшКартуОбъектов 6 0 -1 0",
    " method СоздатьХэшКартуОбъектовПоСтрКлючам 7 0 -1 0",
    " method ПолучитьСистемноеСвойство 8 3 -1 258",
    "  param ИмяСвойства 3",
    "  param ЗначениеПоУмолчанию 3",
    " method УстановитьСистемноеСвойство 9 0 -1 514",
    "  param ИмяСвойства 3",
    "  param Значение 3",
    " method ГлобальныеКонстанты 10 2050 -1 0",
    " method ВызватьКонтроллер 11 0 -1 258",
    "  param ИмяКонтроллера 3",
    "  param [Параметры] 5",
    " method ЛогинТекущегоПользователя 12 3 -1 0",
    " method ПолучитьСвойствоОбъекта 13 0 -1 515",
    "  param Объект 6",
    "  param ИмяСвойства 3",
    "  param ЗначениеПоУмолчанию 0",
    " method ЗаписатьСвойствоОбъекта 14 0 -1 771",
    "  param Объект 6",
    "  param ИмяСвойства 3",
    "  param Значение 0",

    "class 'Итератор' 2010 -1 -1",
    " method ЕстьСледующий 1 1 -1 0",
    " method Следующий 2 5 -1 0",
    " method УдалитьТекущий 3 0 -1 0",

    "class 'ИтераторПоСтрокам' 2041 -1 -1",
    " method ЕстьСледующий 1 1 -1 0",
    " method Следующий 2 3 -1 0",
    " method УдалитьТекущий 3 0 -1 0",

    "class 'ИтераторСписка' 2011 2010 -1",
    " method Вставить 101 0 -1 257",
    "  param Объект 5",
    " method ЕстьПредыдущий 102 1 -1 0",
    " method СледующийИндекс 103 1 -1 0",
    " method Предыдущий 104 5 -1 0",
    " method ПредыдущийИндекс 105 1 -1 0",
    " method Заменить 106 0 -1 257",
    "  param Объект 5",

    "class 'Коллекция' 2020 -1 -1",
    " method Итератор 1 2010 -1 0",
    " method Добавить 2 1 -1 257",
    "  param Объект 5",
    " method ДобавитьВсе 3 1 -1 257",
    "  param Коллекция 2020",
    " method Очистить 4 0 -1 0",
    " method Содержит 5 1 -1 257",
    "  param Объект 5",
    " method СодержитВсе 6 1 -1 257",
    "  param Коллекция 2020",
    " method Пустая 7 1 -1 0",
    " method Удалить 8 1 -1 257",
    "  param Объект 5",
    " method УдалитьВсе 9 1 -1 257",
    "  param Коллекция 2020",
    " method ОставитьВсе 10 1 -1 257",
    "  param Коллекция 2020",
    " method Размер 11 1 -1 0",

    "class 'Список' 2021 2020 -1",
    " method Вставить 101 0 -1 514",
    "  param Индекс 1",
    "  param Объект 5",
    " method ВставитьВсе 102 1 -1 514",
    "  param Индекс 1",
    "  param Коллекция 2020",
    " method ВзятьОбъект 103 5 -1 257",
    "  param Индекс 1",
    " method ИндексОбъекта 104 1 -1 257",
    "  param Объект 5",
    " method ИндексОбъектаПоследний 105 1 -1 257",
    "  param Объект 5",
    " method ИтераторСписка 106 2011 -1 1",
    "  param [НачальныйИндекс] 1",
    " method УдалитьПоИндексу 107 5 -1 257",
    "  param Индекс 1",
    " method Заменить 108 5 -1 514",
    "  param Индекс 1",
    "  param Объект 5",
    " method Подсписок 109 2021 -1 514",
    "  param НачальныйИндекс 1",
    "  param КонечныйИндекс 1",

    "class 'Сущность' 3010 -1 -1",
    " method Атрибут 1 0 0 257",
    "  param ИмяАтрибута 3",
    " method АтрибутПустой 2 1 -1 257",
    "  param ИмяАтрибута 3",
    " method Источник 3 5 -1 0",
    " method АтрибутСуществует 4 1 -1 257",
    "  param ИмяАтрибута 3",

    "class 'КартаОбъектов' 2030 -1 -1",
    " method Очистить 1 0 -1 0",
    " method ПроверитьКлюч 2 1 -1 257",
    "  param Ключ 5",
    " method ПроверитьОбъект 3 1 -1 257",
    "  param Объект 5",
    " method ПолучитьОбъектПоКлючу 4 5 -1 257",
    "  param Ключ 5",
    " method Пустой 5 1 -1 0",
    " method СписокКлючей 6 2020 -1 0",
    " method Добавить 7 5 -1 514",
    "  param Ключ 5",
    "  param Объект 5",
    " method ДобавитьВсе 8 0 -1 257",
    "  param КартаОбъектов 5",
    " method Удалить 9 5 -1 257",
    "  param Ключ 5",
    " method Размер 10 0 -1 0",
    " method Значения 11 2020 -1 0",
    " method ЭлементыКарты 12 2020 -1 0",

    "class 'КартаОбъектовПоСтроковымКлючам' 2040 -1 -1",
    " method Очистить 1 0 -1 0",
    " method ПроверитьКлюч 2 1 -1 257",
    "  param Ключ 3",
    " method ПроверитьОбъект 3 1 -1 257",
    "  param Объект 5",
    " method ПолучитьОбъектПоКлючу 4 5 -1 257",
    "  param Ключ 3",
    " method Пустой 5 1 -1 0",
    " method ИтераторКлючей 6 2041 -1 0",
    " method Добавить 7 5 -1 514",
    "  param Ключ 3",
    "  param Объект 5",
    " method ДобавитьВсе 8 0 -1 257",
    "  param КартаОбъектов 5",
    " method Удалить 9 5 -1 257",
    "  param Ключ 3",
    " method Размер 10 1 -1 0",
    " method Значения 11 2020 -1 0",
    " method ЭлементыКарты 12 2020 -1 0",

    "class 'ИмплементаторПроизвольногоОбъекта' 1040 -1 -1",
    " method ПолучитьИмплементатор 1 5 -1 0",
    " method ПолучитьОбъект 2 5 -1 0",

    "class 'РасширенияОбъекта' 1050 -1 -1",
    " method ОбработатьСобытие 1 0 -1 258",

    "class 'КонтекстнозависимыеКонстанты' 2050 -1 -1",
    " method ПолучитьЗначение 1 3 -1 258",
    "  param ИмяПараметра 3",
    "  param [ЗначениеПоУмолчанию] 3",
    " method УстановитьЗначение 2 0 -1 514",
    "  param ИмяПараметра 3",
    "  param Значение 3",
    " method ПолучитьЗначениеВКонтексте 3 3 -1 515",
    "  param ИмяПараметра 3",
    "  param Контекст 5",
    "  param [ЗначениеПоУмолчанию] 3",
    " method УстановитьЗначениеВКонтексте 4 0 -1 771",
    "  param ИмяПараметра 3",
    "  param Контекст 5",
    "  param Значение 3",
    " method ПолучитьПараметрыВКонтексте 5 2040 -1 257",
    "  param Контекст 5",
    " method Обновить 6 0 -1 0",
};

}  // namespace

// Order is part of what is checked: a class must be followed by its own methods, and a method by
// its own parameters, because the lines carry no other link between them.
TEST(CoreBaseDeclarations, TheSequenceIsThePublishedOne) {
  auto declarer = MakeCom<TRecordingDeclarer>();
  // The library makes its calls on the recorder directly, without an interpreter or a project, so
  // this test needs no database.
  corebase::DeclareTypes(*declarer);
  // Compares count, order and text of the lines. One declaration added or left out shifts all that
  // follow it, so the first differing index is the place to look. A change to a declaration in the
  // library needs the same change in the table.
  EXPECT_THAT(declarer->lines, ::testing::ElementsAreArray(kPublished));
}
