-- The binds through which a layer's workflow joins its controllers to every jump of its scheme,
-- as a project's metadata declares them (over binds_fixture.sql and state_controllers_fixture.sql).
-- The kind "ПереходСхемы" has the slots the state controllers fill; each bind connects one event
-- of its jump ("Объект") to a controller, handing it the bind's objects and the event's own:
--   "…Аспекты.ЗаписьИстории"              ПослеПерехода → "…ЗаписатьИсториюПереходов"
--   "…Права.АспектНаПереходыВнутренний"   ПроверкаДоступностиПерехода → "…Права.Обработчик"
--   "…Аспекты.КонтрольНаПереходыВнутренний" ПроверкаНаКомандуПерехода → the three jump checks
--     (locked state field, unapproved handbook records, empty reject cause)

insert into BIND_TYPES values (10, 1400, 'ПереходСхемы');
insert into BIND_OBJECT_NAMES values (10, 1401, 'СхемаСостояний', 1400);
insert into BIND_OBJECT_NAMES values (11, 1402, 'Слой', 1400);
insert into BIND_OBJECT_NAMES values (12, 1403, 'ЛогинПользователя', 1400);
insert into BIND_OBJECT_NAMES values (13, 1404, 'АлиасСлоя', 1400);
insert into BIND_OBJECT_NAMES values (14, 1405, 'Объект', 1400);
insert into BINDS values (10, 1410, 'Платформа.Состояния.Аспекты.ЗаписьИстории', 1400);
insert into BINDS values (11, 1411, 'Платформа.Состояния.Права.АспектНаПереходыВнутренний', 1400);
insert into BINDS values (12, 1412, 'Платформа.Состояния.Аспекты.КонтрольНаПереходыВнутренний', 1400);

insert into CONTROLLER_DEFS values (1420, 1420, 'Платформа.Состояния.ЗаписатьИсториюПереходов', 0, 0);
insert into CONTROLLER_DEFS values (1421, 1421, 'Платформа.Состояния.Права.Обработчик', 0, 0);
insert into CONTROLLER_DEFS values (1422, 1422, 'Платформа.Состояния.Переходы.ПроверкаЗалоченностиПоляСостоянияДокумента', 0, 0);
insert into CONTROLLER_DEFS values (1423, 1423, 'Платформа.Состояния.Переходы.ПроверкаПринятостиСсылающихсяДокументов', 0, 0);
insert into CONTROLLER_DEFS values (1424, 1424, 'Платформа.Состояния.Переходы.ПолеПричинаОтклоненияПроверитьНаЗаполненность', 0, 0);

-- Parameters (ID, ИД, name, type, direction 0 in / 1 out, default, required, controller).
insert into CONTROLLER_PARAMS values (1430, 1430, 'СхемаСостояний', 'Объект', 0, null, 0, 1420);
insert into CONTROLLER_PARAMS values (1431, 1431, 'Переход', 'Объект', 0, null, 0, 1420);
insert into CONTROLLER_PARAMS values (1432, 1432, 'Документ', 'Объект', 0, null, 0, 1420);
insert into CONTROLLER_PARAMS values (1433, 1433, 'Слой', 'Объект', 0, null, 0, 1420);
insert into CONTROLLER_PARAMS values (1434, 1434, 'ЛогинПользователя', 'Объект', 0, null, 0, 1420);
insert into CONTROLLER_PARAMS values (1435, 1435, 'СхемаСостояний', 'Объект', 0, null, 0, 1421);
insert into CONTROLLER_PARAMS values (1436, 1436, 'Переход', 'Объект', 0, null, 0, 1421);
insert into CONTROLLER_PARAMS values (1437, 1437, 'АлиасСлоя', 'Строка', 0, null, 0, 1421);
insert into CONTROLLER_PARAMS values (1438, 1438, 'Результат', 'Логическое', 1, null, 0, 1421);
insert into CONTROLLER_PARAMS values (1439, 1439, 'Документы', 'Объект', 0, null, 0, 1422);
insert into CONTROLLER_PARAMS values (1440, 1440, 'Переход', 'Объект', 0, null, 0, 1422);
insert into CONTROLLER_PARAMS values (1441, 1441, 'Документы', 'Объект', 0, null, 0, 1423);
insert into CONTROLLER_PARAMS values (1442, 1442, 'Переход', 'Объект', 0, null, 0, 1423);
insert into CONTROLLER_PARAMS values (1443, 1443, 'Документы', 'Объект', 0, null, 0, 1424);
insert into CONTROLLER_PARAMS values (1444, 1444, 'Переход', 'Объект', 0, null, 0, 1424);

-- Connections (ID, ИД, object name, path, bind, event, controller, kind, disabled, priority, condition).
insert into HANDLER_CONNECTIONS values (1450, 1450, null, 'Объект', 1410, 'ПослеПерехода', 1420, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (1451, 1451, null, 'Объект', 1411, 'ПроверкаДоступностиПерехода', 1421, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (1452, 1452, null, 'Объект', 1412, 'ПроверкаНаКомандуПерехода', 1422, 0, 0, 3, null);
insert into HANDLER_CONNECTIONS values (1453, 1453, null, 'Объект', 1412, 'ПроверкаНаКомандуПерехода', 1423, 0, 0, 2, null);
insert into HANDLER_CONNECTIONS values (1454, 1454, null, 'Объект', 1412, 'ПроверкаНаКомандуПерехода', 1424, 0, 0, 1, null);

-- Mappings (ID, ИД, parameter, source, path, direction, converter, connection).
insert into CALLER_MAPPINGS values (1460, 1460, 1430, 'Контейнер', 'СхемаСостояний', 0, null, 1450);
insert into CALLER_MAPPINGS values (1461, 1461, 1431, 'Параметры', 'Переход', 0, null, 1450);
insert into CALLER_MAPPINGS values (1462, 1462, 1432, 'Параметры', 'Документ', 0, null, 1450);
insert into CALLER_MAPPINGS values (1463, 1463, 1433, 'Контейнер', 'Слой', 0, null, 1450);
insert into CALLER_MAPPINGS values (1464, 1464, 1434, 'Контейнер', 'ЛогинПользователя', 0, null, 1450);
insert into CALLER_MAPPINGS values (1465, 1465, 1435, 'Контейнер', 'СхемаСостояний', 0, null, 1451);
insert into CALLER_MAPPINGS values (1466, 1466, 1436, 'Параметры', 'Переход', 0, null, 1451);
insert into CALLER_MAPPINGS values (1467, 1467, 1437, 'Контейнер', 'АлиасСлоя', 0, null, 1451);
insert into CALLER_MAPPINGS values (1468, 1468, 1438, 'Параметры', 'Результат', 1, null, 1451);
insert into CALLER_MAPPINGS values (1469, 1469, 1439, 'Параметры', 'Документы', 0, null, 1452);
insert into CALLER_MAPPINGS values (1470, 1470, 1440, 'Параметры', 'Переход', 0, null, 1452);
insert into CALLER_MAPPINGS values (1471, 1471, 1441, 'Параметры', 'Документы', 0, null, 1453);
insert into CALLER_MAPPINGS values (1472, 1472, 1442, 'Параметры', 'Переход', 0, null, 1453);
insert into CALLER_MAPPINGS values (1473, 1473, 1443, 'Параметры', 'Документы', 0, null, 1454);
insert into CALLER_MAPPINGS values (1474, 1474, 1444, 'Параметры', 'Переход', 0, null, 1454);
