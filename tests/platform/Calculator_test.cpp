// The desktop calculator is the first of the known programs found on PATH;
// none, or one that cannot start, raises an error with the system's text.
#include "platform/Calculator.h"
#include "platform/Exception.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Each test sees a PATH holding only a fresh temporary folder, so no calculator installed on the
// machine can be found; TearDown puts the saved PATH back.
class CalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FBin.isValid());
        FSavedPath = qgetenv("PATH");
        // Setting PATH to the bare folder path makes it the one place searched, which both tests
        // rely on.
        qputenv("PATH", FBin.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", FSavedPath); }

    // An executable script named `name` in the folder PATH points to.
    void Script(const QString &name, const QString &body)
    {
        QFile file(FBin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body.toUtf8());
        file.close();
        // Without the owner execute bit the script could not be run through its shebang line.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The script writes its marker on its own schedule, so this polls every 10 ms for up to 5
    // seconds instead of reading the file once.
    static bool WaitForFile(const QString &path)
    {
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QThread::msleep(10);
        return QFile::exists(path);
    }

    QTemporaryDir FBin;
    QByteArray FSavedPath;
};

TEST_F(CalculatorTest, StartsTheFirstProgramOfTheListFoundOnPath)
{
    ASSERT_EQ(CalculatorPrograms(), (QStringList{"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}));
    const QString marker = FBin.filePath(QStringLiteral("started"));
    Script(QStringLiteral("xcalc"), QStringLiteral("#!/bin/sh\necho xcalc > '%1'\n").arg(marker));
    // Both scripts write to the same marker file, and galculator comes before xcalc in the list,
    // so the file must name galculator.
    Script(QStringLiteral("galculator"), QStringLiteral("#!/bin/sh\necho galculator > '%1'\n").arg(marker));
    RunCalculator();
    ASSERT_TRUE(WaitForFile(marker));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), QByteArray("galculator"));
}

TEST_F(CalculatorTest, NoneFoundOrAFailedStartRaisesTheSystemsText)
{
    try {
        RunCalculator();
        ADD_FAILURE() << "no error without a calculator";
    } catch (const Exception &e) {
        // With an empty PATH folder, the message must carry the ENOENT system text and name the
        // first program of the list.
        EXPECT_TRUE(e.Message().contains(qt_error_string(ENOENT))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("gnome-calculator"))) << e.Message().toStdString();
    }
    // kcalc is found on PATH but its interpreter is missing, so it cannot start and the message
    // begins with its name.
    Script(QStringLiteral("kcalc"), QStringLiteral("#!/nonexistent/interpreter\n"));
    try {
        RunCalculator();
        ADD_FAILURE() << "no error for a calculator that cannot start";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("kcalc: "))) << e.Message().toStdString();
    }
}

} // namespace
