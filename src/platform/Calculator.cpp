/*
 * Starts a desktop calculator by looking up each candidate on PATH in turn and launching the first
 * one found as a detached process.
 */
#include "platform/Calculator.h"

#include "platform/Exception.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

QStringList CalculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

void RunCalculator()
{
    for (const QString &program : CalculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        QProcess process;
        process.setProgram(path);
        // All three standard streams go to the null device, so the calculator writes nothing into
        // the program's own console.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // A program that is found but fails to start raises at once; later candidates are not
        // tried.
        if (!process.startDetached())
            throw Exception(QStringLiteral("%1: %2").arg(program, process.errorString()));
        return;
    }
    // Reached only when no candidate is on PATH. The message joins the list with the system's text
    // for ENOENT.
    throw Exception(QStringLiteral("%1: %2").arg(CalculatorPrograms().join(QStringLiteral(", ")), qt_error_string(ENOENT)));
}
