#pragma once

#include <QString>

namespace tamers2 {

// Every operator text of the program, by name. The order is that of the
// text table; the enumerators name the role, never a position.
enum class TextId {
    WindowCaption,          // "Тамерс2 - Конфигуратор"
    ErrorCaption,           // "Ошибка"
    FileReadError,          // "Ошибка чтения файла"
    FileWriteError,         // "Ошибка записи файла"
    PortOpenError,          // "Ошибка открытия порта"
    DeviceNoAnswer,         // "Прибор не отвечает"
    PortLabel,              // "Порт"
    DeviceLabel,            // "Прибор"
    Stop,                   // "Остановить"
    OpenFromFile,           // "Читать из файла"
    SaveToFile,             // "Сохранить в файл"
    ReadFromDevice,         // "Читать из прибора"
    WriteToDevice,          // "Записать в прибор"
    DeviceTimeLabel,        // "Время в приборе"
    SaveFullSnapshot,       // "Сохранить полный снимок"
    TakeFullSnapshot,       // "Сделать полный снимок прибора"
    SetTime,                // "Установить время"
    ActionNotCompleted,     // "Действие не завершено"
    TimeAndDateSet,         // "Время и дата установлены"
    VersionNotSupported,    // "Версия прибора не поддерживает это действие"
    ParamMissingTail,       // " не существует в этой версии прибора"
    RowNumberTitle,         // "№ ст"
    TextColumnTitle,        // "  Текст"
    Parameter,              // "Параметр"
    PrintFilesFilter,       // "файлы для печати"
    IndicatorFilesFilter,   // "файлы внешней индикации"
    BinaryFilesFilter,      // "двоичные файлы"
    TextFilesFilter,        // "текстовые файлы"
    ProgramVersionLabel,    // "Версия программы"
    CopiesLabel,            // "копий"
    BlankLinesEndLabel,     // "пустых строк в конце"
    BlankLinesStartLabel,   // "пустых строк в начале"
    TabMainCaption,         // "Общие"
    TabPrintCaption,        // "Печать"
    TabExtIndCaption,       // "Внеш.инд"
    TabLastMeasCaption,     // "Измерения"
    GeneralInfoGroup,       // "Общая информация"
    ExtIndGroup,            // "Настройка внешней индикации"
    GroupNumberTitle,       // "№ гр."
    Temperature,            // "Температура"
    Fat,                    // "Жир"
    Somo,                   // "СОМО"
    Density,                // "Плотность"
    Protein,                // "Белок"
    AddedWater,             // "Доб.вода"
    Lactose,                // "Лактоза"
    Salts,                  // "Соли"
    Smo,                    // "СМО"
    FreezingPoint,          // "Т.замерзания"
    Homogenization,         // "Ст.гомогенизации"
    OutputSignal,           // "Вых.сигнал"
    TimeTitle,              // "Время"
    DateTitle,              // "Дата"
    PrintMeasurement,       // "<Измерение>"
    PrintTemperature,       // "<Температура>"
    PrintFat,               // "<Жир>"
    PrintSomo,              // "<СОМО>"
    PrintDensity,           // "<Плотность>"
    PrintProtein,           // "<Белок>"
    PrintAddedWater,        // "<Доб.вода>"
    PrintLactose,           // "<Лактоза>"
    PrintSalts,             // "<Соли>"
    PrintSmo,               // "<СМО>"
    PrintFreezingPoint,     // "<Т.замерзания>"
    PrintHomogenization,    // "<Ст.гомогенизации>"
    PrintOutputSignal,      // "<Вых.сигнал>"
    PrintEndMark,           // "<Конец чека>"

    // Texts added to the original table, appended so that the original 67
    // keep their order.
    TemplateDoesNotFit,     // "Шаблон чека не помещается в память прибора, строка "
    PortPermissionHint,     // "Нет прав на порт: добавьте пользователя в группу dialout ..."
    TimeLeft,               // "осталось"
    SimulatedInstrument,    // "Имитатор прибора"
    ExampleValuesLabel,     // "пример"
    PartlyWrittenReceipt,   // "В приборе теперь частично записанный шаблон чека: запишите его снова"
    PartlyWrittenIndicators, // "В приборе теперь частично записанные настройки внешней индикации: ..."
    StoppedByOperator,      // "Действие остановлено оператором"
    NotReceiptFile,         // "Этот файл не шаблон чека, записанный программой; ничего ..."
    NotIndicatorFile,       // "Этот файл не настройки внешней индикации, записанные пр ..."
    WrongFileSuffix,        // "Нужен файл с расширением ."
    CloseDuringWrite,       // "Запись в прибор не завершена. Прервать?"
    NoEndMarkWarning,       // "Ни в одной строке нет метки <Конец чека>: в прибор уйду ..."
    CharNotInOem,           // "Символ «%1» нельзя напечатать: его нет в кодовой страни ..."
    DeviceNumberRange,      // "Номер прибора: целое число от 0 до 65535"
    DeviceNumberEmpty,      // "Введите номер прибора: целое число от 0 до 65535"
    PortMissingDetail,      // "Порт %1 не найден: проверьте, что кабель подключён, и в ..."
    PortBusyDetail,         // "Порт %1 занят другой программой: закройте её и повторите"
    PortDeniedDetail,       // "Нет прав на порт %1"
    PortNotOpenedDetail,    // "Порт %1 не открылся"
    NoAnswerDetail,         // "Прибор № %1 не ответил на порту %2: проверьте кабель, п ..."
    WrongDeviceDetail,      // "На порту %1 ответил прибор № %2, а не № %3: проверьте н ..."
    LineBrokenDetail,       // "Связь на порту %1 прервалась во время обмена с прибором ..."
    BadReplyDetail,         // "Прибор № %1 на порту %2 дал неверный ответ"
    WrongWriteEchoDetail,   // "Прибор № %1 на порту %2 подтвердил не те байты, что ему ..."
    ReceiptWrittenStatus,   // "Шаблон чека записан в прибор № %1 (%2)"
    IndicatorsWrittenStatus,// "Настройки внешней индикации записаны в прибор № %1 (%2)"
    ReceiptReadStatus,      // "Шаблон чека прочитан из прибора № %1 (%2)"
    IndicatorsReadStatus,   // "Настройки внешней индикации прочитаны из прибора № %1 (%2)"
    VersionReadStatus,      // "Версия программы прочитана из прибора № %1 (%2)"
    ArchiveReadStatus,      // "Измерения прочитаны из прибора № %1 (%2)"
    SnapshotReadStatus,     // "Полный снимок прочитан из прибора № %1 (%2)"
    BytesInTime,            // "%1 байт за %2 с"
    DeviceAndPort,          // "прибор № %1 (%2)"
    TimeSetStatus,          // "Время и дата установлены в приборе № %1 (%2)"
    FileSavedStatus,        // "Сохранено в файл %1"
    FileOpenedStatus,       // "Прочитано из файла %1"
    LogButton,              // "Журнал"

    Count                   // not a text: the size of the table
};

// The text of one table entry.
QString Text(TextId id);

// The parameter-gate message: "Параметр", a space, the name, and the tail
// " не существует в этой версии прибора".
QString ParamMissingMessage(const QString &name);

// The copies count beside a receipt preview: "× ", the number, a space and
// "копий", the label of the copies box.
QString CopiesLine(int copies);

} // namespace tamers2
