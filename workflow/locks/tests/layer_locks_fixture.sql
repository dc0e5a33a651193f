-- The lock aspect "Платформа.Блокировки.АспектКСлою" over binds_fixture.sql: a bind of a kind with
-- the slots Объект, Модель, Путь and ГлавныйСлой (its connections are made by the tests).
insert into BIND_TYPES values (10, 10, 'АспектБлокировок');
insert into BIND_OBJECT_NAMES values (10, 10, 'Объект', 10);
insert into BIND_OBJECT_NAMES values (11, 11, 'Модель', 10);
insert into BIND_OBJECT_NAMES values (12, 12, 'Путь', 10);
insert into BIND_OBJECT_NAMES values (13, 13, 'ГлавныйСлой', 10);
insert into BINDS values (10, 910, 'Платформа.Блокировки.АспектКСлою', 10);

-- Two layers that hold each other as details (a cycle the natural-key walk must end).
insert into Layers (ID, Name, TableName, Alias) values (970, 'А', 'LayerData', 'Цикл.А');
insert into Layers (ID, Name, TableName, Alias) values (971, 'Б', 'LayerData', 'Цикл.Б');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9701, 970, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, NaturalKey) values (9702, 970, 'Ключ', 'INTFIELD00', 1, 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (9703, 970, 'Б', 14, 4, 2, 'Цикл.Б', 'Ключ=Ключ', 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9711, 971, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, NaturalKey) values (9712, 971, 'Ключ', 'INTFIELD00', 1, 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (9713, 971, 'А', 14, 4, 2, 'Цикл.А', 'Ключ=Ключ', 2);
