<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>tamers2</name>
    <message>
        <source>Тамерс2 - Конфигуратор</source>
        <translation>Tamers2 Configurator</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ошибка чтения файла</source>
        <translation>File read error</translation>
    </message>
    <message>
        <source>Ошибка записи файла</source>
        <translation>File write error</translation>
    </message>
    <message>
        <source>Ошибка открытия порта</source>
        <translation>Port open error</translation>
    </message>
    <message>
        <source>Прибор не отвечает</source>
        <translation>The instrument does not answer</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Читать из файла</source>
        <translation>Read from file</translation>
    </message>
    <message>
        <source>Сохранить в файл</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>Читать из прибора</source>
        <translation>Read from instrument</translation>
    </message>
    <message>
        <source>Записать в прибор</source>
        <translation>Write to instrument</translation>
    </message>
    <message>
        <source>Время в приборе</source>
        <translation>Instrument time</translation>
    </message>
    <message>
        <source>Сохранить полный снимок</source>
        <translation>Save full snapshot</translation>
    </message>
    <message>
        <source>Сделать полный снимок прибора</source>
        <translation>Take a full snapshot of the instrument</translation>
    </message>
    <message>
        <source>Установить время</source>
        <translation>Set time</translation>
    </message>
    <message>
        <source>Действие не завершено</source>
        <translation>The action was not completed</translation>
    </message>
    <message>
        <source>Время и дата установлены</source>
        <translation>Time and date set</translation>
    </message>
    <message>
        <source>Версия прибора не поддерживает это действие</source>
        <translation>The instrument&apos;s version does not support this action</translation>
    </message>
    <message>
        <source> не существует в этой версии прибора</source>
        <translation> does not exist in this version of the instrument</translation>
    </message>
    <message>
        <source>№ ст</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>  Текст</source>
        <translation>  Text</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>файлы для печати</source>
        <translation>receipt files</translation>
    </message>
    <message>
        <source>файлы внешней индикации</source>
        <translation>external indicator files</translation>
    </message>
    <message>
        <source>двоичные файлы</source>
        <translation>binary files</translation>
    </message>
    <message>
        <source>текстовые файлы</source>
        <translation>text files</translation>
    </message>
    <message>
        <source>Версия программы</source>
        <translation>Program version</translation>
    </message>
    <message>
        <source>копий</source>
        <translation>copies</translation>
    </message>
    <message>
        <source>пустых строк в конце</source>
        <translation>blank lines at the end</translation>
    </message>
    <message>
        <source>пустых строк в начале</source>
        <translation>blank lines at the start</translation>
    </message>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>Внеш.инд</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>Измерения</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Общая информация</source>
        <translation>General information</translation>
    </message>
    <message>
        <source>Настройка внешней индикации</source>
        <translation>External indicator settings</translation>
    </message>
    <message>
        <source>№ гр.</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Температура</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Жир</source>
        <translation>Fat</translation>
    </message>
    <message>
        <source>СОМО</source>
        <translation>SNF</translation>
    </message>
    <message>
        <source>Плотность</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>Белок</source>
        <translation>Protein</translation>
    </message>
    <message>
        <source>Доб.вода</source>
        <translation>Added water</translation>
    </message>
    <message>
        <source>Лактоза</source>
        <translation>Lactose</translation>
    </message>
    <message>
        <source>Соли</source>
        <translation>Salts</translation>
    </message>
    <message>
        <source>СМО</source>
        <translation>TS</translation>
    </message>
    <message>
        <source>Т.замерзания</source>
        <translation>Freezing pt.</translation>
    </message>
    <message>
        <source>Ст.гомогенизации</source>
        <translation>Homogenization</translation>
    </message>
    <message>
        <source>Вых.сигнал</source>
        <translation>Out. signal</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>&lt;Измерение&gt;</source>
        <translation>&lt;Measurement&gt;</translation>
    </message>
    <message>
        <source>&lt;Температура&gt;</source>
        <translation>&lt;Temperature&gt;</translation>
    </message>
    <message>
        <source>&lt;Жир&gt;</source>
        <translation>&lt;Fat&gt;</translation>
    </message>
    <message>
        <source>&lt;СОМО&gt;</source>
        <translation>&lt;SNF&gt;</translation>
    </message>
    <message>
        <source>&lt;Плотность&gt;</source>
        <translation>&lt;Density&gt;</translation>
    </message>
    <message>
        <source>&lt;Белок&gt;</source>
        <translation>&lt;Protein&gt;</translation>
    </message>
    <message>
        <source>&lt;Доб.вода&gt;</source>
        <translation>&lt;Added water&gt;</translation>
    </message>
    <message>
        <source>&lt;Лактоза&gt;</source>
        <translation>&lt;Lactose&gt;</translation>
    </message>
    <message>
        <source>&lt;Соли&gt;</source>
        <translation>&lt;Salts&gt;</translation>
    </message>
    <message>
        <source>&lt;СМО&gt;</source>
        <translation>&lt;TS&gt;</translation>
    </message>
    <message>
        <source>&lt;Т.замерзания&gt;</source>
        <translation>&lt;Freezing pt.&gt;</translation>
    </message>
    <message>
        <source>&lt;Ст.гомогенизации&gt;</source>
        <translation>&lt;Homogenization&gt;</translation>
    </message>
    <message>
        <source>&lt;Вых.сигнал&gt;</source>
        <translation>&lt;Out. signal&gt;</translation>
    </message>
    <message>
        <source>&lt;Конец чека&gt;</source>
        <translation>&lt;Receipt end&gt;</translation>
    </message>
    <message>
        <source>Шаблон чека не помещается в память прибора, строка </source>
        <translation>The receipt template does not fit into the instrument&apos;s memory, row </translation>
    </message>
    <message>
        <source>Нет прав на порт: добавьте пользователя в группу dialout (sudo usermod -aG dialout $USER) и войдите в систему заново</source>
        <translation>No permission for the port: add the user to the group dialout (sudo usermod -aG dialout $USER) and log in again</translation>
    </message>
    <message>
        <source>осталось</source>
        <translation>remaining</translation>
    </message>
    <message>
        <source>Имитатор прибора</source>
        <translation>Simulated instrument</translation>
    </message>
    <message>
        <source>пример</source>
        <translation>example</translation>
    </message>
    <message>
        <source>В приборе теперь частично записанный шаблон чека: запишите его снова</source>
        <translation>The instrument now holds a partly written receipt template: write it again</translation>
    </message>
    <message>
        <source>В приборе теперь частично записанные настройки внешней индикации: запишите их снова</source>
        <translation>The instrument now holds partly written external indicator settings: write them again</translation>
    </message>
    <message>
        <source>Действие остановлено оператором</source>
        <translation>Stopped by the operator</translation>
    </message>
    <message>
        <source>Файл %1 — не шаблон чека, записанный программой; ничего не загружено</source>
        <translation>File %1 is not a receipt template written by the program; nothing was loaded</translation>
    </message>
    <message>
        <source>В файле %1 нет настроек внешней индикации, записанных программой; ничего не загружено</source>
        <translation>File %1 holds no external indicator settings written by the program; nothing was loaded</translation>
    </message>
    <message>
        <source>Файл %1 — не таблица измерений, сохранённая программой; в историю ничего не добавлено</source>
        <translation>File %1 is not a measurement table saved by the program; nothing was added to the history</translation>
    </message>
    <message>
        <source>Файл %1, строка %2: не таблица измерений, сохранённая программой; в историю ничего не добавлено</source>
        <translation>File %1, line %2: not a measurement table saved by the program; nothing was added to the history</translation>
    </message>
    <message>
        <source>В снимке %1 нет архива измерений; в историю ничего не добавлено</source>
        <translation>Snapshot %1 holds no measurement archive; nothing was added to the history</translation>
    </message>
    <message>
        <source>Файл %1 не подходит: нужен файл с расширением .%2</source>
        <translation>File %1 does not fit: a file ending in .%2 is needed</translation>
    </message>
    <message>
        <source>Запись в прибор не завершена. Прервать?</source>
        <translation>The write to the instrument is not finished. Stop it?</translation>
    </message>
    <message>
        <source>Ни в одной строке нет метки &lt;Конец чека&gt;: в прибор уйдут все 49 строк, пустые тоже. Продолжить?</source>
        <translation>No row holds the mark &lt;Receipt end&gt;: all 49 rows will go to the instrument, blank ones too. Go on?</translation>
    </message>
    <message>
        <source>Символ «%1» нельзя напечатать: его нет в кодовой странице 866</source>
        <translation>The character «%1» cannot be printed: code page 866 does not hold it</translation>
    </message>
    <message>
        <source>Номер прибора: целое число от 0 до 65535</source>
        <translation>Instrument number: a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>Введите номер прибора: целое число от 0 до 65535</source>
        <translation>Enter the instrument number: a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>Порт %1 не найден: проверьте, что кабель подключён, и выберите порт заново</source>
        <translation>Port %1 was not found: check that the cable is plugged in, and choose the port again</translation>
    </message>
    <message>
        <source>Порт %1 занят другой программой: закройте её и повторите</source>
        <translation>Port %1 is in use by another program: close it and try again</translation>
    </message>
    <message>
        <source>Нет прав на порт %1</source>
        <translation>No permission for port %1</translation>
    </message>
    <message>
        <source>Порт %1 не открылся</source>
        <translation>Port %1 did not open</translation>
    </message>
    <message>
        <source>Прибор № %1 не ответил на порту %2: проверьте кабель, порт и номер прибора</source>
        <translation>Instrument No. %1 did not answer on port %2: check the cable, the port and the instrument number</translation>
    </message>
    <message>
        <source>На порту %1 ответил прибор № %2, а не № %3: проверьте номер прибора</source>
        <translation>Instrument No. %2 answered on port %1, not No. %3: check the instrument number</translation>
    </message>
    <message>
        <source>Связь на порту %1 прервалась во время обмена с прибором № %2: проверьте кабель</source>
        <translation>The line on port %1 broke off during the exchange with instrument No. %2: check the cable</translation>
    </message>
    <message>
        <source>Прибор № %1 на порту %2 дал неверный ответ</source>
        <translation>Instrument No. %1 on port %2 gave a wrong reply</translation>
    </message>
    <message>
        <source>Прибор № %1 на порту %2 подтвердил не те байты, что ему были посланы</source>
        <translation>Instrument No. %1 on port %2 confirmed other bytes than it was sent</translation>
    </message>
    <message>
        <source>Шаблон чека записан в прибор № %1 (%2)</source>
        <translation>Receipt template written to instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Настройки внешней индикации записаны в прибор № %1 (%2)</source>
        <translation>External indicator settings written to instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Шаблон чека прочитан из прибора № %1 (%2)</source>
        <translation>Receipt template read from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Настройки внешней индикации прочитаны из прибора № %1 (%2)</source>
        <translation>External indicator settings read from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Версия программы прочитана из прибора № %1 (%2)</source>
        <translation>Program version read from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Измерения прочитаны из прибора № %1 (%2)</source>
        <translation>Measurements read from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Полный снимок прочитан из прибора № %1 (%2)</source>
        <translation>Full snapshot read from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>%1 за %2 с</source>
        <translation>%1 in %2 s</translation>
    </message>
    <message>
        <source>прибор № %1 (%2)</source>
        <translation>instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Время и дата установлены в приборе № %1 (%2)</source>
        <translation>Time and date set in instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Сохранено в файл %1</source>
        <translation>Saved to file %1</translation>
    </message>
    <message>
        <source>Прочитано из файла %1</source>
        <translation>Read from file %1</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Найти прибор</source>
        <translation>Find instrument</translation>
    </message>
    <message>
        <source>Поиск прибора</source>
        <translation>Finding instruments</translation>
    </message>
    <message>
        <source>Номера с</source>
        <translation>Numbers from</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Искать</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Код версии</source>
        <translation>Version code</translation>
    </message>
    <message>
        <source>Опрошено</source>
        <translation>Asked</translation>
    </message>
    <message>
        <source>из</source>
        <translation>of</translation>
    </message>
    <message>
        <source>Ни один номер не ответил</source>
        <translation>No number answered</translation>
    </message>
    <message>
        <source>Выберите прибор двойным щелчком или кнопкой «Выбрать»</source>
        <translation>Choose an instrument by a double click or with «Choose»</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Номер прибора можно узнать кнопкой «Найти прибор»</source>
        <translation>The instrument&apos;s number can be found with «Find instrument»</translation>
    </message>
    <message>
        <source>Открыть снимок…</source>
        <translation>Open snapshot…</translation>
    </message>
    <message>
        <source>Восстановить…</source>
        <translation>Restore…</translation>
    </message>
    <message>
        <source>Восстановить в прибор</source>
        <translation>Restore to the instrument</translation>
    </message>
    <message>
        <source>Резервные копии, сохранённые перед каждой записью, или снимок из файла</source>
        <translation>Backups kept before every write, or a snapshot from a file</translation>
    </message>
    <message>
        <source>Снимок из файла…</source>
        <translation>Snapshot from file…</translation>
    </message>
    <message>
        <source>№ прибора</source>
        <translation>Instrument No.</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Шаблон чека</source>
        <translation>Receipt template</translation>
    </message>
    <message>
        <source>Внешняя индикация</source>
        <translation>External indicators</translation>
    </message>
    <message>
        <source>Установить время прибора</source>
        <translation>Set the instrument&apos;s time</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Восстановить из: %1</source>
        <translation>Restore from: %1</translation>
    </message>
    <message>
        <source>снимок</source>
        <translation>snapshot</translation>
    </message>
    <message>
        <source>Снимок</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>%1, файл от %2</source>
        <translation>%1, file of %2</translation>
    </message>
    <message>
        <source>Открыт снимок %1 от %2, версия программы %3</source>
        <translation>Opened snapshot %1 of %2, program version %3</translation>
    </message>
    <message>
        <source>спешит на %1</source>
        <translation>%1 fast</translation>
    </message>
    <message>
        <source>отстаёт на %1</source>
        <translation>%1 slow</translation>
    </message>
    <message>
        <source>идёт точно</source>
        <translation>on time</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 мин %2 с</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 ч %2 мин</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 сут. %2 ч</source>
        <translation>%1 d %2 h</translation>
    </message>
    <message>
        <source>Выбран прибор № %1 на порту %2, код версии %3</source>
        <translation>Chose instrument No. %1 on port %2, version code %3</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Версия конфигуратора</source>
        <translation>Configurator version</translation>
    </message>
    <message>
        <source>Сравнить…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>снимки и файлы страниц</source>
        <translation>snapshots and page files</translation>
    </message>
    <message>
        <source>Сравнение: %1</source>
        <translation>Comparison: %1</translation>
    </message>
    <message>
        <source>В окне</source>
        <translation>In the window</translation>
    </message>
    <message>
        <source>Что</source>
        <translation>What</translation>
    </message>
    <message>
        <source>Окно и файл %1 не содержат ни одной общей области: сравнивать нечего</source>
        <translation>The window and file %1 have no region in common: there is nothing to compare</translation>
    </message>
    <message>
        <source>Окно и файл %1 совпадают во всём, что есть у обоих</source>
        <translation>The window and file %1 agree in everything both hold</translation>
    </message>
    <message>
        <source>Окно и файл %1 различаются: %2</source>
        <translation>The window and file %1 differ: %2</translation>
    </message>
    <message>
        <source>совпадает</source>
        <translation>same</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Часы прибора</source>
        <translation>Instrument clock</translation>
    </message>
    <message>
        <source>Чек</source>
        <translation>Receipt</translation>
    </message>
    <message>
        <source>строк: %1</source>
        <translation>lines: %1</translation>
    </message>
    <message>
        <source>строка %1 добавлена</source>
        <translation>row %1 added</translation>
    </message>
    <message>
        <source>строка %1 удалена</source>
        <translation>row %1 removed</translation>
    </message>
    <message>
        <source>строка %1 изменена</source>
        <translation>row %1 changed</translation>
    </message>
    <message>
        <source>различается байтов, не видимых на странице: %1</source>
        <translation>bytes that differ but the page does not show: %1</translation>
    </message>
    <message>
        <source>Внешние индикаторы</source>
        <translation>External indicators</translation>
    </message>
    <message>
        <source>Индикатор %1</source>
        <translation>Indicator %1</translation>
    </message>
    <message>
        <source>не задан</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>Архив измерений</source>
        <translation>Measurement archive</translation>
    </message>
    <message>
        <source>поля</source>
        <translation>fields</translation>
    </message>
    <message>
        <source>записей в кольце</source>
        <translation>records in the ring</translation>
    </message>
    <message>
        <source>последняя запись</source>
        <translation>last record</translation>
    </message>
    <message>
        <source>архива нет</source>
        <translation>no archive</translation>
    </message>
    <message>
        <source>различается записей: %1</source>
        <translation>records that differ: %1</translation>
    </message>
    <message>
        <source>записи не сопоставить: поля различаются</source>
        <translation>records cannot be matched: the fields differ</translation>
    </message>
    <message>
        <source>Остальная память</source>
        <translation>Other memory</translation>
    </message>
    <message>
        <source>адреса %1–%2</source>
        <translation>addresses %1–%2</translation>
    </message>
    <message>
        <source>различается: %1</source>
        <translation>differ: %1</translation>
    </message>
    <message>
        <source>только здесь: %1</source>
        <translation>only here: %1</translation>
    </message>
    <message>
        <source>Взять в редактор</source>
        <translation>Take into the editor</translation>
    </message>
    <message>
        <source>Страница «%1» из файла %2 взята в редактор</source>
        <translation>Page «%1» from file %2 taken into the editor</translation>
    </message>
    <message>
        <source>Свободная программа: GNU GPL версии 3 или любой более поздней</source>
        <translation>Free software: GNU GPL version 3 or any later version</translation>
    </message>
    <message>
        <source>Построена на Qt %1 (GNU LGPL 3; Qt Charts — GNU GPL 3)</source>
        <translation>Built on Qt %1 (GNU LGPL 3; Qt Charts: GNU GPL 3)</translation>
    </message>
    <message>
        <source>Тексты лицензий</source>
        <translation>Licence texts</translation>
    </message>
    <message>
        <source>копия</source>
        <translation>copy</translation>
    </message>
    <message>
        <source>копии</source>
        <translation>copies</translation>
    </message>
    <message>
        <source>32 знака (58 мм)</source>
        <translation>32 characters (58 mm)</translation>
    </message>
    <message>
        <source>42 знака (80 мм)</source>
        <translation>42 characters (80 mm)</translation>
    </message>
    <message>
        <source>48 знаков (80 мм)</source>
        <translation>48 characters (80 mm)</translation>
    </message>
    <message>
        <source>Строка длиннее бумаги: %1 зн. при ширине %2 зн.</source>
        <translation>Line wider than the paper: %1 characters on a paper of %2</translation>
    </message>
    <message>
        <source>Вставить строку</source>
        <translation>Insert row</translation>
    </message>
    <message>
        <source>Удалить строки</source>
        <translation>Delete rows</translation>
    </message>
    <message>
        <source>Переместить вверх</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Переместить вниз</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Копировать строки</source>
        <translation>Copy rows</translation>
    </message>
    <message>
        <source>Вставить скопированные строки</source>
        <translation>Paste copied rows</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Нет места для новых строк: в шаблоне не больше 49 строк</source>
        <translation>No room for new rows: the template holds at most 49 rows</translation>
    </message>
    <message>
        <source>Строки от метки &lt;Конец чека&gt; вниз не печатаются: вставьте строку выше (Insert)</source>
        <translation>Rows from the mark &lt;Receipt end&gt; down are not printed: insert a row above it (Insert)</translation>
    </message>
    <message>
        <source>Страница не меняется, пока идёт обмен с прибором</source>
        <translation>The page does not change while an exchange with the instrument runs</translation>
    </message>
    <message>
        <source>%1/%2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>График</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>без второго</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Сохранить график…</source>
        <translation>Save chart…</translation>
    </message>
    <message>
        <source>изображения PNG или SVG</source>
        <translation>PNG or SVG images</translation>
    </message>
    <message>
        <source>Нет измерений для графика</source>
        <translation>No measurements to chart</translation>
    </message>
    <message>
        <source>График сохранён в файл %1</source>
        <translation>Chart saved to file %1</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>с %1 по %2</source>
        <translation>from %1 to %2</translation>
    </message>
    <message>
        <source>Измерение № %1</source>
        <translation>Measurement No. %1</translation>
    </message>
    <message>
        <source>не прочитано</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>Сервер порта %1 не найден: проверьте имя или адрес сервера</source>
        <translation>The server of port %1 was not found: check the server&apos;s name or address</translation>
    </message>
    <message>
        <source>Сервер порта %1 отказал в соединении: проверьте номер порта и что линию не занимает другая программа</source>
        <translation>The server of port %1 refused the connection: check the port number and that no other program holds the line</translation>
    </message>
    <message>
        <source>Сервер порта %1 не отвечает: проверьте адрес, сеть и сам сервер</source>
        <translation>The server of port %1 does not answer: check the address, the network and the server itself</translation>
    </message>
    <message>
        <source>Сервер порта %1 закрыл соединение во время обмена с прибором № %2</source>
        <translation>The server of port %1 closed the connection during the exchange with instrument No. %2</translation>
    </message>
    <message>
        <source>Сервер порта %1 не принял настройки линии (9600 бит/с, 8 бит, нечётность, 1 стоповый бит, без управления потоком): проверьте, что это сервер RFC 2217</source>
        <translation>The server of port %1 did not take the line settings (9600 bit/s, 8 bits, odd parity, 1 stop bit, no flow control): check that it is an RFC 2217 server</translation>
    </message>
    <message>
        <source>Сетевой порт (%1): сервер %2, порт %3</source>
        <translation>Network port (%1): server %2, port %3</translation>
    </message>
    <message>
        <source>Сетевой порт…</source>
        <translation>Network port…</translation>
    </message>
    <message>
        <source>Адрес сетевого порта: tcp://сервер:порт или rfc2217://сервер:порт (порт от 1 до 65535). Enter — добавить, Esc — отменить</source>
        <translation>Network port address: tcp://server:port or rfc2217://server:port (port 1 to 65535). Enter adds it, Esc cancels</translation>
    </message>
    <message>
        <source>Номер сетевого порта — от 1 до 65535</source>
        <translation>A network port number is 1 to 65535</translation>
    </message>
    <message>
        <source>Убрать %1 из списка</source>
        <translation>Remove %1 from the list</translation>
    </message>
    <message>
        <source>Сетевой порт %1 убран из списка</source>
        <translation>Network port %1 removed from the list</translation>
    </message>
    <message>
        <source>Прибор № %1 (%2)</source>
        <translation>Instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>Измерения прочитаны, но в историю не добавлены</source>
        <translation>Measurements read, but not added to the history</translation>
    </message>
    <message>
        <source>История измерений недоступна: в системе нет драйвера базы данных SQLite</source>
        <translation>The measurement history is not available: the system has no SQLite database driver</translation>
    </message>
    <message>
        <source>Не удалось открыть или создать файл истории %1: папка недоступна для записи</source>
        <translation>Could not open or create the history file %1: the folder cannot be written to</translation>
    </message>
    <message>
        <source>Файл истории %1 повреждён. Он оставлен как есть; можно начать новую историю, а старый файл останется рядом</source>
        <translation>The history file %1 is damaged. It is left as it is; a new history can be started, and the old file stays beside it</translation>
    </message>
    <message>
        <source>Файл истории %1 занят другой программой: повторите позже</source>
        <translation>The history file %1 is in use by another program: try again later</translation>
    </message>
    <message>
        <source>Нет места на диске для файла истории %1</source>
        <translation>No room on the disk for the history file %1</translation>
    </message>
    <message>
        <source>Файл истории %1 доступен только для чтения</source>
        <translation>The history file %1 is read-only</translation>
    </message>
    <message>
        <source>Файл истории %1 записан более новой версией программы</source>
        <translation>The history file %1 was written by a newer version of the program</translation>
    </message>
    <message>
        <source>Ошибка файла истории %1</source>
        <translation>History file error %1</translation>
    </message>
    <message>
        <source>Файл %1 — не история измерений этой программы; он оставлен как есть</source>
        <translation>File %1 is not a measurement history of this program; it is left as it is</translation>
    </message>
    <message>
        <source>Общая история недоступна: в системе нет драйвера базы данных PostgreSQL</source>
        <translation>The shared history is not available: the system has no PostgreSQL database driver</translation>
    </message>
    <message>
        <source>Сервер истории %1 недоступен: проверьте адрес, сеть и сам сервер. Измерения сохранены на этом компьютере и будут переданы позже</source>
        <translation>The history server %1 cannot be reached: check the address, the network and the server itself. The measurements are kept on this computer and will be sent later</translation>
    </message>
    <message>
        <source>Сервер истории %1 не принял вход: проверьте пользователя, базу данных и пароль в файле паролей PostgreSQL</source>
        <translation>The history server %1 refused the login: check the user, the database and the password in PostgreSQL&apos;s password file</translation>
    </message>
    <message>
        <source>У пользователя нет прав на таблицы истории на сервере %1: обратитесь к администратору сервера</source>
        <translation>The user has no rights to the history tables on server %1: ask the server&apos;s administrator</translation>
    </message>
    <message>
        <source>Сервер истории %1 не поддерживает шифрование (TLS), а настройка требует его</source>
        <translation>The history server %1 does not support encryption (TLS), and the setting requires it</translation>
    </message>
    <message>
        <source>Сервер истории %1 не отвечает: соединение принято, но ответа нет (сервер остановлен или перегружен). Измерения сохранены на этом компьютере и будут переданы позже</source>
        <translation>The history server %1 does not answer: the connection was accepted, but no reply came (the server is stopped or overloaded). The measurements are kept on this computer and will be sent later</translation>
    </message>
    <message>
        <source>Сертификат сервера истории %1 выдан для другого имени: укажите имя сервера так, как оно записано в его сертификате</source>
        <translation>The certificate of history server %1 was issued for another name: give the server&apos;s name as its certificate has it</translation>
    </message>
    <message>
        <source>Сертификат сервера истории %1 нечем проверить: нет файла корневого сертификата лаборатории %2</source>
        <translation>The certificate of history server %1 cannot be checked: the lab&apos;s root certificate file %2 is missing</translation>
    </message>
    <message>
        <source>Сертификату сервера истории %1 нет доверия: он не подписан сертификатом из файла %2</source>
        <translation>The certificate of history server %1 is not trusted: it is not signed by a certificate from file %2</translation>
    </message>
    <message>
        <source>Файл паролей %1 не используется: его могут прочесть другие пользователи, а PostgreSQL требует права 0600. Выполните: chmod 600 %1</source>
        <translation>The password file %1 is not used: other users can read it, and PostgreSQL requires permissions 0600. Run: chmod 600 %1</translation>
    </message>
    <message>
        <source>Сервер истории %1 занят передачей с другого компьютера: повторите позже</source>
        <translation>The history server %1 is busy with a transfer from another computer: try again later</translation>
    </message>
    <message>
        <source>На сервере истории %1 нет места</source>
        <translation>The history server %1 has no room left</translation>
    </message>
    <message>
        <source>История на сервере %1 записана более новой версией программы</source>
        <translation>The history on server %1 was written by a newer version of the program</translation>
    </message>
    <message>
        <source>Ошибка сервера истории %1</source>
        <translation>History server error %1</translation>
    </message>
    <message>
        <source>Ждут передачи на сервер: %1</source>
        <translation>Waiting to be sent to the server: %1</translation>
    </message>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Все приборы</source>
        <translation>All instruments</translation>
    </message>
    <message>
        <source>№ %1, порт %2</source>
        <translation>No. %1, port %2</translation>
    </message>
    <message>
        <source>Период</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>сегодня</source>
        <translation>today</translation>
    </message>
    <message>
        <source>неделя</source>
        <translation>week</translation>
    </message>
    <message>
        <source>месяц</source>
        <translation>month</translation>
    </message>
    <message>
        <source>всё</source>
        <translation>all</translation>
    </message>
    <message>
        <source>с – по</source>
        <translation>from – to</translation>
    </message>
    <message>
        <source>Записей нет</source>
        <translation>No records</translation>
    </message>
    <message>
        <source>Записей: %1, с %2 по %3</source>
        <translation>Records: %1, from %2 to %3</translation>
    </message>
    <message>
        <source>Начало периода (%1) позже его конца (%2): поменяйте даты местами</source>
        <translation>The period&apos;s start (%1) is later than its end (%2): swap the dates</translation>
    </message>
    <message>
        <source>Прибор № %1 теперь называется «%2»</source>
        <translation>Instrument No. %1 is now called «%2»</translation>
    </message>
    <message>
        <source>На сервер %1 передано записей: %2, из них новых: %3</source>
        <translation>Records sent to server %1: %2, of them new: %3</translation>
    </message>
    <message>
        <source>без даты: %1</source>
        <translation>without a date: %1</translation>
    </message>
    <message>
        <source>Добавлять прочитанные измерения в историю</source>
        <translation>Add the measurements read to the history</translation>
    </message>
    <message>
        <source>Читать новые измерения автоматически, каждые</source>
        <translation>Read new measurements automatically, every</translation>
    </message>
    <message>
        <source>мин</source>
        <translation>min</translation>
    </message>
    <message>
        <source>таблицы CSV или текстовые файлы</source>
        <translation>CSV tables or text files</translation>
    </message>
    <message>
        <source>снимки памяти и таблицы измерений</source>
        <translation>memory snapshots and measurement tables</translation>
    </message>
    <message>
        <source>История пополнена из прибора № %1 (%2)</source>
        <translation>History brought up to date from instrument No. %1 (%2)</translation>
    </message>
    <message>
        <source>новых записей: %1</source>
        <translation>new records: %1</translation>
    </message>
    <message>
        <source>возможно, потеряны измерения: %1</source>
        <translation>measurements may have been lost: %1</translation>
    </message>
    <message>
        <source>с %1 по %2, не менее %3 зап.</source>
        <translation>from %1 to %2, at least %3 records</translation>
    </message>
    <message>
        <source>время неизвестно</source>
        <translation>time unknown</translation>
    </message>
    <message>
        <source>Пропуски в измерениях: %1</source>
        <translation>Gaps in the measurements: %1</translation>
    </message>
    <message>
        <source>Последнее чтение: %1</source>
        <translation>Last read: %1</translation>
    </message>
    <message>
        <source>Прибор ещё не читался</source>
        <translation>The instrument has not been read yet</translation>
    </message>
    <message>
        <source>последний сбой %1: %2</source>
        <translation>last failure %1: %2</translation>
    </message>
    <message>
        <source>часы прибора: %1 с</source>
        <translation>instrument clock: %1 s</translation>
    </message>
    <message>
        <source>измерений в сутки: %1</source>
        <translation>measurements a day: %1</translation>
    </message>
    <message>
        <source>Файл %1 добавлен в историю, новых записей: %2; записи отнесены к прибору № %3</source>
        <translation>File %1 added to the history, new records: %2; the records are filed under instrument No. %3</translation>
    </message>
    <message>
        <source>Файл %1 добавлен в историю, новых записей: %2; записи отнесены к приборам № %3</source>
        <translation>File %1 added to the history, new records: %2; the records are filed under instruments No. %3</translation>
    </message>
    <message>
        <source>Начать новую историю? Повреждённый файл останется рядом под именем с датой.</source>
        <translation>Start a new history? The damaged file stays beside it under a name with the date.</translation>
    </message>
    <message>
        <source>Начата новая история; повреждённый файл сохранён как %1</source>
        <translation>A new history was started; the damaged file is kept as %1</translation>
    </message>
    <message>
        <source>Повреждённый файл истории %1 не удалось переименовать: он оставлен как есть</source>
        <translation>The damaged history file %1 could not be renamed: it is left as it is</translation>
    </message>
    <message>
        <source>Файл истории %1 не повреждён: он оставлен как есть</source>
        <translation>The history file %1 is not damaged: it is left as it is</translation>
    </message>
    <message>
        <source>В приборе № %1 (%2) нет архива измерений</source>
        <translation>Instrument No. %1 (%2) holds no measurement archive</translation>
    </message>
    <message>
        <source>Сервер %1: ждут отправки %2</source>
        <translation>Server %1: waiting to be sent %2</translation>
    </message>
    <message>
        <source>Сервер…</source>
        <translation>Server…</translation>
    </message>
    <message>
        <source>Сервер истории</source>
        <translation>History server</translation>
    </message>
    <message>
        <source>Измерения всегда сохраняются на этом компьютере и передаются на сервер PostgreSQL лаборатории, как только он доступен; на странице «История» тогда видна история всех приборов лаборатории.</source>
        <translation>Measurements are always kept on this computer and sent to the lab&apos;s PostgreSQL server as soon as it can be reached; the «History» page then shows the history of every instrument of the lab.</translation>
    </message>
    <message>
        <source>Сервер (имя или адрес)</source>
        <translation>Server (name or address)</translation>
    </message>
    <message>
        <source>База данных</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Шифрование</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>если сервер поддерживает</source>
        <translation>if the server supports it</translation>
    </message>
    <message>
        <source>обязательно</source>
        <translation>required</translation>
    </message>
    <message>
        <source>обязательно, с проверкой сертификата сервера</source>
        <translation>required, with the server&apos;s certificate checked</translation>
    </message>
    <message>
        <source>Пароль программа не хранит: он берётся из файла паролей PostgreSQL %1, строка «сервер:порт:база:пользователь:пароль».</source>
        <translation>The program keeps no password: it is taken from PostgreSQL&apos;s password file %1, a line «server:port:database:user:password».</translation>
    </message>
    <message>
        <source>Проверить связь</source>
        <translation>Check the connection</translation>
    </message>
    <message>
        <source>Проверка связи с сервером…</source>
        <translation>Checking the connection to the server…</translation>
    </message>
    <message>
        <source>Связь с сервером %1 есть, таблицы истории готовы</source>
        <translation>The server %1 can be reached, the history tables are ready</translation>
    </message>
    <message>
        <source>Без сервера</source>
        <translation>No server</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Записать в файл паролей</source>
        <translation>Write to the password file</translation>
    </message>
    <message>
        <source>Пароль для %1 записан в файл паролей %2</source>
        <translation>The password for %1 was written to the password file %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл паролей %1</source>
        <translation>Could not write the password file %1</translation>
    </message>
    <message>
        <source>Отправить сейчас</source>
        <translation>Send now</translation>
    </message>
    <message>
        <source>Эта сборка программы хранит историю только на этом компьютере: в ней нет драйвера PostgreSQL</source>
        <translation>This build of the program keeps the history on this computer only: it has no PostgreSQL driver</translation>
    </message>
    <message>
        <source>Измерения не переданы на сервер</source>
        <translation>The measurements were not sent to the server</translation>
    </message>
    <message>
        <source>Показана история этого компьютера</source>
        <translation>This computer&apos;s history is shown</translation>
    </message>
    <message>
        <source>Измерения не переданы на сервер, показана история этого компьютера</source>
        <translation>The measurements were not sent to the server; this computer&apos;s history is shown</translation>
    </message>
    <message>
        <source>Отчёт за период</source>
        <translation>Report for a period</translation>
    </message>
    <message>
        <source>вся история</source>
        <translation>the whole history</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Проб</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>Среднее</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Мин.</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Макс.</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>СКО</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Итого</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>без номера</source>
        <translation>no number</translation>
    </message>
    <message>
        <source>Стр.</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>День и группа</source>
        <translation>Day and group</translation>
    </message>
    <message>
        <source>Печать…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>Сохранить PDF…</source>
        <translation>Save PDF…</translation>
    </message>
    <message>
        <source>файлы PDF</source>
        <translation>PDF files</translation>
    </message>
    <message>
        <source>Отчёт…</source>
        <translation>Report…</translation>
    </message>
    <message>
        <source>Вне предела: %1</source>
        <translation>Outside the limit: %1</translation>
    </message>
    <message>
        <source>не менее %1</source>
        <translation>at least %1</translation>
    </message>
    <message>
        <source>не более %1</source>
        <translation>at most %1</translation>
    </message>
    <message>
        <source>Группы…</source>
        <translation>Groups…</translation>
    </message>
    <message>
        <source>Группы проб</source>
        <translation>Sample groups</translation>
    </message>
    <message>
        <source>контрольное молоко</source>
        <translation>control milk</translation>
    </message>
    <message>
        <source>Строка %1: «%2» — не номер группы (0–255)</source>
        <translation>Row %1: «%2» is not a group number (0–255)</translation>
    </message>
    <message>
        <source>Ни в одной строке нет метки &lt;Конец чека&gt;: в файл войдут все 49 строк, пустые тоже. Сохранить?</source>
        <translation>No row holds the mark &lt;Receipt end&gt;: all 49 rows will go into the file, blank ones too. Save?</translation>
    </message>
    <message>
        <source>Файл %1 не найден</source>
        <translation>File %1 was not found</translation>
    </message>
    <message>
        <source>Папка для файла %1 не найдена</source>
        <translation>The folder for file %1 was not found</translation>
    </message>
    <message>
        <source>%1 — не файл, а папка или устройство</source>
        <translation>%1 is not a file but a folder or a device</translation>
    </message>
    <message>
        <source>Нет прав на чтение файла %1</source>
        <translation>No permission to read file %1</translation>
    </message>
    <message>
        <source>Нет прав на запись файла %1: выберите другую папку</source>
        <translation>No permission to write file %1: choose another folder</translation>
    </message>
    <message>
        <source>Файл %1 не записан: на диске не хватило места или файл превысил допустимый размер; прежний файл не изменён</source>
        <translation>File %1 was not written: the disk ran out of room or the file went over the size allowed; the old file is unchanged</translation>
    </message>
    <message>
        <source>В файле %1 всего %2, а нужно не меньше %3</source>
        <translation>File %1 holds only %2, and at least %3 are needed</translation>
    </message>
    <message>
        <source>Файл %1 слишком велик: %2, а можно не больше %3</source>
        <translation>File %1 is too large: %2, and at most %3 are allowed</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1</source>
        <translation>Could not read file %1</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1; прежний файл не изменён</source>
        <translation>Could not write file %1; the old file is unchanged</translation>
    </message>
    <message>
        <source>Ответил %1</source>
        <translation>%1 answered</translation>
    </message>
    <message>
        <source>Ответили %1</source>
        <translation>%1 answered</translation>
    </message>
    <message>
        <source>Порт не выбран: выберите порт в списке «Порт» вверху окна</source>
        <translation>No port chosen: choose a port in the list «Port» at the top of the window</translation>
    </message>
    <message>
        <source>Таблица пуста: сохранять нечего</source>
        <translation>The table is empty: there is nothing to save</translation>
    </message>
    <message>
        <source>запрошено повторно: %1</source>
        <translation>repeated: %1</translation>
    </message>
    <message>
        <source>шаг</source>
        <translation>step</translation>
    </message>
    <message>
        <source>шага</source>
        <translation>steps</translation>
    </message>
    <message>
        <source>шагов</source>
        <translation>steps</translation>
    </message>
    <message>
        <source>байт</source>
        <translation>byte</translation>
    </message>
    <message>
        <source>байта</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>байт</source>
        <comment>after a number that takes the plural</comment>
        <translation>bytes</translation>
    </message>
    <message>
        <source>прибор</source>
        <translation>instrument</translation>
    </message>
    <message>
        <source>прибора</source>
        <translation>instruments</translation>
    </message>
    <message>
        <source>приборов</source>
        <translation>instruments</translation>
    </message>
    <message>
        <source>В строке %1 есть управляющий символ, который оборвал бы шаблон чека</source>
        <translation>Row %1 holds a control character that would cut the receipt template short</translation>
    </message>
    <message>
        <source>Записать шаблон чека в прибор № %1 (%2)? Текущий шаблон в приборе будет заменён.</source>
        <translation>Write the receipt template to instrument No. %1 (%2)? The template in the instrument will be replaced.</translation>
    </message>
    <message>
        <source>Записать настройки внешней индикации в прибор № %1 (%2)? Текущие настройки в приборе будут заменены.</source>
        <translation>Write the external indicator settings to instrument No. %1 (%2)? The settings in the instrument will be replaced.</translation>
    </message>
    <message>
        <source>Остановить запись? В приборе останется частично записанный шаблон чека.</source>
        <translation>Stop the write? The instrument will be left with a partly written receipt template.</translation>
    </message>
    <message>
        <source>Остановить запись? В приборе останутся частично записанные настройки внешней индикации.</source>
        <translation>Stop the write? The instrument will be left with partly written external indicator settings.</translation>
    </message>
    <message>
        <source>Шаблон чека изменён и не сохранён.</source>
        <translation>The receipt template was changed and not saved.</translation>
    </message>
    <message>
        <source>Настройки внешней индикации изменены и не сохранены.</source>
        <translation>The external indicator settings were changed and not saved.</translation>
    </message>
    <message>
        <source>Сохранить изменения?</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>записано и проверено</source>
        <translation>written and verified</translation>
    </message>
    <message>
        <source>Проверка записи: по адресу %1 прибор № %2 (%3) хранит %4, а записано %5</source>
        <translation>Write check: at address %1 instrument No. %2 (%3) holds %4, but %5 was written</translation>
    </message>
    <message>
        <source>Записать снова?</source>
        <translation>Write again?</translation>
    </message>
    <message>
        <source>Передано байт: %1 из %2, остановка на адресе %3</source>
        <translation>Bytes moved: %1 of %2, stopped at address %3</translation>
    </message>
    <message>
        <source>Запись в прибор</source>
        <translation>Writing to the instrument</translation>
    </message>
    <message>
        <source>Спрашивать перед каждой записью (первая запись сеанса спрашивает всегда)</source>
        <translation>Ask before every write (the first write of a session always asks)</translation>
    </message>
    <message>
        <source>Проверять записанное чтением</source>
        <translation>Check what was written by reading it back</translation>
    </message>
    <message>
        <source>В прибор ушло бы не то, что в файле (адрес %1): ничего не записано</source>
        <translation>The instrument would get something other than the file holds (address %1): nothing was written</translation>
    </message>
    <message>
        <source>Сначала будет прочитано, что прибор хранит сейчас, для резервной копии (около %1 с).</source>
        <translation>What the instrument holds now will be read first, for a backup (about %1 s).</translation>
    </message>
    <message>
        <source>Резервная копия не сохранена: ничего не записано</source>
        <translation>The backup was not kept: nothing was written</translation>
    </message>
    <message>
        <source>Язык / Language</source>
        <translation>Язык / Language</translation>
    </message>
    <message>
        <source>Как в системе</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Язык окна сменится при следующем запуске программы</source>
        <translation>The window&apos;s language changes when the program is next started</translation>
    </message>
    <message>
        <source>Папка</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Папка с файлами</source>
        <translation>File Folder</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Диск</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>Ярлык</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Псевдоним</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Неизвестно</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>с %1</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>по %1</source>
        <translation>until %1</translation>
    </message>
    <message>
        <source>Отметьте несколько, чтобы выполнить для них одно задание</source>
        <translation>Tick several to run one job on them all</translation>
    </message>
    <message>
        <source>Задание для отмеченных…</source>
        <translation>Job for the ticked…</translation>
    </message>
    <message>
        <source>Задание для нескольких приборов</source>
        <translation>Job for several instruments</translation>
    </message>
    <message>
        <source>Что сделать:</source>
        <translation>What to do:</translation>
    </message>
    <message>
        <source>Записать шаблон чека из окна</source>
        <translation>Write the receipt template from the window</translation>
    </message>
    <message>
        <source>Записать шаблон чека из файла…</source>
        <translation>Write the receipt template from a file…</translation>
    </message>
    <message>
        <source>Записать настройки внешней индикации из окна</source>
        <translation>Write the indicator settings from the window</translation>
    </message>
    <message>
        <source>Записать настройки внешней индикации из файла…</source>
        <translation>Write the indicator settings from a file…</translation>
    </message>
    <message>
        <source>Восстановить страницы снимка…</source>
        <translation>Restore a snapshot&apos;s pages…</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Сохранить таблицу…</source>
        <translation>Save table…</translation>
    </message>
    <message>
        <source>таблицы CSV</source>
        <translation>CSV tables</translation>
    </message>
    <message>
        <source>Таблица сохранена в %1</source>
        <translation>Table saved to %1</translation>
    </message>
    <message>
        <source>Записать шаблон чека в %1: %2? Текущий шаблон в приборах будет заменён.</source>
        <translation>Write the receipt template to %1: %2? The template in the instruments will be replaced.</translation>
    </message>
    <message>
        <source>Записать настройки внешней индикации в %1: %2? Текущие настройки в приборах будут заменены.</source>
        <translation>Write the indicator settings to %1: %2? The settings in the instruments will be replaced.</translation>
    </message>
    <message>
        <source>Восстановить из %1 (%2) в %3: %4? То, что приборы хранят сейчас, будет заменено.</source>
        <translation>Restore from %1 (%2) to %3: %4? What the instruments hold now will be replaced.</translation>
    </message>
    <message>
        <source>Установить время компьютера в %1: %2?</source>
        <translation>Set the computer&apos;s time on %1: %2?</translation>
    </message>
    <message>
        <source>Перед записью каждый прибор будет прочитан для резервной копии (около %1 с на прибор).</source>
        <translation>Before writing, each instrument will be read for a backup (about %1 s per instrument).</translation>
    </message>
    <message>
        <source>В окне нет страницы для записи: прочитайте её из прибора, из файла или снимка</source>
        <translation>The window holds no page to write: read it from an instrument, a file or a snapshot</translation>
    </message>
    <message>
        <source>Задание завершено: выполнено — %1 из %2</source>
        <translation>Job finished: done — %1 of %2</translation>
    </message>
    <message>
        <source>Задание остановлено: выполнено — %1 из %2, остальные приборы не тронуты</source>
        <translation>Job stopped: done — %1 of %2, the other instruments untouched</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Расхождение часов, с</source>
        <translation>Clock offset, s</translation>
    </message>
    <message>
        <source>выполнено</source>
        <translation>done</translation>
    </message>
    <message>
        <source>не выполнено</source>
        <translation>not done</translation>
    </message>
    <message>
        <source>ждёт очереди</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>опрос прибора</source>
        <translation>querying the instrument</translation>
    </message>
    <message>
        <source>чтение</source>
        <translation>reading</translation>
    </message>
    <message>
        <source>запись</source>
        <translation>writing</translation>
    </message>
    <message>
        <source>не выполнено: задание остановлено</source>
        <translation>not done: the job was stopped</translation>
    </message>
    <message>
        <source>записано, без проверки</source>
        <translation>written, not verified</translation>
    </message>
    <message>
        <source>код версии %1; версия программы: %2; часы: %3</source>
        <translation>version code %1; program version: %2; clock: %3</translation>
    </message>
    <message>
        <source>Контроль…</source>
        <translation>Control…</translation>
    </message>
    <message>
        <source>Контрольная карта</source>
        <translation>Control chart</translation>
    </message>
    <message>
        <source>Контрольное молоко</source>
        <translation>Control milk</translation>
    </message>
    <message>
        <source>Показатель</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>группа %1</source>
        <translation>group %1</translation>
    </message>
    <message>
        <source>Задать опорное значение и СКО</source>
        <translation>Enter the reference value and SD</translation>
    </message>
    <message>
        <source>Опорное значение</source>
        <translation>Reference value</translation>
    </message>
    <message>
        <source>Опорное значение %1, СКО %2: заданы лабораторией</source>
        <translation>Reference value %1, SD %2: entered by the lab</translation>
    </message>
    <message>
        <source>Опорное значение %1, СКО %2: по первым %3 контрольным измерениям</source>
        <translation>Reference value %1, SD %2: from the first %3 control measurements</translation>
    </message>
    <message>
        <source>Контрольных измерений %1, для опорного значения нужно не менее %2: задайте его</source>
        <translation>%1 control measurements; at least %2 are needed for a reference value: enter one</translation>
    </message>
    <message>
        <source>Первые %1 контрольных измерений равны: СКО не вычислить, задайте опорное значение</source>
        <translation>The first %1 control measurements are equal: no SD can be computed, enter a reference value</translation>
    </message>
    <message>
        <source>Контрольных измерений за период нет (контрольное молоко отмечают в «Группы…»)</source>
        <translation>No control measurements in the period (the control milk is marked in «Groups…»)</translation>
    </message>
    <message>
        <source>Правило</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>предупреждение</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>отбраковка</source>
        <translation>rejection</translation>
    </message>
    <message>
        <source>Нарушения правил Вестгарда</source>
        <translation>Westgard rule violations</translation>
    </message>
    <message>
        <source>Правила Вестгарда не нарушены</source>
        <translation>No Westgard rule broken</translation>
    </message>
    <message>
        <source>Последний контроль</source>
        <translation>Last control</translation>
    </message>
    <message>
        <source>пройден</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>не пройден (%1)</source>
        <translation>failed (%1)</translation>
    </message>
    <message>
        <source>не оценён: мало измерений</source>
        <translation>not assessed: too few measurements</translation>
    </message>
    <message>
        <source>Резервных копий каждого прибора хранить:</source>
        <translation>Backups to keep per instrument:</translation>
    </message>
    <message>
        <source>Печать пробного чека…</source>
        <translation>Print a test receipt…</translation>
    </message>
    <message>
        <source>Пробный чек</source>
        <translation>Test receipt</translation>
    </message>
    <message>
        <source>Вне пред.</source>
        <translation>Outside</translation>
    </message>
    <message>
        <source>Значения вне пределов качества</source>
        <translation>Values outside the quality limits</translation>
    </message>
    <message>
        <source>Все значения в пределах качества</source>
        <translation>All values within the quality limits</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Предел</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>вне пределов: %1</source>
        <translation>outside the limits: %1</translation>
    </message>
    <message>
        <source>Пропуск в измерениях</source>
        <translation>Gap in the measurements</translation>
    </message>
    <message>
        <source>Пределы…</source>
        <translation>Limits…</translation>
    </message>
    <message>
        <source>Пределы качества</source>
        <translation>Quality limits</translation>
    </message>
    <message>
        <source>Не менее</source>
        <translation>At least</translation>
    </message>
    <message>
        <source>Не более</source>
        <translation>At most</translation>
    </message>
    <message>
        <source>%1: «%2» — не число</source>
        <translation>%1: «%2» is not a number</translation>
    </message>
    <message>
        <source>%1: нижний предел больше верхнего</source>
        <translation>%1: the lower limit is above the upper</translation>
    </message>
</context>
</TS>
