#pragma once

#include <QString>

namespace tamers2 {

// Every operator text of the program, by name. The order is that of the
// text table; the enumerators name the role, never a position.
enum class TextId {
    WindowCaption,        // "Тамерс2 - Конфигуратор"
    ErrorCaption,         // "Ошибка"
    FileReadError,        // "Ошибка чтения файла"
    FileWriteError,       // "Ошибка записи файла"
    PortOpenError,        // "Ошибка открытия порта"
    DeviceNoAnswer,       // "Прибор не отвечает"
    PortLabel,            // "Порт"
    DeviceLabel,          // "Прибор"
    Stop,                 // "Остановить"
    OpenFromFile,         // "Читать из файла"
    SaveToFile,           // "Сохранить в файл"
    ReadFromDevice,       // "Читать из прибора"
    WriteToDevice,        // "Записать в прибор"
    DeviceTimeLabel,      // "Время в приборе"
    SaveFullSnapshot,     // "Сохранить полный снимок"
    TakeFullSnapshot,     // "Сделать полный снимок прибора"
    SetTime,              // "Установить время"
    ActionNotCompleted,   // "Действие не завершено"
    TimeAndDateSet,       // "Время и дата установлены"
    VersionNotSupported,  // "Версия прибора не поддерживает это действие"
    ParamMissingTail,     // " не существует в этой версии прибора"
    RowNumberTitle,       // "№ ст"
    TextColumnTitle,      // "  Текст"
    Parameter,            // "Параметр"
    PrintFilesFilter,     // "файлы для печати"
    IndicatorFilesFilter, // "файлы внешней индикации"
    BinaryFilesFilter,    // "двоичные файлы"
    TextFilesFilter,      // "текстовые файлы"
    ProgramVersionLabel,  // "Версия программы"
    CopiesLabel,          // "копий"
    BlankLinesEndLabel,   // "пустых строк в конце"
    BlankLinesStartLabel, // "пустых строк в начале"
    TabMainCaption,       // "Общие"
    TabPrintCaption,      // "Печать"
    TabExtIndCaption,     // "Внеш.инд"
    TabLastMeasCaption,   // "Измерения"
    GeneralInfoGroup,     // "Общая информация"
    ExtIndGroup,          // "Настройка внешней индикации"
    GroupNumberTitle,     // "№ гр."
    Temperature,          // "Температура"
    Fat,                  // "Жир"
    Somo,                 // "СОМО"
    Density,              // "Плотность"
    Protein,              // "Белок"
    AddedWater,           // "Доб.вода"
    Lactose,              // "Лактоза"
    Salts,                // "Соли"
    Smo,                  // "СМО"
    FreezingPoint,        // "Т.замерзания"
    Homogenization,       // "Ст.гомогенизации"
    OutputSignal,         // "Вых.сигнал"
    TimeTitle,            // "Время"
    DateTitle,            // "Дата"
    PrintMeasurement,     // "<Измерение>"
    PrintTemperature,     // "<Температура>"
    PrintFat,             // "<Жир>"
    PrintSomo,            // "<СОМО>"
    PrintDensity,         // "<Плотность>"
    PrintProtein,         // "<Белок>"
    PrintAddedWater,      // "<Доб.вода>"
    PrintLactose,         // "<Лактоза>"
    PrintSalts,           // "<Соли>"
    PrintSmo,             // "<СМО>"
    PrintFreezingPoint,   // "<Т.замерзания>"
    PrintHomogenization,  // "<Ст.гомогенизации>"
    PrintOutputSignal,    // "<Вых.сигнал>"
    PrintEndMark,         // "<Конец чека>"

    // Texts added to the original table, appended so that the original 67
    // keep their order.
    TemplateDoesNotFit, // "Шаблон чека не помещается в память прибора, строка "
    PortPermissionHint, // "Нет прав на порт: добавьте пользователя в группу dialout ..."
    TimeLeft,           // "осталось"
    SimulatedInstrument,  // "Имитатор прибора"
    ExampleValuesLabel,   // "пример"
    PartlyWrittenReceipt, // "В приборе теперь частично записанный шаблон чека: запишите его снова"
    PartlyWrittenIndicators, // "В приборе теперь частично записанные настройки внешней индикации: ..."
    StoppedByOperator,       // "Действие остановлено оператором"
    NotReceiptFile, // "Файл %1 — не шаблон чека, записанный программой; ничего ..."
    NotIndicatorFile, // "В файле %1 нет настроек внешней индикации, записанных ..."
    WrongFileSuffix,  // "Файл %1 не подходит: нужен файл с расширением .%2"
    CloseDuringWrite, // "Запись в прибор не завершена. Прервать?"
    NoEndMarkWarning, // "Ни в одной строке нет метки <Конец чека>: в прибор уйду ..."
    CharNotInOem, // "Символ «%1» нельзя напечатать: его нет в кодовой страни ..."
    DeviceNumberRange, // "Номер прибора: целое число от 0 до 65535"
    DeviceNumberEmpty, // "Введите номер прибора: целое число от 0 до 65535"
    PortMissingDetail, // "Порт %1 не найден: проверьте, что кабель подключён, и в ..."
    PortBusyDetail, // "Порт %1 занят другой программой: закройте её и повторите"
    PortDeniedDetail,    // "Нет прав на порт %1"
    PortNotOpenedDetail, // "Порт %1 не открылся"
    NoAnswerDetail, // "Прибор № %1 не ответил на порту %2: проверьте кабель, п ..."
    WrongDeviceDetail, // "На порту %1 ответил прибор № %2, а не № %3: проверьте н ..."
    LineBrokenDetail, // "Связь на порту %1 прервалась во время обмена с прибором ..."
    BadReplyDetail, // "Прибор № %1 на порту %2 дал неверный ответ"
    WrongWriteEchoDetail, // "Прибор № %1 на порту %2 подтвердил не те байты, что ему ..."
    ReceiptWrittenStatus, // "Шаблон чека записан в прибор № %1 (%2)"
    IndicatorsWrittenStatus, // "Настройки внешней индикации записаны в прибор № %1 (%2)"
    ReceiptReadStatus, // "Шаблон чека прочитан из прибора № %1 (%2)"
    IndicatorsReadStatus, // "Настройки внешней индикации прочитаны из прибора № %1 (%2)"
    VersionReadStatus,    // "Версия программы прочитана из прибора № %1 (%2)"
    ArchiveReadStatus,    // "Измерения прочитаны из прибора № %1 (%2)"
    SnapshotReadStatus,   // "Полный снимок прочитан из прибора № %1 (%2)"
    BytesInTime,          // "%1 байт за %2 с"
    DeviceAndPort,        // "прибор № %1 (%2)"
    TimeSetStatus,        // "Время и дата установлены в приборе № %1 (%2)"
    FileSavedStatus,      // "Сохранено в файл %1"
    FileOpenedStatus,     // "Прочитано из файла %1"
    LogButton,            // "Журнал"
    FindDevice,           // "Найти прибор"
    FindDeviceTitle,      // "Поиск прибора"
    ScanNumbersFrom,      // "Номера с"
    ScanNumbersTo,        // "по"
    ScanStart,            // "Искать"
    ScanNumberTitle,      // "Номер"
    ScanVersionTitle,     // "Код версии"
    ScanVersionTextTitle, // "Версия программы"
    ScanAsked,            // "Опрошено"
    ScanOf,               // "из"
    ScanNothingFound,     // "Ни один номер не ответил"
    ScanChooseHint, // "Выберите прибор двойным щелчком или кнопкой «Выбрать»"
    ScanChoose,    // "Выбрать"
    ScanClose,     // "Закрыть"
    ScanHint,      // "Номер прибора можно узнать кнопкой «Найти прибор»"
    OpenSnapshot,  // "Открыть снимок…"
    SnapshotShown, // "снимок"
    AboutProgram,  // "О программе"
    AboutVersion,  // "Версия конфигуратора"
    AboutLicense, // "Свободная программа: GNU GPL версии 3 или любой более поздней"
    AboutQt,             // "Построена на Qt %1 (GNU LGPL 3; Qt Charts — GNU GPL 3)"
    AboutLicenseTexts,   // "Тексты лицензий"
    CopyOne,             // "копия"
    CopiesFew,           // "копии"
    ReceiptPreviewTitle, // "Чек"
    PaperWidth32,        // "32 знака (58 мм)"
    PaperWidth42,        // "42 знака (80 мм)"
    PaperWidth48,        // "48 знаков (80 мм)"
    LineTooWide,         // "Строка длиннее бумаги: %1 зн. при ширине %2 зн."
    ShowTable,           // "Таблица"
    ShowChart,           // "График"
    NoSecondColumn,      // "без второго"
    SaveChart,           // "Сохранить график…"
    ImageFilesFilter,    // "изображения PNG или SVG"
    NothingToChart,      // "Нет измерений для графика"
    IndicatorLabel,      // "Индикатор %1"
    HostNotFoundDetail, // "Сервер порта %1 не найден: проверьте имя или адрес сервера"
    ConnectionRefusedDetail, // "Сервер порта %1 отказал в соединении: проверьте номер порта ..."
    ServerSilentDetail, // "Сервер порта %1 не отвечает: проверьте адрес, сеть и сам сервер"
    ServerClosedDetail, // "Сервер порта %1 закрыл соединение во время обмена с прибором № %2"
    SettingsRefusedDetail, // "Сервер порта %1 не принял настройки линии ..."
    NetworkPortToolTip,    // "Сетевой порт (%1): сервер %2, порт %3"

    // The measurement history.
    HistoryInstrumentTitle, // "Прибор"
    HistoryInstrumentName,  // "Прибор № %1 (%2)"
    HistoryNotMerged,       // "Измерения прочитаны, но в историю не добавлены"
    HistoryDriverMissing, // "История измерений недоступна: в системе нет драйвера базы данных SQLite"
    HistoryCannotCreate, // "Не удалось открыть или создать файл истории %1: папка недоступна для записи"
    HistoryDamaged, // "Файл истории %1 повреждён. Он оставлен как есть; можно начать новую историю, а старый файл
                    // останется рядом"
    HistoryLocked, // "Файл истории %1 занят другой программой: повторите позже"
    HistoryDiskFull, // "Нет места на диске для файла истории %1"
    HistoryReadOnly, // "Файл истории %1 доступен только для чтения"
    HistoryTooNew, // "Файл истории %1 записан более новой версией программы"
    HistoryFailed, // "Ошибка файла истории %1"
    NoEndMarkSaveWarning, // "Ни в одной строке нет метки <Конец чека>: в файл войдут ..."
    FileNotFoundDetail,     // "Файл %1 не найден"
    FolderNotFoundDetail,   // "Папка для файла %1 не найдена"
    NotRegularFileDetail,   // "%1 — не файл, а папка или устройство"
    NoReadPermissionDetail, // "Нет прав на чтение файла %1"
    NoWritePermissionDetail, // "Нет прав на запись файла %1: выберите другую папку"
    DiskFullDetail,     // "Файл %1 не записан: на диске не хватило места или ..."
    FileTooShortDetail, // "В файле %1 всего %2, а нужно не меньше %3"
    FileTooLongDetail,  // "Файл %1 слишком велик: %2, а можно не больше %3"
    FileReadFailedDetail, // "Не удалось прочитать файл %1"
    FileWriteFailedDetail, // "Не удалось записать файл %1; прежний файл не изменён"
    ScanAnsweredOne,       // "Ответил %1" (one instrument: "Ответил 21 прибор")
    ScanAnsweredMany,      // "Ответили %1"
    NoPortChosen,          // "Порт не выбран: выберите порт в списке «Порт» ..."
    EmptyTableSaved, // "Таблица измерений пуста: в файл %1 записаны только заголовки"
    RetriesCount,    // "запрошено повторно: %1"
    StepOne,         // "шаг"
    StepsFew,        // "шага"
    StepsMany,       // "шагов"
    ByteOne,         // "байт"
    BytesFew,        // "байта"
    BytesMany,       // "байт"
    InstrumentOne,   // "прибор"
    InstrumentsFew,  // "прибора"
    InstrumentsMany, // "приборов"

    Count // not a text: the size of the table
};

// The text of one table entry.
QString Text(TextId id);

// The parameter-gate message: "Параметр", a space, the name, and the tail
// " не существует в этой версии прибора".
QString ParamMissingMessage(const QString &name);

// The form a Russian noun takes after a whole number: 1, 21, 101 take One
// ("копия"), 2..4, 22..24 take Few ("копии"), 0, 5..20, 25..30, 111..114 take
// Many ("копий"). The one rule for every number shown with a noun.
enum class NounForm { One, Few, Many };
NounForm NounFormAfter(qint64 number);

// The nouns the program counts.
enum class CountedNoun { Copy, Byte, Instrument, Step };

// The number, a space and the noun in the form the number calls for:
// "1 копия", "3013 байт", "16384 байта", "22 прибора".
QString Counted(qint64 number, CountedNoun noun);

// The copies count beside a receipt preview: "× ", the number, a space and
// the word in the form Russian takes after that number ("× 1 копия",
// "× 3 копии", "× 5 копий", "× 21 копия").
QString CopiesLine(int copies);

} // namespace tamers2
