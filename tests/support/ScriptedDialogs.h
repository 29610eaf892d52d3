// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "ui/OperatorDialogs.h"

#include <functional>

// Answers the window's boxes and file dialogs from a script and records what
// the window asked, so no test waits on a modal box.
class ScriptedDialogs : public tamers2::OperatorDialogs
{
public:
    QStringList errors;
    QStringList informations;
    QStringList fileAnswers; // taken one per file dialog; empty text: cancelled
    QList<tamers2::FileFilter> filtersAsked;
    QStringList proposedNames;
    QStringList questions;
    QList<bool> questionAnswers; // taken one per question; none left: Yes
    // Runs while a question is open, before it is answered.
    std::function<void(const QString &question)> whileAsking;
    QStringList saveQuestions;
    QList<tamers2::SaveChoice> saveAnswers; // taken one per save question; none left: Не сохранять

    void showError(QWidget *, const QString &text) override { errors << text; }
    void showInformation(QWidget *, const QString &, const QString &text) override { informations << text; }
    bool askQuestion(QWidget *, const QString &text) override
    {
        questions << text;
        if (whileAsking)
            whileAsking(text);
        return questionAnswers.isEmpty() || questionAnswers.takeFirst();
    }
    tamers2::SaveChoice askSaveChanges(QWidget *, const QString &text) override
    {
        saveQuestions << text;
        return saveAnswers.isEmpty() ? tamers2::SaveChoice::Discard : saveAnswers.takeFirst();
    }
    QString openFileName(QWidget *, const tamers2::FileFilter &filter) override { return answer(filter); }
    QString saveFileName(QWidget *, const tamers2::FileFilter &filter, const QString &proposedName) override
    {
        proposedNames << proposedName;
        return answer(filter);
    }

private:
    QString answer(const tamers2::FileFilter &filter)
    {
        filtersAsked << filter;
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};
