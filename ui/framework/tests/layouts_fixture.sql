-- Layout metadata for the layout tests: managers, constraint texts, descriptions and items.
--   "Тест.РабочееМесто": a caption (north), a navigator container (west) filled from
--     "Тест.Навигатор", an area "Содержимое" (centre) and a status line (south).
--   "Тест.Навигатор": a list in its centre and an area "Left" at its top.
--   "Тест.Цикл": a container whose contents are "Тест.Цикл" again.
--   "Тест.Элементы": a plain item (kind 5) and a container pointing at no description.
--   "Тест.Строки": sizes given as null and as 0, line constraints beside the edges they replace,
--     and a non-multiple area "Left" in the centre.
--   "Тест.Неизвестное": a control under a constraint the border layout does not know.

create table TL_MANAGERS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255));
insert into TL_MANAGERS values (1, 1, 'Платформа.Представления.РаскладчикПоБордюрам');

create table TL_PROPS (ID integer not null primary key, ITEM_ID integer, VALUE_ varchar(255));
insert into TL_PROPS values (1, 1, 'NORTH');
insert into TL_PROPS values (2, 2, 'WEST');
insert into TL_PROPS values (3, 3, 'CENTER');
insert into TL_PROPS values (4, 4, 'SOUTH');
insert into TL_PROPS values (5, 5, 'BEFORE_LINE_BEGINS');
insert into TL_PROPS values (6, 6, 'BEFORE_FIRST_LINE');
insert into TL_PROPS values (7, 7, 'НЕТАКОГО');

create table TL_LAYOUTS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), MANAGER_ID integer);
insert into TL_LAYOUTS values (1, 1, 'Тест.РабочееМесто', 1);
insert into TL_LAYOUTS values (2, 2, 'Тест.Навигатор', 1);
insert into TL_LAYOUTS values (3, 3, 'Тест.Цикл', 1);
insert into TL_LAYOUTS values (4, 4, 'Тест.Элементы', 7);
insert into TL_LAYOUTS values (5, 5, 'Тест.Строки', 1);
insert into TL_LAYOUTS values (6, 6, 'Тест.Неизвестное', 1);

create table TL_ITEMS (ID integer not null primary key, ITEM_ID integer, LAYOUT_ID integer, NAME varchar(255),
  KIND integer, CLASS_NAME varchar(255), SOURCE_NAME varchar(255), CONTAINER_ID integer, PROPERTY_ID integer,
  MIN_W integer, MIN_H integer, MAX_W integer, MAX_H integer, PREF_W integer, PREF_H integer,
  MULTIPLE_ integer, ALIGN_X double precision, ALIGN_Y double precision);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, MIN_H, PREF_H, ALIGN_X)
  values (1, 11, 1, 'Заголовок', 0, 'TPanel', 'Тест', 1, 0, 40, 0);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, CONTAINER_ID, PROPERTY_ID, PREF_W)
  values (2, 12, 1, 'Навигатор', 1, 'TPanel', 'Тест', 2, 2, 200);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, PROPERTY_ID, MULTIPLE_)
  values (3, 13, 1, 'Содержимое', 2, 3, 0);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, PREF_H)
  values (4, 14, 1, 'Строка', 0, 'TPanel', 'Тест', 4, 22);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (5, 21, 2, 'Список', 0, 'TLabel', 'Тест', 3);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, PROPERTY_ID, MULTIPLE_, ALIGN_X)
  values (6, 22, 2, 'Left', 2, 1, 1, 0.5);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, CONTAINER_ID, PROPERTY_ID)
  values (7, 31, 3, 'Петля', 1, 'TPanel', 'Тест', 3, 3);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND) values (8, 41, 4, 'Простой', 5);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, CONTAINER_ID)
  values (9, 42, 4, 'Пустой', 1, 'TPanel', 'Тест', 99);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, MAX_W, PREF_H, ALIGN_X)
  values (10, 51, 5, 'Размеры', 0, 'TLabel', 'Тест', 4, 0, 0, 0);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID, PREF_W)
  values (11, 52, 5, 'НачалоСтроки', 0, 'TLabel', 'Тест', 5, 100);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (12, 53, 5, 'Запад', 0, 'TLabel', 'Тест', 2);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (13, 54, 5, 'Первая', 0, 'TLabel', 'Тест', 6);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (14, 55, 5, 'Север', 0, 'TLabel', 'Тест', 1);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, PROPERTY_ID, MULTIPLE_)
  values (15, 56, 5, 'Left', 2, 3, 0);
insert into TL_ITEMS (ID, ITEM_ID, LAYOUT_ID, NAME, KIND, CLASS_NAME, SOURCE_NAME, PROPERTY_ID)
  values (16, 61, 6, 'Чужое', 0, 'TLabel', 'Тест', 7);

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
