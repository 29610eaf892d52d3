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
    CopyOne,                // "копия"
    CopiesFew,              // "копии"
    ReceiptPreviewTitle,    // "Чек"
    PaperWidth32,           // "32 знака (58 мм)"
    PaperWidth42,           // "42 знака (80 мм)"
    PaperWidth48,           // "48 знаков (80 мм)"
    LineTooWide,            // "Строка длиннее бумаги: %1 зн. при ширине %2 зн."
    ShowTable,              // "Таблица"
    ShowChart,              // "График"
    NoSecondColumn,         // "без второго"
    SaveChart,              // "Сохранить график…"
    ImageFilesFilter,       // "изображения PNG или SVG"
    NothingToChart,         // "Нет измерений для графика"

    Count                   // not a text: the size of the table
};

// The text of one table entry.
QString Text(TextId id);

// The parameter-gate message: "Параметр", a space, the name, and the tail
// " не существует в этой версии прибора".
QString ParamMissingMessage(const QString &name);

// The copies count beside a receipt preview: "× ", the number, a space and
// the word in the form Russian takes after that number ("× 1 копия",
// "× 3 копии", "× 5 копий", "× 21 копия").
QString CopiesLine(int copies);

} // namespace tamers2
