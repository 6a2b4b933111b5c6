#pragma once

#include "db/DBEngine.Interfaces.h"
#include "exchange/Exchange.CsvImport.h"
#include "exchange/Exchange.Import.h"
#include "exchange/Exchange.Statement.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// Files over this many lines are written with a progress bar and Cancel.
constexpr int c_importProgressLines = 1000;

// A statement read for the importer: its operations, the lines refused by the
// reader, and the line of the column titles (0 without one).
struct TStatementRead
{
    std::vector<TImportLine> Lines;
    QList<TRefusedLine> Refused;
    int HeaderLine = 0;
    QStringList Notes;      // what the reader says about the file, for the summary
};

// "Импорт выписки": a statement file (CSV, OFX/QFX or QIF, told by its content)
// shown line by line; for CSV with the role of each
// column, the encoding, delimiter and date format (detected, overridable); OFX
// and QIF operations are shown read, with the order of QIF "/" dates to choose
// when they fit both; the
// cash type for lines without one, the sign switch, the names the lists lack
// (each added or mapped onto an entry), duplicates of stored records marked
// and skipped unless asked. The mapping and the names mapped onto entries are
// remembered per file layout in the settings file; the program's own export
// files need no column mapping. The import is one
// transaction; files over c_importProgressLines lines show progress and can be
// cancelled, leaving nothing. A summary page ends it.
class TFImportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFImportDialog(IDBConnection &db, QWidget *parent = nullptr);
    ~TFImportDialog() override;

    // Reads the file and shows its preview; a file that cannot be read is
    // named in the dialog with the reason, and nothing can be imported.
    void OpenFile(const QString &path);
    // Writes the file's lines as the dialog shows them, then shows the summary.
    void Import();

    // Called after an import has been committed.
    std::function<void()> OnImported;
    // The summary of the import done, if one was.
    const std::optional<TImportSummary> &Summary() const { return FSummary; }
    // The reason nothing can be imported now; empty when the import can run.
    const QString &Problem() const { return FProblem; }

    // The role of a file column as the preview's selector shows it.
    TCsvColumn ColumnRole(int column) const;
    void SetColumnRole(int column, TCsvColumn role);
    int FileColumnCount() const { return FColumnCount; }
    // The format the open file is read in.
    TImportFormat FileFormat() const { return FFormat; }
    // The state text the preview shows for a line of the file ("" when not shown).
    QString LineState(int line) const { return FLineStates.value(line); }
    // The settings section that remembers the mapping of a layout.
    static QString LayoutSection(const QString &layoutKey);

    QLineEdit *edFile = nullptr;
    QPushButton *btBrowse = nullptr;
    QComboBox *cbEncoding = nullptr;
    QComboBox *cbDelimiter = nullptr;
    QComboBox *cbDateFormat = nullptr;
    QComboBox *cbQifDates = nullptr;   // QIF: month or day first, shown when the dates fit both
    QComboBox *cbCashType = nullptr;
    QCheckBox *chbReverseSign = nullptr;
    QCheckBox *chbAllowDuplicates = nullptr;
    QLabel *lbLayout = nullptr;
    QTableWidget *tblPreview = nullptr;
    QLabel *lbMissing = nullptr;
    QTableWidget *tblMissing = nullptr;
    QLabel *lbInfo = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btCancel = nullptr;
    QStackedWidget *pgPages = nullptr;
    QLabel *lbSummaryTitle = nullptr;
    QLabel *lbImported = nullptr;
    QLabel *lbDuplicates = nullptr;
    QLabel *lbRefused = nullptr;
    QLabel *lbAdded = nullptr;
    QPlainTextEdit *mmSummary = nullptr;
    QPushButton *btClose = nullptr;

protected:
    void reject() override;

private:
    void BuildForm();
    QWidget *BuildPreviewPage();
    QWidget *BuildSummaryPage();
    void Browse();
    // Reads the file again under the chosen encoding and delimiter.
    void Reload(bool keepRoles);
    void FillEncodingAndDelimiter();
    // Reload for OFX and QIF: the operations read become the preview's rows.
    void ReloadStatement();
    // Shows the controls of CSV files only for CSV.
    void ShowFormatControls();
    // The mapping remembered for the file's layout, else a guess.
    TCsvMapping StartMapping() const;
    void ShowMapping(const TCsvMapping &mapping);
    // Lists the cash types and shows `cash`, else, when `onlyOne`, the only one there is.
    void FillCashTypes(QString cash, bool onlyOne);
    TCsvMapping Mapping() const;
    void FillDateFormats(bool redetect);
    // The one place that reads the file for the importer; a CSV goes through
    // the mapping. Raises EExchangeError.
    TStatementRead ReadStatement() const;
    // Reads the lines under the present choices and shows what the import
    // would do: the state of each preview line, the missing names, the counts.
    void Analyse();
    void FillPreviewStates(const TStatementRead &read);
    void FillMissing();
    // The entry chosen for a missing name: in this dialog, else the one the
    // layout remembers; 0 to add the name.
    int MissingChoice(const TMissingName &missing) const;
    void MissingChoiceChanged(int row);
    void ShowProblem(const QString &text);
    void SaveLayout();
    void SetRunning(bool running);
    void ShowSummary(const TImportSummary &summary);

    IDBConnection &FDB;
    QString FPath;
    TImportFormat FFormat = ifCsv;
    QLabel *FEncodingLabel = nullptr;
    QLabel *FDelimiterLabel = nullptr;
    QLabel *FDateFormatLabel = nullptr;
    QLabel *FQifDatesLabel = nullptr;
    bool FStatementRead = false;   // OFX/QIF: the file was read, FPreview holds its operations
    bool FQifAmbiguous = false;    // QIF: the "/" dates fit both orders
    std::optional<TCsvSource> FSource;
    std::vector<TCsvRecord> FPreview;
    QString FLayoutKey;
    bool FOwnFormat = false;
    int FColumnCount = 0;
    int FDateColumn = -1;
    std::unique_ptr<TImporter> FImporter;
    std::vector<bool> FDuplicates;
    // Choices made for missing names: "<list>|<folded name>" -> entry ID (0: add).
    QHash<QString, int> FMissingChoices;
    // Names the layout maps onto entries: "<list>|<folded name>" -> entry name.
    QHash<QString, QString> FRememberedNames;
    QHash<int, QString> FLineStates;
    QString FProblem;
    std::optional<TImportSummary> FSummary;
    bool FUpdating = false;
    bool FRunning = false;
    bool FCancelRequested = false;
};

// The whole import from the main window: asks for a file, then shows the
// dialog on it; `onImported` runs after an import has been committed.
void ImportStatement(IDBConnection &db, QWidget *parent, const std::function<void()> &onImported);
