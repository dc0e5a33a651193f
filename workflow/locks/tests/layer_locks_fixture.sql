-- The lock aspect "Платформа.Блокировки.АспектКСлою" over binds_fixture.sql: a bind of a kind with
-- the slots Объект, Модель, Путь and ГлавныйСлой (its connections are made by the tests).
insert into BIND_TYPES values (10, 10, 'АспектБлокировок');
insert into BIND_OBJECT_NAMES values (10, 10, 'Объект', 10);
insert into BIND_OBJECT_NAMES values (11, 11, 'Модель', 10);
insert into BIND_OBJECT_NAMES values (12, 12, 'Путь', 10);
insert into BIND_OBJECT_NAMES values (13, 13, 'ГлавныйСлой', 10);
insert into BINDS values (10, 910, 'Платформа.Блокировки.АспектКСлою', 10);
