-- The demo database without the bind of a parameter's line to its parameter.
DELETE FROM DEMO_BINDS WHERE NAME = 'Платформа.ПараметрыОграничений.Параметр.СвязьПредставленияСМоделью';
