-- Screen metadata for the screen definition tests (one throw-away database per test).
-- Each layer keeps its "ИД" in ITEM_ID beside the row key ID; no field is required here:
-- tests that need a required reference update LayerFields.Required before starting.

-- views: a composite card (layout, style sheet, two components, one pipeline step), three control views, a composite view without layout or sheet
create table V_VIEWS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer, F4 integer);
insert into V_VIEWS values (1, 1, 'Тест.Карточка', 1, 1, 1);
insert into V_VIEWS values (2, 2, 'Тест.Надпись', 0, null, null);
insert into V_VIEWS values (3, 3, 'Тест.Поле', null, null, null);
insert into V_VIEWS values (4, 4, 'Тест.БезРаскладки', 1, null, null);
insert into V_VIEWS values (5, 5, 'Тест.Кнопка', 2, null, null);
insert into Layers (ID, Name, TableName, Alias) values (800, 'ОписаниеПредставлений', 'V_VIEWS', 'Платформа.Представления.ОписаниеПредставлений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (801, 800, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (802, 800, 'ИмяПредставления', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (803, 800, 'Вид', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (804, 800, 'ИДРаскладки', 'F3', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (805, 800, 'ИДТаблицыСтилей', 'F4', 1, 2, 5, 0);

-- events of views
create table V_EVENTS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into V_EVENTS values (1, 1, 'Клик', 3);
insert into V_EVENTS values (2, 2, 'Изменение', 3);
insert into V_EVENTS values (3, 3, 'Сирота', 99);
insert into Layers (ID, Name, TableName, Alias) values (810, 'ОписаниеТочекПодключения', 'V_EVENTS', 'Платформа.Представления.ОписаниеТочекПодключения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (811, 810, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (812, 810, 'ИмяТочкиПодключения', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (813, 810, 'ИДПредставления', 'F2', 1, 2, 3, 0);

-- properties of views
create table V_PROPS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 varchar(255));
insert into V_PROPS values (1, 1, 'Caption', 2, 'Надпись');
insert into V_PROPS values (2, 2, 'Width', 2, null);
insert into V_PROPS values (3, 3, 'Text', 3, '');
insert into Layers (ID, Name, TableName, Alias) values (820, 'ОписаниеСвойств', 'V_PROPS', 'Платформа.Представления.ОписаниеСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (821, 820, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (822, 820, 'ИмяСвойства', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (823, 820, 'ИДПредставления', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (824, 820, 'ЗначениеПоУмолчанию', 'F3', 3, 2, 4, 255);

-- the components of the card
create table V_COMPONENTS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer, F4 integer);
insert into V_COMPONENTS values (1, 1, 'Заголовок', 1, 2, 1);
insert into V_COMPONENTS values (2, 2, 'Ввод', 1, 3, null);
insert into Layers (ID, Name, TableName, Alias) values (830, 'ОписаниеСтруктурыПредставлений', 'V_COMPONENTS', 'Платформа.Представления.ОписаниеСтруктурыПредставлений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (831, 830, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (832, 830, 'ИмяКомпонента', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (833, 830, 'ИДПредставления', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (834, 830, 'ИДТипаКомпонента', 'F3', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (835, 830, 'ИДСтиля', 'F4', 1, 2, 5, 0);

-- property settings of components
create table V_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 varchar(255));
insert into V_SETTINGS values (1, 1, 1, 1, 'Привет');
insert into V_SETTINGS values (2, 2, 1, 99, 'x');
insert into Layers (ID, Name, TableName, Alias) values (840, 'ОписаниеНастроекКомпонентов', 'V_SETTINGS', 'Платформа.Представления.ОписаниеНастроекКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (841, 840, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (842, 840, 'ИДКомпонента', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (843, 840, 'ИДСвойства', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (844, 840, 'Значение', 'F3', 3, 2, 4, 255);

-- handlers of components
create table V_HANDLERS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 integer);
insert into V_HANDLERS values (1, 1, 2, 1, 1);
insert into Layers (ID, Name, TableName, Alias) values (850, 'ОписаниеОбработчиковКомпонентов', 'V_HANDLERS', 'Платформа.Представления.ОписаниеОбработчиковКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (851, 850, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (852, 850, 'ИДКомпонента', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (853, 850, 'ИДТочкиПодключения', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (854, 850, 'ИДКонтроллера', 'F3', 1, 2, 4, 0);

-- parameter passes of the handler
create table V_PASSES (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 varchar(255), F4 varchar(255), F5 varchar(255), F6 integer);
insert into V_PASSES values (1, 1, 1, 1, 'Представление', 'Text', 'Строка', 7);
insert into V_PASSES values (2, 2, 1, 1, 'Контекст', 'А', null, -1);
insert into V_PASSES values (3, 3, 1, null, null, null, null, 0);
insert into V_PASSES values (4, 4, 1, 1, null, null, null, 1);
insert into Layers (ID, Name, TableName, Alias) values (860, 'ОписаниеПередачиПараметров', 'V_PASSES', 'Платформа.Представления.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (861, 860, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (862, 860, 'ИДОбработчика', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (863, 860, 'ИДПараметра', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (864, 860, 'ИмяПровайдераЗначения', 'F3', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (865, 860, 'СтрокаПолучения', 'F4', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (866, 860, 'ИмяКонвертераТипа', 'F5', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (867, 860, 'НаправлениеПередачи', 'F6', 1, 2, 7, 0);

-- controllers
create table C_DEFS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer);
insert into C_DEFS values (1, 1, 'Тест.Обработчик', 0, 0);
insert into Layers (ID, Name, TableName, Alias) values (870, 'ОписаниеКонтроллеров', 'C_DEFS', 'Платформа.Контроллеры.ОписаниеКонтроллеров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (871, 870, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (872, 870, 'Наименование', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (873, 870, 'Вид', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (874, 870, 'Отладка', 'F3', 1, 2, 4, 0);

-- controller parameters
create table C_PARAMS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 varchar(255), F3 integer, F4 varchar(255), F5 integer, F6 integer);
insert into C_PARAMS values (1, 1, 'Значение', null, 0, null, 0, 1);
insert into Layers (ID, Name, TableName, Alias) values (880, 'ОписаниеПараметров', 'C_PARAMS', 'Платформа.Контроллеры.ОписаниеПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (881, 880, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (882, 880, 'Наименование', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (883, 880, 'Тип', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (884, 880, 'Направление', 'F3', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (885, 880, 'ПоУмолчанию', 'F4', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (886, 880, 'Обязательный', 'F5', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (887, 880, 'ИДКонтроллера', 'F6', 1, 2, 7, 0);

-- the initialisation pipeline of the card
create table C_STEPS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 integer, F4 varchar(255), F5 integer);
insert into C_STEPS values (1, 1, 1, 'Шаг', 0, null, 1);
insert into Layers (ID, Name, TableName, Alias) values (890, 'ОписаниеСтруктурыКонвейера', 'C_STEPS', 'Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (891, 890, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (892, 890, 'ИДКонтроллера', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (893, 890, 'Идентификатор', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (894, 890, 'Приоритет', 'F3', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (895, 890, 'Условие', 'F4', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (896, 890, 'ИДЗаголовка', 'F5', 1, 2, 6, 0);

-- delegates of views
create table C_DELEGATES (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into C_DELEGATES values (1, 1, 2, 'Тест.Делегат', 'Клик');
insert into Layers (ID, Name, TableName, Alias) values (900, 'ОписанияТочекПодключения', 'C_DELEGATES', 'Платформа.Компоненты.ОписанияТочекПодключения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (901, 900, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (902, 900, 'ИДЗаголовка', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (903, 900, 'ИмяДелегата', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (904, 900, 'ИмяТочкиПодключения', 'F3', 3, 2, 4, 255);

-- layouts
create table L_LAYOUTS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into L_LAYOUTS values (1, 1, 'Тест.Раскладка', null);
insert into Layers (ID, Name, TableName, Alias) values (910, 'ОписаниеРаскладок', 'L_LAYOUTS', 'Платформа.Представления.Раскладки.ОписаниеРаскладок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (911, 910, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (912, 910, 'Имя', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (913, 910, 'ИДРаскладчика', 'F2', 1, 2, 3, 0);

-- style sheets, two names that differ in letter case
create table S_SHEETS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into S_SHEETS values (1, 1, 'Тест.Таблица');
insert into S_SHEETS values (2, 2, 'тест.таблица');
insert into Layers (ID, Name, TableName, Alias) values (920, 'ОписаниеСтилевыхТаблиц', 'S_SHEETS', 'Платформа.Стили.ОписаниеСтилевыхТаблиц');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (921, 920, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (922, 920, 'ИмяСтилевойТаблицы', 'F1', 3, 2, 2, 255);

-- styles of sheets: three generations, no parent, a parent in a cycle, two generations
create table S_STYLES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer);
insert into S_STYLES values (1, 1, 'Тест.Надпись', 1, 1);
insert into S_STYLES values (2, 2, 'Особый', 1, null);
insert into S_STYLES values (3, 3, 'Петля', 1, 3);
insert into S_STYLES values (4, 4, 'Пример', 1, 5);
insert into Layers (ID, Name, TableName, Alias) values (930, 'ОписаниеСтилей', 'S_STYLES', 'Платформа.Стили.ОписаниеСтилей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (931, 930, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (932, 930, 'ИмяСтиля', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (933, 930, 'ИДСтилевойТаблицы', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (934, 930, 'ИДПредка', 'F3', 1, 2, 4, 0);

-- settings of sheet styles
create table S_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into S_SETTINGS values (1, 1, 1, 'b', '3');
insert into S_SETTINGS values (2, 2, 1, 'C', '4');
insert into S_SETTINGS values (3, 3, 2, 'X', '1');
insert into S_SETTINGS values (4, 4, 2, 'x', '2');
insert into S_SETTINGS values (5, 5, 4, 'b', '3');
insert into S_SETTINGS values (6, 6, 4, 'C', '4');
insert into Layers (ID, Name, TableName, Alias) values (940, 'ОписаниеНастроек', 'S_SETTINGS', 'Платформа.Стили.ОписаниеНастроек');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (941, 940, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (942, 940, 'ИДСтиля', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (943, 940, 'ИмяСвойства', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (944, 940, 'Значение', 'F3', 3, 2, 4, 255);

-- global styles
create table G_STYLES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into G_STYLES values (1, 1, 'Базовый', 2);
insert into G_STYLES values (2, 2, 'Корень', null);
insert into G_STYLES values (3, 3, 'ЦиклА', 4);
insert into G_STYLES values (4, 4, 'ЦиклБ', 3);
insert into G_STYLES values (5, 5, 'Простой', null);
insert into Layers (ID, Name, TableName, Alias) values (950, 'ОписаниеСтилей', 'G_STYLES', 'Платформа.Стили.Глобальные.ОписаниеСтилей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (951, 950, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (952, 950, 'ИмяСтиля', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (953, 950, 'ИДПредка', 'F2', 1, 2, 3, 0);

-- settings of global styles
create table G_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into G_SETTINGS values (1, 1, 2, 'A', '1');
insert into G_SETTINGS values (2, 2, 2, 'Z', '9');
insert into G_SETTINGS values (3, 3, 1, 'B', '2');
insert into G_SETTINGS values (4, 4, 1, 'z', '8');
insert into G_SETTINGS values (5, 5, 5, 'A', '1');
insert into G_SETTINGS values (6, 6, 5, 'B', '2');
insert into Layers (ID, Name, TableName, Alias) values (960, 'ОписаниеНастроек', 'G_SETTINGS', 'Платформа.Стили.Глобальные.ОписаниеНастроек');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (961, 960, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (962, 960, 'ИДСтиля', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (963, 960, 'ИмяСвойства', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (964, 960, 'Значение', 'F3', 3, 2, 4, 255);

-- element types of document texts
create table T_TYPES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into T_TYPES values (1, 1, 'Статья');
insert into T_TYPES values (2, 2, 'Пункт');
insert into Layers (ID, Name, TableName, Alias) values (970, 'ТипыЭлементов', 'T_TYPES', 'Закон.ТекстыДокументов.ТипыЭлементов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (971, 970, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (972, 970, 'Наименование', 'F1', 3, 2, 2, 255);

-- subordination: whole, without child, with a deleted child
create table T_RELATIONS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer);
insert into T_RELATIONS values (1, 1, 1, 2);
insert into T_RELATIONS values (2, 2, 1, null);
insert into T_RELATIONS values (3, 3, 1, 7);
insert into Layers (ID, Name, TableName, Alias) values (980, 'ТипыЭлементовПодчиненность', 'T_RELATIONS', 'Закон.ТекстыДокументов.ТипыЭлементовПодчиненность');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (981, 980, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (982, 980, 'ИДЗаглавногоЭлемента', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (983, 980, 'ИДПодчиненногоЭлемента', 'F2', 1, 2, 3, 0);

-- panel groups
create table P_GROUPS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 varchar(255));
insert into P_GROUPS values (1, 1, 'Тест.Группа', 'две панели');
insert into P_GROUPS values (2, 2, 'Тест.Пустая', null);
insert into Layers (ID, Name, TableName, Alias) values (990, 'Группы', 'P_GROUPS', 'Платформа.Интерфейсы.ПанелиИнструментов.Группы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (991, 990, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (992, 990, 'Name', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (993, 990, 'Note', 'F2', 3, 2, 3, 255);

-- the panels of the groups, one missing and one not given
create table P_MEMBERS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer);
insert into P_MEMBERS values (1, 1, 1, 10);
insert into P_MEMBERS values (2, 2, 1, 11);
insert into P_MEMBERS values (3, 3, 1, 99);
insert into P_MEMBERS values (4, 4, 1, null);
insert into Layers (ID, Name, TableName, Alias) values (1000, 'Состав', 'P_MEMBERS', 'Платформа.Интерфейсы.ПанелиИнструментов.Группы.Состав');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1001, 1000, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1002, 1000, 'ИДГруппы', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1003, 1000, 'ИдПанели', 'F2', 1, 2, 3, 0);

-- panels
create table P_PANELS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 varchar(255));
insert into P_PANELS values (10, 10, 'Тест.Файл', null);
insert into P_PANELS values (11, 11, 'Тест.Правка', null);
insert into Layers (ID, Name, TableName, Alias) values (1010, 'Панели', 'P_PANELS', 'Платформа.Интерфейсы.ПанелиИнструментов.Панели');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1011, 1010, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1012, 1010, 'Name', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1013, 1010, 'Note', 'F2', 3, 2, 3, 255);

-- buttons: the first panel in the order 3, 1, 2
create table P_ELEMENTS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255), F4 integer, F5 varchar(255), F6 integer, F7 integer, F8 integer);
insert into P_ELEMENTS values (1, 1, 10, 'Третья', 'не показывается', 3, 'третья кнопка', 0, 0, 3);
insert into P_ELEMENTS values (2, 2, 10, 'Первая', null, 1, 'первая кнопка', 1, 1, 1);
insert into P_ELEMENTS values (3, 3, 10, 'Вторая', null, 2, null, 0, 0, 2);
insert into P_ELEMENTS values (4, 4, 11, 'Вырезать', null, 5, null, 0, 0, 1);
insert into P_ELEMENTS values (5, 5, 11, 'Вставить', null, 6, null, 0, 0, 2);
insert into Layers (ID, Name, TableName, Alias) values (1020, 'Компоненты', 'P_ELEMENTS', 'Платформа.Интерфейсы.ПанелиИнструментов.Компоненты');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1021, 1020, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1022, 1020, 'ИдПанели', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1023, 1020, 'Name', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1024, 1020, 'Note', 'F3', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1025, 1020, 'Картинка', 'F4', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1026, 1020, 'Подсказка', 'F5', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1027, 1020, 'Стиль', 'F6', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1028, 1020, 'Нажата', 'F7', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1029, 1020, 'Индекс', 'F8', 1, 2, 9, 0);

-- a plain layer for the painter conditions
create table JOURNAL (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into JOURNAL values (1, 1, 'первая');
insert into Layers (ID, Name, TableName, Alias) values (1030, 'Журнал', 'JOURNAL', 'Тест.Журнал');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1031, 1030, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1032, 1030, 'Запись', 'F1', 3, 2, 2, 255);
