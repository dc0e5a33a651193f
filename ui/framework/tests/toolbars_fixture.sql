-- Tool bars for the tool-bar tests, beside screendefs_fixture.sql (layer IDs from 1100).

-- bars: one with hints and three buttons stored in the order 3, 1, 2, one without buttons
create table T_BARS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 integer);
insert into T_BARS values (1, 1, 'Тест.Главная', 1);
insert into T_BARS values (2, 2, 'Тест.Пустая', 0);
insert into Layers (ID, Name, TableName, Alias) values (1100, 'ОписаниеПанелей', 'T_BARS', 'Платформа.Представления.ПанелиКнопок.ОписаниеПанелей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1101, 1100, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1102, 1100, 'Название', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1103, 1100, 'ПоказыватьПодсказки', 'F2', 1, 2, 3, 0);

-- buttons: "Нажата" 5 counts as pressed; style 1 is a check button
create table T_BUTTONS (ID integer not null primary key, ITEM_ID integer, F1 varchar(255), F2 varchar(255), F3 varchar(255),
  F4 integer, F5 integer, F6 integer, F7 integer, F8 integer);
insert into T_BUTTONS values (1, 1, 'Печать', 'Печать', 'Печать документа', 6, 0, 0, 1, 3);
insert into T_BUTTONS values (2, 2, 'Создать', 'Создать', 'Новая строка', 0, 1, 5, 1, 1);
insert into T_BUTTONS values (3, 3, 'Сохранить', 'Сохранить', 'Сохранить изменения', 2, 0, 0, 1, 2);
insert into Layers (ID, Name, TableName, Alias) values (1110, 'ОписаниеКнопок', 'T_BUTTONS', 'Платформа.Представления.ПанелиКнопок.ОписаниеКнопок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1111, 1110, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1112, 1110, 'Название', 'F1', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1113, 1110, 'Текст', 'F2', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1114, 1110, 'Подсказка', 'F3', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1115, 1110, 'Картинка', 'F4', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1116, 1110, 'Стиль', 'F5', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1117, 1110, 'Нажата', 'F6', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1118, 1110, 'СсылкаНаПанельКнопок', 'F7', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1119, 1110, 'Индекс', 'F8', 1, 2, 9, 0);
