-- Controller definitions in their metadata layers. Every table has the row identifier "ID" of
-- the system; a metadata layer's own key "ИД" is a column of its own.
--   500 "Платформа.Контроллеры.ОписаниеКонтроллеров"
--   510 "Платформа.Контроллеры.ОписаниеПараметров"
--   520 "Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера"
--   530 "Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров"

create table CONTROLLER_DEFS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), KIND integer,
  DEBUG_FLAG integer);
-- Kind 0 a controller registered in code, 1 a pipeline, 2 a script controller.
insert into CONTROLLER_DEFS values (1, 1, 'Тест.Сорок', 0, 0);
insert into CONTROLLER_DEFS values (2, 2, 'Тест.Плюс2', 0, 0);
insert into CONTROLLER_DEFS values (3, 3, 'Тест.Конвейер', 1, 0);
insert into CONTROLLER_DEFS values (4, 4, 'Тест.Цикл', 1, 0);
insert into CONTROLLER_DEFS values (5, 5, 'Тест.Скрипт', 2, 0);
insert into CONTROLLER_DEFS values (6, 6, 'Тест.НигдеНеЗарегистрирован', 0, 0);
insert into CONTROLLER_DEFS values (7, 7, 'Тест.СамСебя', 1, 0);
insert into CONTROLLER_DEFS values (8, 8, 'Тест.Странный', 3, 0);

insert into Layers (ID, Name, TableName, Alias) values (500, 'ОписаниеКонтроллеров', 'CONTROLLER_DEFS',
  'Платформа.Контроллеры.ОписаниеКонтроллеров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (501, 500, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (502, 500, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (503, 500, 'Вид', 'KIND', 1, 2, 3, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (504, 500, 'Отладка', 'DEBUG_FLAG', 1, 2, 4, 0, 0);

create table CONTROLLER_PARAMS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255),
  TYPE_NAME varchar(100), DIRECTION integer, DEFAULT_VALUE varchar(255), IS_REQUIRED integer, CONTROLLER_ID integer);
insert into CONTROLLER_PARAMS values (1, 1, 'Вход', 'Целое', 0, null, 0, 2);
insert into CONTROLLER_PARAMS values (2, 2, 'Итог', 'Целое', 1, null, 0, 2);
insert into CONTROLLER_PARAMS values (3, 3, 'Результат', 'Строка', 7, null, 1, 5);
insert into CONTROLLER_PARAMS values (4, 4, 'Число', 'Целое', 0, '1', 0, 5);

insert into Layers (ID, Name, TableName, Alias) values (510, 'ОписаниеПараметров', 'CONTROLLER_PARAMS',
  'Платформа.Контроллеры.ОписаниеПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (511, 510, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (512, 510, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (513, 510, 'Тип', 'TYPE_NAME', 3, 2, 3, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (514, 510, 'Направление', 'DIRECTION', 1, 2, 4, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (515, 510, 'ПоУмолчанию', 'DEFAULT_VALUE', 3, 2, 5, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (516, 510, 'Обязательный', 'IS_REQUIRED', 1, 2, 6, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (517, 510, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7, 0, 1);

-- "Тест.Конвейер": "второй" (priority 5) reads the result of "первый" (priority 1) and answers
-- it, plus two, as "Ответ" of the pipeline's parameters. "Тест.Цикл": two steps reading each
-- other. "Тест.СамСебя": a step that is the pipeline itself.
create table PIPELINE_STEPS (ID integer not null primary key, ITEM_ID integer, CONTROLLER_ID integer,
  IDENT varchar(100), PRIORITY integer, COND varchar(255), HEADER_ID integer);
insert into PIPELINE_STEPS values (1, 10, 2, 'второй', 5, null, 3);
insert into PIPELINE_STEPS values (2, 11, 1, 'Первый', 1, null, 3);
insert into PIPELINE_STEPS values (3, 12, 2, 'a', 0, null, 4);
insert into PIPELINE_STEPS values (4, 13, 2, 'b', 0, null, 4);
insert into PIPELINE_STEPS values (5, 14, 7, 'я', 0, null, 7);

insert into Layers (ID, Name, TableName, Alias) values (520, 'ОписаниеСтруктурыКонвейера', 'PIPELINE_STEPS',
  'Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (521, 520, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (522, 520, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (523, 520, 'Идентификатор', 'IDENT', 3, 2, 3, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (524, 520, 'Приоритет', 'PRIORITY', 1, 2, 4, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (525, 520, 'Условие', 'COND', 3, 2, 5, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (526, 520, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 6, 0, 1);

create table PIPELINE_PARAMS (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), ACTION_ID integer);
insert into PIPELINE_PARAMS values (1, 20, 1, 'первый', 'Итог', 0, null, 10);
insert into PIPELINE_PARAMS values (2, 21, 2, 'Параметры', 'Ответ', 1, null, 10);
insert into PIPELINE_PARAMS values (3, 22, 1, 'b', 'Итог', 0, null, 12);
insert into PIPELINE_PARAMS values (4, 23, 1, 'A', 'Итог', 0, null, 13);

insert into Layers (ID, Name, TableName, Alias) values (530, 'ОписаниеПередачиПараметров', 'PIPELINE_PARAMS',
  'Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (531, 530, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (532, 530, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (533, 530, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (534, 530, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (535, 530, 'Направление', 'DIRECTION', 1, 2, 5, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (536, 530, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (537, 530, 'ИДДействия', 'ACTION_ID', 1, 2, 7, 0, 1);

-- Handler connections: the layer "Тест.Журнал" runs "Тест.Записать" (given the calculating layer
-- and the constant "из метаданных") when it starts calculating and "Тест.Конвейер" when it is
-- done; a disabled row connects nothing.
--   540 "Платформа.Компоненты.ОписаниеПодключенийОбработчиков"
--   550 "Платформа.Компоненты.ОписаниеПередачиПараметров"
--   560 "Тест.Журнал", a plain data layer
insert into CONTROLLER_DEFS values (9, 9, 'Тест.Записать', 0, 0);
insert into CONTROLLER_PARAMS values (5, 5, 'Кто', 'Объект', 0, null, 0, 9);
insert into CONTROLLER_PARAMS values (6, 6, 'Откуда', 'Строка', 0, null, 0, 9);

create table HANDLER_CONNECTIONS (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(255),
  OBJECT_PATH varchar(255), HEADER_ID integer, EVENT_NAME varchar(255), CONTROLLER_ID integer, KIND integer,
  DISABLED integer, PRIORITY integer, COND varchar(255));
insert into HANDLER_CONNECTIONS values (1, 1, 'Слои:Тест.Журнал', '', null, 'ПослеВычисленияСлоя', 3, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (2, 2, 'Слои:Тест.Журнал', '', null, 'ВычислениеСлоя', 9, 0, 0, 5, null);
insert into HANDLER_CONNECTIONS values (3, 3, 'Слои:Тест.Журнал', '', null, 'ВычислениеСлоя', 1, 0, 1, 9, null);

insert into Layers (ID, Name, TableName, Alias) values (540, 'ОписаниеПодключенийОбработчиков', 'HANDLER_CONNECTIONS',
  'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (541, 540, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (542, 540, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (543, 540, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (544, 540, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (545, 540, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (546, 540, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (547, 540, 'Тип', 'KIND', 1, 2, 7, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (548, 540, 'Отключено', 'DISABLED', 1, 2, 8, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (549, 540, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 9, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (5410, 540, 'Условие', 'COND', 3, 2, 10, 255, 0);

create table CALLER_MAPPINGS (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), CONNECTION_ID integer);
insert into CALLER_MAPPINGS values (1, 1, 5, 'Параметры', 'Слой', 0, null, 2);
insert into CALLER_MAPPINGS values (2, 2, 6, 'Константа', 'из метаданных', 0, null, 2);

insert into Layers (ID, Name, TableName, Alias) values (550, 'ОписаниеПередачиПараметров', 'CALLER_MAPPINGS',
  'Платформа.Компоненты.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (551, 550, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (552, 550, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (553, 550, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (554, 550, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (555, 550, 'Направление', 'DIRECTION', 1, 2, 5, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (556, 550, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (557, 550, 'ИДПодключения', 'CONNECTION_ID', 1, 2, 7, 0, 1);

create table JOURNAL (ID integer not null primary key, NOTE varchar(100));
insert into Layers (ID, Name, TableName, Alias) values (560, 'Журнал', 'JOURNAL', 'Тест.Журнал');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (561, 560, 'Примечание', 'NOTE', 3, 2, 2, 100, 0);

-- Component composition: the inner object "Таблица" (stored flag 5) with two property settings;
-- "Кнопка" has none.
--   570 "Платформа.Компоненты.ОписаниеСтруктурыКомпонента"
--   580 "Платформа.Компоненты.ОписаниеНастроекСвойств"
create table COMPOSITION (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(100),
  SOURCE_NAME varchar(100), RETRIEVAL varchar(255), PRIORITY integer, IS_INNER integer);
insert into COMPOSITION values (1, 1, 'Таблица', 'Контейнер', 'Слой.Данные', 3, 5);
insert into COMPOSITION values (2, 2, 'Кнопка', null, null, null, 0);

insert into Layers (ID, Name, TableName, Alias) values (570, 'ОписаниеСтруктурыКомпонента', 'COMPOSITION',
  'Платформа.Компоненты.ОписаниеСтруктурыКомпонента');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (571, 570, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (572, 570, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (573, 570, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (574, 570, 'СтрокаПолучения', 'RETRIEVAL', 3, 2, 4, 255, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (575, 570, 'Приоритет', 'PRIORITY', 1, 2, 5, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (576, 570, 'ВнутреннийОбъект', 'IS_INNER', 1, 2, 6, 0, 0);

create table PROPERTY_SETTINGS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer,
  PROP_NAME varchar(100), PROP_VALUE varchar(255));
insert into PROPERTY_SETTINGS values (1, 1, 1, 'Заголовок', 'Расходы');
insert into PROPERTY_SETTINGS values (2, 2, 1, 'Ширина', '120');

insert into Layers (ID, Name, TableName, Alias) values (580, 'ОписаниеНастроекСвойств', 'PROPERTY_SETTINGS',
  'Платформа.Компоненты.ОписаниеНастроекСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (581, 580, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (582, 580, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (583, 580, 'ИмяСвойства', 'PROP_NAME', 3, 2, 3, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (584, 580, 'Значение', 'PROP_VALUE', 3, 2, 4, 255, 0);

-- Named formulas and calculation methods: "Путь" is the test's value parser with two settings
-- (the first item of a name wins), "Контроллер" a controller used as a calculator, and a formula
-- whose method is not declared.
--   590 "Платформа.ФормулыВычислений.ОписаниеФормул"
--   600 "Платформа.ФормулыВычислений.СправочникМетодовВычислений"
create table FORMULAS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), METHOD varchar(100),
  FORMULA_TEXT varchar(255));
insert into FORMULAS values (1, 1, 'Ф.Путь', 'Путь', 'Слой.Сумма');
insert into FORMULAS values (2, 2, 'Ф.Контроллер', 'Контроллер', '21');
insert into FORMULAS values (3, 3, 'Ф.БезМетода', 'НетТакого', 'x');

insert into Layers (ID, Name, TableName, Alias) values (590, 'ОписаниеФормул', 'FORMULAS',
  'Платформа.ФормулыВычислений.ОписаниеФормул');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (591, 590, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (592, 590, 'ИмяФормулы', 'NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (593, 590, 'ИмяМетодаВычисления', 'METHOD', 3, 2, 3, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (594, 590, 'ТекстФормулы', 'FORMULA_TEXT', 3, 2, 4, 255, 0);

create table CALC_METHODS (ID integer not null primary key, METHOD varchar(100), CALCULATOR varchar(100),
  SETTINGS varchar(255));
insert into CALC_METHODS values (1, 'Путь', 'Тест.Парсер', 'Префикс=а=б,Префикс=второй');
insert into CALC_METHODS values (2, 'Контроллер', 'Тест.Восклицание', null);

insert into Layers (ID, Name, TableName, Alias) values (600, 'СправочникМетодовВычислений', 'CALC_METHODS',
  'Платформа.ФормулыВычислений.СправочникМетодовВычислений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (601, 600, 'ИмяМетода', 'METHOD', 3, 1, 1, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (602, 600, 'ИмяВычислителя', 'CALCULATOR', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (603, 600, 'НастройкиВычислителя', 'SETTINGS', 3, 2, 3, 255, 0);

-- The layers handbook: the entry of "Тест.Журнал" (row ID 1) has a handler connection of its own.
--   610 "Платформа.Слои.ОписанияСлоев"
create table LAYER_HANDBOOK (ID integer not null primary key, NAME varchar(100), LAYER_ALIAS varchar(100));
insert into LAYER_HANDBOOK values (1, 'Журнал', 'Тест.Журнал');
insert into Layers (ID, Name, TableName, Alias) values (610, 'Описания слоев', 'LAYER_HANDBOOK', 'Платформа.Слои.ОписанияСлоев');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (611, 610, 'Наименование', 'NAME', 3, 1, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (612, 610, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 2, 100);

insert into CONTROLLER_DEFS values (10, 10, 'Тест.ИзСправочника', 0, 0);
insert into HANDLER_CONNECTIONS values (4, 4, null, '', 1, 'ВычислениеСлоя', 10, 0, 0, 0, null);
