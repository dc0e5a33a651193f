-- The layers of reference-data change requests over their tables (schema.sql): the request
-- headers, their change rows, their field-change rows and the list of the handbooks changed
-- through requests.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2980, 'Заявки на изменение справочников', 0, 'NSI_REQUESTS', 'НСИ.Заявки.Заголовок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (29800, 2980, 'ID', 'ID', 1, 0, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29801, 2980, 'FacialAccCls', 'FacialAccCls', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29802, 2980, 'НомерЗаявки', 'REQUEST_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29803, 2980, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29804, 2980, 'НомерВерсии', 'VERSION_NO', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29805, 2980, 'AcceptDate', 'AcceptDate', 5, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29806, 2980, 'RejectDate', 'RejectDate', 5, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29807, 2980, 'Примечание', 'NOTE', 3, 2, 1024, 7);
-- The request's change rows (its own: they go with it), and the handbook it changes (named by
-- "АлиасСлоя"), edited in it: no rows of the request's own, so deleting a request leaves it alone.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29808, 2980, 'Изменения', 14, 4, 8, 'НСИ.Заявки.Изменения', 'FacialAccCls=FacialAccCls,НомерЗаявки=НомерЗаявки', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType)
  VALUES (29809, 2980, 'Редактор', 19, 4, 9, 'АлиасСлоя', 0);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2981, 'Изменения записей справочников', 0, 'NSI_CHANGES', 'НСИ.Заявки.Изменения');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (29810, 2981, 'ID', 'ID', 1, 0, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29811, 2981, 'FacialAccCls', 'FacialAccCls', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29812, 2981, 'НомерЗаявки', 'REQUEST_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29813, 2981, 'Алиас', 'ALIAS', 3, 1, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29814, 2981, 'НатуральныйКлючЗаголовка', 'HEADER_KEY', 3, 1, 1024, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29815, 2981, 'АлиасЗаголовка', 'HEADER_ALIAS', 3, 2, 255, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29816, 2981, 'НатуральныйКлюч', 'NATURAL_KEY', 3, 1, 1024, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29817, 2981, 'КонтекстЗаголовка', 'HEADER_CONTEXT', 3, 1, 2048, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29818, 2981, 'СтатусИД', 'STATUS_ID', 1, 2, 0, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29819, 2981, 'КоличествоИзмененныхЗаписейДетали', 'DETAIL_CHANGES', 1, 2, 0, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29820, 2981, 'Состояние', 'DECISION', 1, 2, 0, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29821, 2981, 'ПримечаниеАвтора', 'AUTHOR_NOTE', 3, 2, 1024, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29822, 2981, 'ПримечаниеАдминистратора', 'ADMIN_NOTE', 3, 2, 1024, 12);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29823, 2981, 'LayerVersion', 'LayerVersion', 1, 2, 0, 13);
-- When the change was written and when its request was accepted: the history of a handbook rolls
-- back accepted changes newest first.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29825, 2981, 'AcceptDate', 'ACCEPT_DATE', 11, 2, 0, 15);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29826, 2981, 'UpdateDate', 'UPDATE_DATE', 11, 2, 0, 16);
-- The field-change rows of a change row: the same request and change key.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29824, 2981, 'Детализация', 14, 4, 14, 'НСИ.Заявки.Изменения.Поля',
          'FacialAccCls=FacialAccCls,НомерЗаявки=НомерЗаявки,Алиас=Алиас,НатуральныйКлючЗаголовка=НатуральныйКлючЗаголовка,НатуральныйКлюч=НатуральныйКлюч,КонтекстЗаголовка=КонтекстЗаголовка', 2);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2982, 'Изменения полей записей справочников', 0, 'NSI_FIELD_CHANGES', 'НСИ.Заявки.Изменения.Поля');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (29830, 2982, 'ID', 'ID', 1, 0, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29831, 2982, 'FacialAccCls', 'FacialAccCls', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29832, 2982, 'НомерЗаявки', 'REQUEST_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29833, 2982, 'Алиас', 'ALIAS', 3, 1, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29834, 2982, 'НатуральныйКлючЗаголовка', 'HEADER_KEY', 3, 1, 1024, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29835, 2982, 'НатуральныйКлюч', 'NATURAL_KEY', 3, 1, 1024, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29836, 2982, 'КонтекстЗаголовка', 'HEADER_CONTEXT', 3, 1, 2048, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29837, 2982, 'ИмяПоля', 'FIELD_NAME', 3, 1, 255, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29838, 2982, 'Значение', 'NEW_VALUE', 3, 2, 2048, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29839, 2982, 'СтароеЗначение', 'OLD_VALUE', 3, 2, 2048, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29840, 2982, 'СтатусИД', 'STATUS_ID', 1, 2, 0, 10);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2983, 'Справочники, изменяемые через заявки', 0, 'NSI_HANDBOOKS', 'НСИ.Настройки.ПереченьСправочников');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Hidden) VALUES (29850, 2983, 'ID', 'ID', 1, 0, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29851, 2983, 'АлиасСлоя', 'LAYER_ALIAS', 3, 1, 255, 1);
-- "ИД": the key the handbook's handler connections name ("ИДЗаголовка"); "ИмяСхемыБлокировок": the
-- lock schema of the handbook in the object factory.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29852, 2983, 'ИД', 'COMPONENT_ID', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29853, 2983, 'ИмяСхемыБлокировок', 'LOCK_SCHEMA', 3, 2, 255, 3);
