-- Records of another layer referring to the requests of state_controllers_fixture.sql, found
-- through the field and layer metadata the link finder reads:
--   1370 "Платформа.Слои.ОписанияПолей", 1371 "Платформа.Слои.ОписанияСлоев" (over LayerFields
--        and Layers themselves)
--   1372 "Тест.Платежи": Заявка, a reference (13, role 5) to "Заявки" whose sub-field НомерЗаявки
--        copies the request's Номер; a payment refers to request 1, a rejected one to request 2.
-- The stub layers handbook of controllers_fixture.sql (610) gives way to the one over Layers.
delete from LayerFields where RecordIndex = 610;
delete from Layers where ID = 610;
insert into Layers (ID, Name, TableName, Alias) values (1370, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13700, 1370, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13701, 1370, 'СлойИД', 'RecordIndex', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13702, 1370, 'ИмяПоля', 'FieldName', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13703, 1370, 'ТипПоля', 'FieldType', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13704, 1370, 'ИмяСубТипа', 'ClsName', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13705, 1370, 'РольПоля', 'FieldRole', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13706, 1370, 'ГлавноеПолеИД', 'LinkedField', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13707, 1370, 'ТипРазыменовки', 'LinkedName', 3, 2, 7, 255);
insert into Layers (ID, Name, TableName, Alias) values (1371, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13710, 1371, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13711, 1371, 'АлиасСлоя', 'Alias', 3, 2, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13714, 1371, 'Наименование', 'Name', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13712, 1371, 'Многоверсионный', 'UseVersions', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13713, 1371, 'ТаблицаБД', 'TableName', 3, 2, 3, 255);

insert into Layers (ID, Name, TableName, Alias) values (1372, 'Платежи', 'LayerData', 'Тест.Платежи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13720, 1372, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) values (13721, 1372, 'Заявка', 'INTFIELD05', 13, 5, 1, 'Заявки', 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, LinkedField, LinkedName) values (13722, 1372, 'НомерЗаявки', 'INTFIELD06', 1, 1, 2, 13721, 'Номер');
insert into LayerData (ID, LayerRef, INTFIELD06, RejectDate) values (401, 1372, 1, null);
insert into LayerData (ID, LayerRef, INTFIELD06, RejectDate) values (402, 1372, 2, '2026-01-01');
