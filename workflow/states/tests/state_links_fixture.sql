-- Records of another layer referring to the requests of state_controllers_fixture.sql, found
-- through the field and layer metadata the link finder reads (links_metadata_fixture.sql):
--   1372 "Тест.Платежи": Заявка, a reference (13, role 5) to "Заявки" whose sub-field НомерЗаявки
--        copies the request's Номер; a payment refers to request 1, a rejected one to request 2.
-- The stub layers handbook of controllers_fixture.sql (610) gives way to the one over Layers (991).
delete from LayerFields where RecordIndex = 610;
delete from Layers where ID = 610;

insert into Layers (ID, Name, TableName, Alias) values (1372, 'Платежи', 'LayerData', 'Тест.Платежи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13720, 1372, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) values (13721, 1372, 'Заявка', 'INTFIELD05', 13, 5, 1, 'Заявки', 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, LinkedField, LinkedName) values (13722, 1372, 'НомерЗаявки', 'INTFIELD06', 1, 1, 2, 13721, 'Номер');
insert into LayerData (ID, LayerRef, INTFIELD06, RejectDate) values (401, 1372, 1, null);
insert into LayerData (ID, LayerRef, INTFIELD06, RejectDate) values (402, 1372, 2, '2026-01-01');

-- Requests resting on normative acts: "Тест.Основания" (1374) refer to the acts "Тест.НПА" (1373)
-- by a reference whose sub-field НомерНПА copies the act's Номер; the requests "Тест.ЗаявкиНПА"
-- (1375) are details (14, role 5) of a basis, found by ID=ОснованиеИД. Act 1 is the basis of 511,
-- which requests 521 (under review) and 522 (approved) rest on; act 2 of 512, request 523.
-- Scheme 4 "НПА": На рассмотрении 41 → (Отклонить 1004) → Отклонена 42; Одобрена 43; the action
-- "Отклонение" over Отклонить.
insert into WF_SCHEMES values (4, 4, 'НПА');
insert into WF_STATES values (41, 41, 'На рассмотрении', 4, null);
insert into WF_STATES values (42, 42, 'Отклонена', 4, null);
insert into WF_STATES values (43, 43, 'Одобрена', 4, null);
insert into WF_JUMPS values (41, 1004, 'Отклонить', 4, 41, 42);
insert into WF_ACTIONS values (41, 1015, 'Отклонение', 0, null, null, null, 0, 0, null, 10, 4);
insert into WF_ACTION_JUMPS values (41, 1046, 1015, 1004);

insert into Layers (ID, Name, TableName, Alias) values (1373, 'НПА', 'LayerData', 'Тест.НПА');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13730, 1373, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13731, 1373, 'Номер', 'INTFIELD00', 1, 1, 1);
insert into Layers (ID, Name, TableName, Alias) values (1374, 'Основания', 'LayerData', 'Тест.Основания');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13740, 1374, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, ClsName, AggregationType) values (13741, 1374, 'НПА', 'INTFIELD05', 13, 5, 1, 'Тест.НПА', 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, LinkedField, LinkedName) values (13742, 1374, 'НомерНПА', 'INTFIELD07', 1, 1, 2, 13741, 'Номер');
insert into Layers (ID, Name, TableName, Alias) values (1375, 'ЗаявкиНПА', 'LayerData', 'Тест.ЗаявкиНПА');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13750, 1375, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName) values (13751, 1375, 'Основание', 14, 5, 1, 'Тест.Основания', 'ID=ОснованиеИД');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13752, 1375, 'ОснованиеИД', 'INTFIELD08', 1, 1, 2);
insert into LayerData (ID, LayerRef, INTFIELD00) values (501, 1373, 1);
insert into LayerData (ID, LayerRef, INTFIELD00) values (502, 1373, 2);
insert into LayerData (ID, LayerRef, INTFIELD07) values (511, 1374, 1);
insert into LayerData (ID, LayerRef, INTFIELD07) values (512, 1374, 2);
insert into LayerData (ID, LayerRef, INTFIELD08, DocStateRef) values (521, 1375, 511, 41);
insert into LayerData (ID, LayerRef, INTFIELD08, DocStateRef) values (522, 1375, 511, 43);
insert into LayerData (ID, LayerRef, INTFIELD08, DocStateRef) values (523, 1375, 512, 41);
