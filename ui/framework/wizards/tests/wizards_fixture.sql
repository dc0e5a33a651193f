-- Wizards over the screens of screens_fixture.sql and the interfaces of userinterfaces_fixture.sql
-- (both applied first).
--   "Тест.Мастер" (ИД 2201): "Три шага", 400 × 300, not resizable (2); steps "Первый",
--     "Второй", "Третий" (numbers 1 to 3, help "Помощь 1" …), each showing the interface
--     "Тест.Шаг" (the view "Тест.Экран"); step "Второй" has its own button "Проверить" (at 300, 12,
--     80 × 25) whose "Клик" runs "Тест.Проверка"; the wizard's "ДобавлениеСистемныхКнопок" runs
--     the button-tuning controller. Step "Третий" has a button named "КнопкаОк" of its own.
--   "Тест.Пустой" (2202): no steps, resizable (1).
--   "Тест.БезИнтерфейса" (2203): one step "Пустой" without an interface.
--   "Тест.Простой" (2204): "Два шага", 600 × 300, steps "Первый" and "Второй" showing "Тест.Шаг",
--     and no handler of its own: its system buttons are the wizard's alone.
create table W_DEFS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), CAPTION varchar(255),
  H integer, W integer, RESIZE integer);
insert into Layers (ID, Name, TableName, Alias) values (2040, 'ОписаниеМастеров', 'W_DEFS', 'Платформа.Мастера.ОписаниеМастеров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20401, 2040, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20402, 2040, 'Наименование', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20403, 2040, 'Надпись', 'CAPTION', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20404, 2040, 'ВысотаОкнаМастера', 'H', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20405, 2040, 'ШиринаОкнаМастера', 'W', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20406, 2040, 'ИзменятьРазмерОкна', 'RESIZE', 1, 2, 6, 0);

create table W_STEPS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, ITF_ID integer,
  NUM integer, NAME varchar(255), HELP varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (2041, 'ОписаниеШаговМастера', 'W_STEPS', 'Платформа.Мастера.ОписаниеШаговМастера');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20411, 2041, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20412, 2041, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20413, 2041, 'ИДИнтерфейса', 'ITF_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20414, 2041, 'НомерШага', 'NUM', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20415, 2041, 'ИмяШага', 'NAME', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20416, 2041, 'ПомощьШага', 'HELP', 3, 2, 6, 255);

create table W_BUTTONS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, NAME varchar(255),
  CAPTION varchar(255), W integer, H integer, L integer, T integer);
insert into Layers (ID, Name, TableName, Alias) values (2042, 'ОписаниеКнопок', 'W_BUTTONS', 'Платформа.Мастера.ОписаниеКнопок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20421, 2042, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20422, 2042, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20423, 2042, 'ИмяКнопки', 'NAME', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20424, 2042, 'НадписьКнопки', 'CAPTION', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20425, 2042, 'ШиринаКнопки', 'W', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20426, 2042, 'ВысотаКнопки', 'H', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20427, 2042, 'ОтступКнопкиСлева', 'L', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20428, 2042, 'ОтступКнопкиСверху', 'T', 1, 2, 8, 0);

-- the data
insert into UI_DEFS values (10, 2101, 'Тест.Шаг', 1);
insert into W_DEFS values (1, 2201, 'Тест.Мастер', 'Три шага', 300, 400, 2);
insert into W_DEFS values (2, 2202, 'Тест.Пустой', 'Пусто', 100, 200, 1);
insert into W_DEFS values (3, 2203, 'Тест.БезИнтерфейса', 'Без интерфейса', 100, 200, 0);
insert into W_DEFS values (4, 2204, 'Тест.Простой', 'Два шага', 300, 600, 2);
insert into W_STEPS values (1, 2211, 2201, 2101, 1, 'Первый', 'Помощь 1');
insert into W_STEPS values (2, 2212, 2201, 2101, 2, 'Второй', 'Помощь 2');
insert into W_STEPS values (3, 2213, 2201, 2101, 3, 'Третий', 'Помощь 3');
insert into W_STEPS values (4, 2214, 2203, null, 1, 'Пустой', null);
insert into W_STEPS values (5, 2215, 2204, 2101, 1, 'Первый', 'Помощь 1');
insert into W_STEPS values (6, 2216, 2204, 2101, 2, 'Второй', 'Помощь 2');
insert into W_BUTTONS values (1, 2221, 2212, 'Проверить', 'Проверить', 80, 25, 300, 12);
insert into W_BUTTONS values (2, 2222, 2213, 'КнопкаОк', 'Готово', 90, 30, 1, 1);
insert into C_DEFS values (60, 2301, 'Платформа.Мастера.НастроитьСистемныеКнопки', 0, 0);
insert into C_DEFS values (61, 2302, 'Тест.Проверка', 0, 0);
insert into UI_HANDLERS values (10, 2311, '', '', 2201, 'ДобавлениеСистемныхКнопок', 2301, 0, 0, 0, null);
insert into UI_HANDLERS values (11, 2312, '', '', 2221, 'Клик', 2302, 0, 0, 0, null);

-- "Тест.Карточка": a record edited page by page; "FieldPosition" div 10000000 is a field's page:
-- "Код" and "Название" on page 1, "Сумма" and the service field "Служебное" (role -1) on page 2,
-- "Примечание" on page 0.
create table W_CARDS (ID integer not null primary key, CODE varchar(20), NAME varchar(60), AMOUNT numeric(18,2),
  SYS varchar(20), NOTE varchar(60));
insert into Layers (ID, Name, TableName, Alias) values (2043, 'Карточка', 'W_CARDS', 'Тест.Карточка');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20431, 2043, 'ID', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20432, 2043, 'Название', 'NAME', 3, 2, 10000002, 60);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20433, 2043, 'Код', 'CODE', 3, 1, 10000001, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20434, 2043, 'Сумма', 'AMOUNT', 4, 2, 29999999, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20435, 2043, 'Служебное', 'SYS', 3, -1, 20000001, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (20436, 2043, 'Примечание', 'NOTE', 3, 2, 9999999, 60);
insert into W_CARDS values (1, '01', 'Первая', 100, 'x', null);
