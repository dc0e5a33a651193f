-- Screen metadata for the screen construction tests (one throw-away database per test).
--   "Тест.Экран": a composite view of a panel (north), a grid (centre) and a button (south) laid
--     out by the border layout "Тест.Экран", with a label from the factory (west); its style
--     sheet "Тест.Стили" styles every grid ("Платформа.Представления.Грид": row height 20, title
--     height 40) and the grid's own style "Особый" overrides the row height (31); the button's
--     caption is its own setting.
--   "Тест.Петля" holds itself; "Тест.Внешний" and "Тест.Внутренний" hold each other.
--   "Тест.Неизвестный" holds a component of the kind "X", which nothing registers.
--   "Тест.Окно": a button laid over the whole view (layout "Тест.Окно"), the view's hint by
--     default, an initialisation pipeline of one step ("Тест.ИнициализацияОкна"); every button
--     ("Платформа.Представления.Кнопка") has a hint by default. "Тест.БезРаскладки" has no layout.
create table V_VIEWS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer, F4 integer);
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

create table V_EVENTS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into Layers (ID, Name, TableName, Alias) values (810, 'ОписаниеТочекПодключения', 'V_EVENTS', 'Платформа.Представления.ОписаниеТочекПодключения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (811, 810, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (812, 810, 'ИмяТочкиПодключения', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (813, 810, 'ИДПредставления', 'F2', 1, 2, 3, 0);

create table V_PROPS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (820, 'ОписаниеСвойств', 'V_PROPS', 'Платформа.Представления.ОписаниеСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (821, 820, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (822, 820, 'ИмяСвойства', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (823, 820, 'ИДПредставления', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (824, 820, 'ЗначениеПоУмолчанию', 'F3', 3, 2, 4, 255);

create table V_COMPONENTS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer, F4 integer);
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

create table V_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (840, 'ОписаниеНастроекКомпонентов', 'V_SETTINGS', 'Платформа.Представления.ОписаниеНастроекКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (841, 840, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (842, 840, 'ИДКомпонента', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (843, 840, 'ИДСвойства', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (844, 840, 'Значение', 'F3', 3, 2, 4, 255);

create table V_HANDLERS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 integer);
insert into Layers (ID, Name, TableName, Alias) values (850, 'ОписаниеОбработчиковКомпонентов', 'V_HANDLERS', 'Платформа.Представления.ОписаниеОбработчиковКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (851, 850, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (852, 850, 'ИДКомпонента', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (853, 850, 'ИДТочкиПодключения', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (854, 850, 'ИДКонтроллера', 'F3', 1, 2, 4, 0);

create table V_PASSES (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 varchar(255), F4 varchar(255), F5 varchar(255), F6 integer);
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

create table C_DEFS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer);
insert into Layers (ID, Name, TableName, Alias) values (870, 'ОписаниеКонтроллеров', 'C_DEFS', 'Платформа.Контроллеры.ОписаниеКонтроллеров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (871, 870, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (872, 870, 'Наименование', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (873, 870, 'Вид', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (874, 870, 'Отладка', 'F3', 1, 2, 4, 0);

create table C_PARAMS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 varchar(255), F3 integer, F4 varchar(255), F5 integer, F6 integer);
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

create table C_STEPS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 integer, F4 varchar(255), F5 integer);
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

create table C_STEP_PASSES (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), ACTION_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (910, 'ОписаниеПередачиПараметров', 'C_STEP_PASSES', 'Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (911, 910, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (912, 910, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (913, 910, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (914, 910, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (915, 910, 'Направление', 'DIRECTION', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (916, 910, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (917, 910, 'ИДДействия', 'ACTION_ID', 1, 2, 7, 0);

create table C_DELEGATES (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (900, 'ОписанияТочекПодключения', 'C_DELEGATES', 'Платформа.Компоненты.ОписанияТочекПодключения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (901, 900, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (902, 900, 'ИДЗаголовка', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (903, 900, 'ИмяДелегата', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (904, 900, 'ИмяТочкиПодключения', 'F3', 3, 2, 4, 255);

create table S_SHEETS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (920, 'ОписаниеСтилевыхТаблиц', 'S_SHEETS', 'Платформа.Стили.ОписаниеСтилевыхТаблиц');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (921, 920, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (922, 920, 'ИмяСтилевойТаблицы', 'F1', 3, 2, 2, 255);

create table S_STYLES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer, F3 integer);
insert into Layers (ID, Name, TableName, Alias) values (930, 'ОписаниеСтилей', 'S_STYLES', 'Платформа.Стили.ОписаниеСтилей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (931, 930, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (932, 930, 'ИмяСтиля', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (933, 930, 'ИДСтилевойТаблицы', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (934, 930, 'ИДПредка', 'F3', 1, 2, 4, 0);

create table S_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (940, 'ОписаниеНастроек', 'S_SETTINGS', 'Платформа.Стили.ОписаниеНастроек');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (941, 940, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (942, 940, 'ИДСтиля', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (943, 940, 'ИмяСвойства', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (944, 940, 'Значение', 'F3', 3, 2, 4, 255);

create table G_STYLES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into Layers (ID, Name, TableName, Alias) values (950, 'ОписаниеСтилей', 'G_STYLES', 'Платформа.Стили.Глобальные.ОписаниеСтилей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (951, 950, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (952, 950, 'ИмяСтиля', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (953, 950, 'ИДПредка', 'F2', 1, 2, 3, 0);

create table G_SETTINGS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 varchar(255), F3 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (960, 'ОписаниеНастроек', 'G_SETTINGS', 'Платформа.Стили.Глобальные.ОписаниеНастроек');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (961, 960, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (962, 960, 'ИДСтиля', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (963, 960, 'ИмяСвойства', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (964, 960, 'Значение', 'F3', 3, 2, 4, 255);

-- LAYOUTS

create table TL_MANAGERS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255));

create table TL_PROPS (ID integer not null primary key, ITEM_ID integer, VALUE_ varchar(255));

create table TL_LAYOUTS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), MANAGER_ID integer);

create table TL_ITEMS (ID integer not null primary key, ITEM_ID integer, LAYOUT_ID integer, NAME varchar(255),
  KIND integer, CLASS_NAME varchar(255), SOURCE_NAME varchar(255), CONTAINER_ID integer, PROPERTY_ID integer,
  MIN_W integer, MIN_H integer, MAX_W integer, MAX_H integer, PREF_W integer, PREF_H integer,
  MULTIPLE_ integer, ALIGN_X double precision, ALIGN_Y double precision);

insert into Layers (ID, Name, TableName, Alias)
  values (700, 'Раскладчики', 'TL_MANAGERS', 'Платформа.Представления.Раскладки.ОписаниеРаскладчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (701, 700, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (702, 700, 'Имя', 'NAME', 3, 2, 2, 255);

insert into Layers (ID, Name, TableName, Alias)
  values (710, 'Свойства раскладчиков', 'TL_PROPS', 'Платформа.Представления.Раскладки.ОписаниеСвойствРаскладчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (711, 710, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (712, 710, 'ЗначениеСвойства', 'VALUE_', 3, 2, 2, 255);

insert into Layers (ID, Name, TableName, Alias)
  values (720, 'Раскладки', 'TL_LAYOUTS', 'Платформа.Представления.Раскладки.ОписаниеРаскладок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (721, 720, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (722, 720, 'Имя', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (723, 720, 'ИДРаскладчика', 'MANAGER_ID', 1, 2, 3, 0);

insert into Layers (ID, Name, TableName, Alias)
  values (730, 'Элементы раскладок', 'TL_ITEMS', 'Платформа.Представления.Раскладки.ОписаниеКомпонентовРаскладки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (731, 730, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (732, 730, 'ИДРаскладки', 'LAYOUT_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (733, 730, 'Имя', 'NAME', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (734, 730, 'ТипЭлемента', 'KIND', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (735, 730, 'КлассЭлемента', 'CLASS_NAME', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (736, 730, 'Источник', 'SOURCE_NAME', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (737, 730, 'ИДРаскладкиКонтейнера', 'CONTAINER_ID', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (738, 730, 'ИДСвойстваРаскладки', 'PROPERTY_ID', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (739, 730, 'МинимальнаяШирина', 'MIN_W', 1, 2, 9, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (740, 730, 'МинимальнаяВысота', 'MIN_H', 1, 2, 10, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (741, 730, 'МаксимальнаяШирина', 'MAX_W', 1, 2, 11, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (742, 730, 'МаксимальнаяВысота', 'MAX_H', 1, 2, 12, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (743, 730, 'РекомендуемаяШирина', 'PREF_W', 1, 2, 13, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (744, 730, 'РекомендуемаяВысота', 'PREF_H', 1, 2, 14, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (745, 730, 'МножественнаяОбласть', 'MULTIPLE_', 1, 2, 15, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (746, 730, 'ВыравниваниеПоГоризонтали', 'ALIGN_X', 2, 2, 16, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (747, 730, 'ВыравниваниеПоВертикали', 'ALIGN_Y', 2, 2, 17, 0);

-- the data
insert into V_VIEWS values (1, 1, 'Тест.Экран', 1, 1, 1);
insert into V_VIEWS values (2, 2, 'Платформа.Представления.Панель', 0, null, null);
insert into V_VIEWS values (3, 3, 'Платформа.Представления.Грид', 0, null, null);
insert into V_VIEWS values (4, 4, 'Платформа.Представления.Кнопка', 0, null, null);
insert into V_VIEWS values (5, 5, 'Тест.Петля', 1, null, null);
insert into V_VIEWS values (6, 6, 'Тест.Внешний', 1, null, null);
insert into V_VIEWS values (7, 7, 'Тест.Внутренний', 1, null, null);
insert into V_VIEWS values (8, 8, 'Тест.Неизвестный', 1, null, null);
insert into V_VIEWS values (9, 9, 'X', 0, null, null);
insert into V_VIEWS values (10, 10, 'Тест.Окно', 1, 2, null);
insert into V_VIEWS values (11, 11, 'Тест.БезРаскладки', 1, null, null);

insert into V_PROPS values (1, 1, 'Caption', 4, null);
insert into V_PROPS values (2, 2, 'Hint', 4, 'Кнопка по умолчанию');
insert into V_PROPS values (3, 3, 'Hint', 10, 'Окно по умолчанию');

insert into V_COMPONENTS values (1, 1, 'Панель', 1, 2, null);
insert into V_COMPONENTS values (2, 2, 'Грид', 1, 3, 2);
insert into V_COMPONENTS values (3, 3, 'Кнопка', 1, 4, null);
insert into V_COMPONENTS values (4, 4, 'Петля', 5, 5, null);
insert into V_COMPONENTS values (5, 5, 'Внутренний', 6, 7, null);
insert into V_COMPONENTS values (6, 6, 'Внешний', 7, 6, null);
insert into V_COMPONENTS values (7, 7, 'Кнопка', 8, 4, null);
insert into V_COMPONENTS values (8, 8, 'Неизвестный', 8, 9, null);
insert into V_COMPONENTS values (9, 9, 'Кнопка', 10, 4, null);
insert into V_COMPONENTS values (10, 10, 'Кнопка', 11, 4, null);

insert into C_DEFS values (1, 1, 'Тест.ИнициализацияОкна', 0, 0);
insert into C_STEPS values (1, 1, 1, 'Шаг', 0, null, 10);

insert into V_SETTINGS values (1, 1, 3, 1, 'Сохранить');

insert into S_SHEETS values (1, 1, 'Тест.Стили');
insert into S_STYLES values (1, 1, 'Платформа.Представления.Грид', 1, null);
insert into S_STYLES values (2, 2, 'Особый', 1, null);
insert into S_SETTINGS values (1, 1, 1, 'Размеры.ВысотаСтрок', '20');
insert into S_SETTINGS values (2, 2, 1, 'Размеры.ВысотаЗаголовков', '40');
insert into S_SETTINGS values (3, 3, 2, 'Размеры.ВысотаСтрок', '31');

insert into TL_MANAGERS values (1, 1, 'Платформа.Представления.РаскладчикПоБордюрам');
insert into TL_PROPS values (1, 1, 'NORTH');
insert into TL_PROPS values (2, 2, 'CENTER');
insert into TL_PROPS values (3, 3, 'SOUTH');
insert into TL_PROPS values (4, 4, 'WEST');
insert into TL_LAYOUTS values (1, 1, 'Тест.Экран', 1);
insert into TL_LAYOUTS values (2, 2, 'Тест.Окно', 1);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (5, 15, 2, 'Кнопка', 0, 'TButton', 'Представление', 2);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, PREF_H)
  values (1, 11, 1, 'Панель', 0, 'TPanel', 'Представление', 1, 30);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (2, 12, 1, 'Грид', 0, 'TCoolGrid', 'Представление', 2);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, PREF_H)
  values (3, 13, 1, 'Кнопка', 0, 'TButton', 'Представление', 3, 25);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, PREF_W)
  values (4, 14, 1, 'Подпись', 0, 'TLabel', 'Фабрика', 4, 80);

-- menus: "Тест.Главное" holds "Правка" (10), "Вид" (20) and "Файл" (30), given in the order
-- 30, 10, 20; "Файл" opens "Тест.Файл" ("Открыть", "Выход", "Закрыть", the last two at one
-- position). "Тест.Петля" opens itself.
create table M_MENUS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1200, 'ОписаниеМеню', 'M_MENUS', 'Платформа.Представления.Меню.ОписаниеМеню');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1201, 1200, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1202, 1200, 'Название', 'F1', 3, 2, 2, 255);
create table M_ITEMS (ID integer not null primary key, ITEM_ID integer, F1 integer, F2 integer, F3 varchar(255),
  F4 varchar(255), F5 varchar(255), F6 integer, F7 varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1210, 'ОписаниеЭлементовМеню', 'M_ITEMS', 'Платформа.Представления.Меню.ОписаниеЭлементовМеню');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1211, 1210, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1212, 1210, 'ИДМеню', 'F1', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1213, 1210, 'ИДПодменю', 'F2', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1214, 1210, 'Имя', 'F3', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1215, 1210, 'ИмяМеню', 'F4', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1216, 1210, 'ИмяПодменю', 'F5', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1217, 1210, 'Позиция', 'F6', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1218, 1210, 'Текст', 'F7', 3, 2, 8, 255);
insert into M_MENUS values (1, 1, 'Тест.Главное');
insert into M_MENUS values (2, 2, 'Тест.Файл');
insert into M_MENUS values (3, 3, 'Тест.Петля');
insert into M_ITEMS values (1, 1, 1, 2, 'Файл', 'Тест.Главное', 'Тест.Файл', 30, '&Файл');
insert into M_ITEMS values (2, 2, 1, null, 'Правка', 'Тест.Главное', null, 10, 'Правка');
insert into M_ITEMS values (3, 3, 1, null, 'Вид', 'Тест.Главное', null, 20, 'Вид');
insert into M_ITEMS values (4, 4, 2, null, 'Открыть', 'Тест.Файл', null, 1, 'Открыть…');
insert into M_ITEMS values (5, 5, 2, null, 'Выход', 'Тест.Файл', null, 2, 'Выход');
insert into M_ITEMS values (6, 6, 2, null, 'Закрыть', 'Тест.Файл', null, 2, 'Закрыть');
insert into M_ITEMS values (7, 7, 3, 3, 'Снова', 'Тест.Петля', 'Тест.Петля', 1, 'Снова');

-- workplaces
create table W_PLACES (ID integer not null primary key, ITEM_ID integer, F1 varchar(255));
insert into W_PLACES values (1, 1, 'Бюджет');
insert into W_PLACES values (2, 2, 'Отчеты');
insert into Layers (ID, Name, TableName, Alias) values (1100, 'ОписаниеРабочихМест', 'W_PLACES', 'Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМест');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1101, 1100, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1102, 1100, 'Имя', 'F1', 3, 2, 2, 255);
