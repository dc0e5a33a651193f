-- Three layers for the description tests:
--   10 a versioned document layer in the shared data table, with key, value, data, reference
--      and group-header fields, a classifier with a dotted mask and natural-key positions;
--   11 a calculated layer;
--   12 a multi-budget handbook in a table of its own.
insert into Layers (ID, Name, LayerType, TableName, ReadOnly, UseVersions, MacrosName, FacialAccCls, Alias, Version, IsMultiBudget)
  values (10, 'Доходы', 1, 'LayerData', 0, 1, 'Пересчёт', 0, 'Бюджет.Доходы', 'generalized', 0);
insert into Layers (ID, Name, LayerType, TableName, Alias, IsMultiBudget)
  values (11, 'Расчёт', 2, 'CalcData', 'Бюджет.Расчёт', null);
insert into Layers (ID, Name, LayerType, TableName, Alias, IsMultiBudget)
  values (12, 'Организации', 3, 'Organizations', 'НСИ.Организации', 1);

-- Fields of layer 10 (FieldPosition gives their order).
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (101, 10, 'Год', 'Год', 'INTFIELD00', 1, 1, 10, 2, null, null, null, null, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (102, 10, 'Код', 'Код', 'INTFIELD01', 6, 1, 20, 1, '999.99.999.9', null, null, 'FacialAccCls', 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (103, 10, 'Сумма', 'Сумма', 'FLOATFIELD00', 2, 2, 30, null, 'n10.2', null, null, null, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (104, 10, 'Итог', 'Итог', 'FLOATFIELD01', 4, 3, 40, 0, null, 'max', null, null, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (105, 10, 'Примечание', 'Примечание', 'STRFIELD10', 3, 4, 50, null, null, null, null, null, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (106, 10, 'Организация', 'Организация', 'INTFIELD02', 13, 1, 60, 3, null, null, null, 'НСИ.Организации', 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (107, 10, 'ИНН', 'ИНН', 'STRFIELD11', 3, 2, 70, null, null, 'max', 106, null, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (108, 10, 'Наименование', 'Наименование', 'STRFIELD12', 3, 4, 80, null, null, null, 106, null, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, NaturalKey, Mask, AggregateFunc, LinkedField, ClsName, ReadOnly, Hidden)
  values (109, 10, 'Раздел', 'Раздел', null, 1, 5, 20000000, null, null, null, null, null, 0, 0);

-- Fields of layers 11 and 12.
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (201, 11, 'Показатель', 'INTFIELD00', 1, 1, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (301, 12, 'Наименование', 'Name', 3, 4, 10);

-- Control rules: one for all tasks, one for task 7 only.
insert into LayerNeedControl (ID, LayerRef, ControlRef, TaskRef) values (1, 10, 500, null);
insert into LayerNeedControl (ID, LayerRef, ControlRef, TaskRef) values (2, 10, 501, 7);

-- Texts kept beside the layer and one of its fields.
insert into LayerBlobs (ID, RecordID, ValueIndex, ValueData) values (1, 10, 0, 'Описание слоя');
insert into LayerBlobs (ID, RecordID, ValueIndex, ValueData) values (2, 103, 0, 'Сумма по строке');
