-- Added to the demo database (db/demo.sql), which defines the three layers of older panels, by
-- the older panel's tests: their assemblies.

-- "Тест.Сборка" (12): four parameters whose positions are not in the order of their definitions
-- (by name: А 5, Б 2, В 2, Г 1); "А" names a style. "Тест.Дубли" (13): two parameters of one name
-- and one whose own metadata handler listens to its set-value event.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (1, 12, 'Тест.Сборка');
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (2, 13, 'Тест.Дубли');
-- "Тест.Отбор" (14): the expense layer's year (an integer) and code (a string) as its fields'
-- parameters; the year comes with a value, the code is typed in. Their positions (0, 2) leave
-- room for the year's restriction-type row.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (3, 14, 'Тест.Отбор');
INSERT INTO OLD_PARAM_STYLES VALUES (1, 301, 'Многоточие', 'ebsEllipsis,ebsCheck', 'poPickListNames');
INSERT INTO OLD_PARAM_DEFS VALUES (1, 201, 'Сумма', 'Б', '10', 1, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 12, '=');
INSERT INTO OLD_PARAM_DEFS VALUES (2, 202, 'Текст', 'А', 'abc', 3, 1, 'm', 5, 1, 1, 1, 7, 'x=1,y=2', 301, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (3, 203, 'Флаг', 'В', NULL, 7, 0, NULL, 2, 0, 0, 0, 0, NULL, NULL, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (4, 204, 'Дата', 'Г', NULL, 5, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (5, 211, 'Первый', 'Дубль', '1', 1, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 13, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (6, 212, 'Второй', 'Дубль', '2', 1, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 13, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (8, 214, 'Год', '$Layer.Год', '2026', 1, 0, NULL, 0, 1, 1, 0, 0, NULL, NULL, 14, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (9, 215, 'Код', '$Layer.КБК', NULL, 3, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 14, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (7, 213, 'Слушаемый', 'Слушаемый', NULL, 3, 0, NULL, 3, 1, 1, 0, 0, NULL, NULL, 13, NULL);

INSERT INTO DEMO_CONTROLLERS VALUES (11, 11, 'Тест.Старая.Запись', 0, 0);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (11, 9311, '', '', 213, 'УстановитьЗначениеПараметра', 11, 0, 0, 0, NULL);
