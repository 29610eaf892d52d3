// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "ui/StatusLine.h"
#include "ui/TForm1.h"

#include "ScriptedDialogs.h"

#include <memory>

// Russian regional settings, and QSettings of the tests' own, away from the
// user's.
inline void UseTestSettings()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QStandardPaths::setTestModeEnabled(true);
    // As the program names itself: on Windows a nameless QSettings() keeps nothing.
    QCoreApplication::setOrganizationName(QStringLiteral("tamers2-tests"));
}

// A shown, active window answering its dialogs from a script, with its
// controls found by their form names.
struct FormFixture
{
    ScriptedDialogs dialogs;
    // Declared after dialogs because the form is built with a pointer to it: members are destroyed
    // in reverse order, so the form goes first.
    std::unique_ptr<tamers2::TForm1> form;

    FormFixture()
        : form(std::make_unique<tamers2::TForm1>(&dialogs))
    {
        form->show();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active: focus changes will not be seen");
    }

    // A wrong name or type stops at the assertion in debug builds; where assertions are compiled
    // out, the caller gets null.
    template <typename T = QWidget> T *control(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }

    // An edit on the page shown, so that it holds something to write.
    void holdSomething() const
    {
        // On TabExtInd the index moves to 2, or to 3 when it is already 2, so the value really
        // changes and the combo box signals it. On other pages nothing happens.
        if (control<QTabWidget>("PageControl1")->currentWidget() == control("TabPrint"))
            setPrintCell(1, 1, QStringLiteral("Правка"));
        else if (control<QTabWidget>("PageControl1")->currentWidget() == control("TabExtInd"))
            indicator(1)->setCurrentIndex(indicator(1)->currentIndex() == 2 ? 3 : 2);
    }

    // Past the double-click interval after a start: the started button now stops.
    static void waitArmed() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }

    // The whole status line, as its tooltip and the log hold it.
    QString status() const { return control<tamers2::StatusLine>("StatusLine")->current(); }

    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QTableWidget *gridPrint() const { return control<QTableWidget>("GridPrint"); }
    QTableWidget *gridLastMeas() const { return control<QTableWidget>("GridLastMeas"); }
    QComboBox *picker() const { return control<QComboBox>("cmbPrint"); }
    QComboBox *indicator(int i) const { return control<QComboBox>(qPrintable(QStringLiteral("cmbExtInd%1").arg(i))); }

    void showPage(const char *name) const
    {
        control<QTabWidget>("PageControl1")->setCurrentWidget(control(name));
        QCoreApplication::processEvents();
    }

    // Grid coordinates: row 0 is the title row.
    QString printCell(int col, int row) const
    {
        // The title row is not an item row, so grid row 1 is item row 0. A cell never filled has
        // no item and reads as empty text.
        const QTableWidgetItem *item = gridPrint()->item(row - 1, col);
        return item ? item->text() : QString();
    }
    void setPrintCell(int col, int row, const QString &text) const
    {
        // The table takes ownership of the new item and deletes the one it replaces, so keep no
        // item pointer across this call.
        gridPrint()->setItem(row - 1, col, new QTableWidgetItem(text));
    }
    void clickPrintCell(int col, int row) const
    {
        QTableWidget *grid = gridPrint();
        const QModelIndex index = grid->model()->index(row - 1, col);
        // Scroll first: visualRect gives viewport coordinates, which change with scrolling, and
        // the click must land inside the visible part.
        grid->scrollTo(index);
        // Item views take mouse events on their viewport, not on the outer widget.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
};
