/*
 * A two-page wizard that loads a bank statement into the database. OpenFile detects the format.
 * Reload then reads a CSV preview and fills the column-role combos from the guessed or remembered
 * layout; for OFX or QIF it hands over to ReloadStatement, which shows the reader's own lines.
 * Every change of a control ends in Analyse. Analyse rereads the whole file with the current
 * choices and builds a new TImporter. It marks duplicates and names missing from the lists,
 * colours the preview, lists the missing names, and enables "Загрузить" only when something would
 * be written. Import runs the importer, saves the layout and shows the summary page. `FUpdating`
 * stops Analyse from re-entering while widgets are being refilled, and `FRunning` locks the
 * controls during a long import.
 */
#include "app/ImportDialog.h"

#include "app/ProgramLook.h"
#include "app/Settings.h"
#include "db/Constants.h"
#include "exchange/Exchange.CsvLayout.h"
#include "exchange/Exchange.Values.h"
#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lines of the file the preview shows.
constexpr int c_previewRecords = 100;

// Section and key of the last import folder. The other keys below live in the per-layout section
// given by LayoutSection.
const QString c_secExchange = QStringLiteral("Exchange");
const QString c_keyImportFolder = QStringLiteral("ImportFolder");
const QString c_keyColumns = QStringLiteral("Columns");
const QString c_keyDateFormat = QStringLiteral("DateFormat");
const QString c_keyReverseSign = QStringLiteral("ReverseSign");
const QString c_keyCashType = QStringLiteral("CashType");
const QString c_keyNames = QStringLiteral("Names");

// Row colours of the preview for duplicates, refused lines, the header line and the row of column
// roles.
const QColor c_colorDuplicate(0xFF, 0xF1, 0xC1);
const QColor c_colorRefused(0xFB, 0xDA, 0xD4);
const QColor c_colorHeader(0xE8, 0xEC, 0xF2);
const QColor c_colorRoles(0xF4, 0xF7, 0xFB);

// The preview's first cell of a row: the line number of the file, greyed.
QTableWidgetItem *LineNumberItem(int line)
{
    auto *number = new QTableWidgetItem(QString::number(line));
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setForeground(QColor(0x6B, 0x78, 0x8A));
    return number;
}

ISettingsManager &Store()
{
    // Without `AppSettings`, loads and saves go to one static manager made from an empty file
    // name, so callers never test for null.
    static const ISettingsManagerPtr disabled = TAppSetting::Create(QString());
    return AppSettings ? *AppSettings : *disabled;
}

QString DateFormatTitle(const QString &format)
{
    // Format letters are shown with Cyrillic initials, so "dd.MM.yyyy" is shown as "ДД.ММ.ГГГГ".
    // The format string itself stays in the item's data.
    QString title = format;
    title.replace(QLatin1Char('d'), QStringLiteral("Д"));
    title.replace(QLatin1Char('M'), QStringLiteral("М"));
    title.replace(QLatin1Char('y'), QStringLiteral("Г"));
    return title;
}

QString DelimiterTitle(char delimiter)
{
    // Tab, and any other character, fall to the default title.
    switch (delimiter) {
    case ';': return QStringLiteral("«;» точка с запятой");
    case ',': return QStringLiteral("«,» запятая");
    default: return QStringLiteral("табуляция");
    }
}

QString MissingKey(TImportList list, const QString &name)
{
    // The key joins the list number and the trimmed, case-folded name, so " Cafe " and "cafe"
    // share one choice in the same list, while a different list gives a different key.
    return QString::number(int(list)) + QLatin1Char('|') + name.trimmed().toCaseFolded();
}

QString JournalTitle(TJournalKind kind)
{
    // Any kind other than incomes and expenses is titled as transfers.
    switch (kind) {
    case jkIncomes: return QStringLiteral("Доходы");
    case jkExpenses: return QStringLiteral("Расходы");
    default: return QStringLiteral("Переводы");
    }
}

// Asks for a statement file, starting in `path` or the folder of the last import.
QString AskStatementFile(QWidget *parent, const QString &path)
{
    TFileRequest request;
    request.Caption = QStringLiteral("Выписка для загрузки");
    // An empty path starts in the remembered import folder, or the home folder when none is
    // remembered.
    request.Path = path.isEmpty() ? Store().LoadText(c_secExchange, c_keyImportFolder, QDir::homePath()) : path;
    request.Filters = {QStringLiteral("Выписки (*.csv *.txt *.ofx *.qfx *.qif)"), QStringLiteral("CSV (*.csv *.txt)"),
                       QStringLiteral("OFX, QFX (*.ofx *.qfx)"), QStringLiteral("QIF (*.qif)"), QStringLiteral("Все файлы (*)")};
    request.SelectedFilter = request.Filters.front();
    // Cancel yields an empty path.
    return AskOpenFileName(parent, request).Path;
}

// Names mapped onto list entries, "<list>:<name>=<entry>;..." with both names
// percent-encoded, read into MissingKey -> entry name, and written back.
QHash<QString, QString> ReadNameMap(const QString &text)
{
    QHash<QString, QString> map;
    // An item such as "3:Shop=Food" maps MissingKey(3, "Shop") to "Food". Items with no colon, a
    // list number that is not an integer or lies outside ilIncomeTypes..ilTags, or an '=' before
    // the colon (or none) are skipped.
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        bool ok = false;
        const int list = item.left(colon).toInt(&ok);
        if (!ok || colon < 0 || equals < colon || list < ilIncomeTypes || list > ilTags)
            continue;
        // Names are percent-decoded as UTF-8, so ':', '=' and ';' inside a name cannot break the
        // split.
        const QString from = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(colon + 1, equals - colon - 1).toLatin1()));
        const QString to = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(equals + 1).toLatin1()));
        map.insert(MissingKey(TImportList(list), from), to);
    }
    return map;
}

QString NameMapText(const QHash<QString, QString> &map)
{
    QStringList items;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The key is split at its first '|' back into list number and name. The name written is
        // the folded one from the key, so it is stored lower-cased.
        const qsizetype bar = it.key().indexOf(QLatin1Char('|'));
        items << it.key().left(bar) + QLatin1Char(':') + QString::fromLatin1(it.key().mid(bar + 1).toUtf8().toPercentEncoding()) +
                     QLatin1Char('=') + QString::fromLatin1(it.value().toUtf8().toPercentEncoding());
    }
    // Sorting makes the same map always give the same text, whatever the hash order.
    items.sort();
    return items.join(QLatin1Char(';'));
}

QString KindText(TJournalKind kind)
{
    // Lower-case kind word used at the start of each state in the preview, for example "расход 1
    // 500,00".
    switch (kind) {
    case jkIncomes: return QStringLiteral("доход");
    case jkExpenses: return QStringLiteral("расход");
    default: return QStringLiteral("перевод");
    }
}

// A strip across the top of the dialog, in the colours of the program's bars.
class TTitleStrip : public QWidget
{
public:
    TTitleStrip(const QString &title, const QString &hint, QWidget *parent) : QWidget(parent), FTitle(title), FHint(hint)
    {
        // The fixed height holds the title drawn from y 4 and the hint drawn from y 24.
        setFixedHeight(46);
    }
    void SetHint(const QString &hint)
    {
        FHint = hint;
        // The hint is painted, not held in a label, so a change needs a repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
        g.setColorAt(1, QColor(0xD9, 0xE3, 0xEF));
        p.fillRect(rect(), g);
        p.setPen(QColor(0xB5, 0xC4, 0xD6));
        p.drawLine(0, height() - 1, width(), height() - 1);
        QFont bold = font();
        bold.setBold(true);
        // The title is bold at 1.15 times the widget font; the hint uses the widget font as it is.
        bold.setPointSizeF(bold.pointSizeF() * 1.15);
        p.setFont(bold);
        p.setPen(QColor(0x1F, 0x3A, 0x5F));
        p.drawText(QRect(12, 4, width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter, FTitle);
        p.setFont(font());
        p.setPen(QColor(0x44, 0x55, 0x6B));
        p.drawText(QRect(12, 24, width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, FHint);
    }

private:
    QString FTitle;
    QString FHint;
};

// A page of the dialog: the title strip with `hint` over `body`.
QWidget *NewPage(QWidget *parent, const QString &name, const QString &hint, QVBoxLayout *&body)
{
    // `body` receives the layout under the strip. The strip is named `name` + "Strip", and
    // ShowFormatControls finds it by that name to change its hint.
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *strip = new TTitleStrip(QStringLiteral("Импорт выписки"), hint, page);
    strip->setObjectName(name + QStringLiteral("Strip"));
    outer->addWidget(strip);
    body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(6);
    outer->addLayout(body, 1);
    return page;
}

} // namespace

TFImportDialog::TFImportDialog(IDBConnection &db, QWidget *parent) : QDialog(parent), FDB(db)
{
    setObjectName(QStringLiteral("FImportDialog"));
    setWindowTitle(QStringLiteral("Импорт выписки"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setFont(ProgramFont());
    BuildForm();
    resize(900, 620);
    // Until a file is read, the info line asks for one and "Загрузить" stays disabled.
    ShowProblem(QStringLiteral("Выберите файл выписки."));
}

TFImportDialog::~TFImportDialog() = default;

void TFImportDialog::BuildForm()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pgPages = new QStackedWidget(this);
    pgPages->setObjectName(QStringLiteral("pgPages"));
    // Page 0 is the preview and page 1 the summary; Import switches to page 1.
    pgPages->addWidget(BuildPreviewPage());
    pgPages->addWidget(BuildSummaryPage());
    root->addWidget(pgPages);
}

QWidget *TFImportDialog::BuildPreviewPage()
{
    QVBoxLayout *body = nullptr;
    QWidget *page = NewPage(this, QStringLiteral("tsPreview"),
                            QStringLiteral("Укажите, что в каждом столбце файла; повторы уже записанных операций не "
                                           "загружаются."),
                            body);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("Файл:"), page);
    edFile = new QLineEdit(page);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setReadOnly(true);
    btBrowse = new QPushButton(QStringLiteral("Обзор..."), page);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btBrowse);
    body->addLayout(fileRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Places the label in `column` and its buddy in `column + 1`. It returns the label so
    // ShowFormatControls can hide both.
    auto label = [&](const QString &text, QWidget *buddy, int row, int column) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
        grid->addWidget(buddy, row, column + 1);
        return l;
    };
    cbEncoding = new QComboBox(page);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbDelimiter = new QComboBox(page);
    cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    cbDateFormat = new QComboBox(page);
    cbDateFormat->setObjectName(QStringLiteral("cbDateFormat"));
    // The placeholder shows while the index is -1, which Mapping reads as no date format chosen.
    cbDateFormat->setPlaceholderText(QStringLiteral("выберите"));
    for (const QString &format : KnownDateFormats())
        cbDateFormat->addItem(DateFormatTitle(format), format);
    cbCashType = new QComboBox(page);
    cbCashType->setObjectName(QStringLiteral("cbCashType"));
    // An editable combo that inserts nothing: the user may type a cash type name not yet in the
    // list, and currentText carries it.
    cbCashType->setEditable(true);
    cbCashType->setInsertPolicy(QComboBox::NoInsert);
    cbCashType->lineEdit()->setPlaceholderText(QStringLiteral("выберите или введите"));
    cbCashType->setMinimumWidth(170);
    chbReverseSign = new QCheckBox(QStringLiteral("Минус — доход, плюс — расход"), page);
    chbReverseSign->setObjectName(QStringLiteral("chbReverseSign"));
    chbReverseSign->setToolTip(QStringLiteral("Для выписок, где списания записаны без минуса, а поступления с минусом"));
    cbQifDates = new QComboBox(page);
    cbQifDates->setObjectName(QStringLiteral("cbQifDates"));
    // Each item carries a TQifDateOrder as its data, which ReloadStatement and ReadStatement read.
    cbQifDates->addItem(QStringLiteral("М/Д/ГГГГ (месяц первым)"), int(qdMonthFirst));
    cbQifDates->addItem(QStringLiteral("Д/М/ГГГГ (день первым)"), int(qdDayFirst));
    FEncodingLabel = label(QStringLiteral("Кодировка:"), cbEncoding, 0, 0);
    FDelimiterLabel = label(QStringLiteral("Разделитель:"), cbDelimiter, 0, 2);
    FDateFormatLabel = label(QStringLiteral("Формат даты:"), cbDateFormat, 0, 4);
    FQifDatesLabel = label(QStringLiteral("Порядок в датах:"), cbQifDates, 2, 0);
    // The cash type row is shown for every format, so its label is not kept.
    label(QStringLiteral("Вид средств для файла:"), cbCashType, 1, 0);
    grid->addWidget(chbReverseSign, 1, 2, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    body->addLayout(grid);

    lbLayout = new QLabel(page);
    lbLayout->setObjectName(QStringLiteral("lbLayout"));
    lbLayout->setWordWrap(true);
    lbLayout->setStyleSheet(QStringLiteral("color: #44556b;"));
    body->addWidget(lbLayout);

    tblPreview = new QTableWidget(page);
    tblPreview->setObjectName(QStringLiteral("tblPreview"));
    tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreview->setSelectionMode(QAbstractItemView::NoSelection);
    tblPreview->verticalHeader()->hide();
    tblPreview->horizontalHeader()->setHighlightSections(false);
    tblPreview->setWordWrap(false);
    // Rows are fitted to the font with a little padding.
    tblPreview->verticalHeader()->setDefaultSectionSize(tblPreview->fontMetrics().height() + 8);
    body->addWidget(tblPreview, 1);

    lbMissing = new QLabel(QStringLiteral("Этих названий нет в справочниках; для каждого выберите, добавить его "
                                          "или заменить имеющимся:"),
                           page);
    lbMissing->setObjectName(QStringLiteral("lbMissing"));
    lbMissing->setWordWrap(true);
    body->addWidget(lbMissing);
    // The last column holds one combo per missing name, set up in FillMissing.
    tblMissing = new QTableWidget(0, 4, page);
    tblMissing->setObjectName(QStringLiteral("tblMissing"));
    tblMissing->setHorizontalHeaderLabels({QStringLiteral("Справочник"), QStringLiteral("Название в файле"),
                                           QStringLiteral("Строк"), QStringLiteral("Что сделать")});
    tblMissing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblMissing->setSelectionMode(QAbstractItemView::NoSelection);
    tblMissing->verticalHeader()->hide();
    tblMissing->horizontalHeader()->setStretchLastSection(true);
    tblMissing->verticalHeader()->setDefaultSectionSize(tblMissing->fontMetrics().height() + 12);
    tblMissing->setFixedHeight(130);
    body->addWidget(tblMissing);

    chbAllowDuplicates = new QCheckBox(QStringLiteral("Загрузить и строки, повторяющие уже записанные операции"), page);
    chbAllowDuplicates->setObjectName(QStringLiteral("chbAllowDuplicates"));
    body->addWidget(chbAllowDuplicates);

    lbInfo = new QLabel(page);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    lbInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(lbInfo);

    auto *buttons = new QHBoxLayout;
    pbProgress = new QProgressBar(page);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // Qt fills %v with the value and %m with the maximum.
    pbProgress->setFormat(QStringLiteral("записано %v из %m"));
    pbProgress->hide();
    btImport = new QPushButton(QStringLiteral("Загрузить"), page);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), page);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(pbProgress, 1);
    buttons->addStretch();
    buttons->addWidget(btImport);
    buttons->addWidget(btCancel);
    body->addLayout(buttons);

    connect(btBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(btImport, &QPushButton::clicked, this, [this] { Import(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    // A new encoding keeps the column roles. A new delimiter or QIF date order can change the
    // columns, so the roles are guessed again.
    connect(cbEncoding, &QComboBox::activated, this, [this] { Reload(true); });
    connect(cbDelimiter, &QComboBox::activated, this, [this] { Reload(false); });
    // These choices only need Analyse; the preview is not reread.
    connect(cbDateFormat, &QComboBox::activated, this, [this] { Analyse(); });
    connect(cbQifDates, &QComboBox::activated, this, [this] { Reload(false); });
    connect(cbCashType, &QComboBox::activated, this, [this] { Analyse(); });
    // A typed cash type is applied when editing ends, not on every key.
    connect(cbCashType->lineEdit(), &QLineEdit::editingFinished, this, [this] { Analyse(); });
    connect(chbReverseSign, &QCheckBox::toggled, this, [this] { Analyse(); });
    connect(chbAllowDuplicates, &QCheckBox::toggled, this, [this] { Analyse(); });
    return page;
}

QWidget *TFImportDialog::BuildSummaryPage()
{
    QVBoxLayout *body = nullptr;
    QWidget *page = NewPage(this, QStringLiteral("tsSummary"), QStringLiteral("Итоги загрузки"), body);
    lbSummaryTitle = new QLabel(page);
    lbSummaryTitle->setObjectName(QStringLiteral("lbSummaryTitle"));
    QFont bold = lbSummaryTitle->font();
    bold.setBold(true);
    lbSummaryTitle->setFont(bold);
    body->addWidget(lbSummaryTitle);
    auto *counts = new QGridLayout;
    counts->setContentsMargins(0, 6, 0, 6);
    counts->setHorizontalSpacing(12);
    // Adds a title in column 0 and an empty bold value label in column 1, named for lookup;
    // ShowSummary fills the value.
    auto count = [&](const QString &title, const char *name, int row) {
        counts->addWidget(new QLabel(title, page), row, 0);
        auto *value = new QLabel(page);
        value->setObjectName(QLatin1String(name));
        value->setFont(bold);
        counts->addWidget(value, row, 1);
        return value;
    };
    lbImported = count(QStringLiteral("Загружено операций:"), "lbImported", 0);
    lbDuplicates = count(QStringLiteral("Повторы уже записанных:"), "lbDuplicates", 1);
    lbRefused = count(QStringLiteral("Строки с ошибками, не загружены:"), "lbRefused", 2);
    lbAdded = count(QStringLiteral("Добавлено в справочники:"), "lbAdded", 3);
    counts->setColumnStretch(2, 1);
    body->addLayout(counts);
    body->addWidget(new QLabel(QStringLiteral("Подробности:"), page));
    mmSummary = new QPlainTextEdit(page);
    mmSummary->setObjectName(QStringLiteral("mmSummary"));
    mmSummary->setReadOnly(true);
    body->addWidget(mmSummary, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btClose = new QPushButton(QStringLiteral("Закрыть"), page);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    buttons->addWidget(btClose);
    body->addLayout(buttons);
    connect(btClose, &QPushButton::clicked, this, [this] { accept(); });
    return page;
}

QString TFImportDialog::LayoutSection(const QString &layoutKey)
{
    // One settings section per column layout, for example key "abc" gives section
    // "ImportLayout_abc".
    return QStringLiteral("ImportLayout_") + layoutKey;
}

void TFImportDialog::Browse()
{
    const QString path = AskStatementFile(this, FPath);
    // Cancel keeps the file already open.
    if (!path.isEmpty())
        OpenFile(path);
}

void TFImportDialog::OpenFile(const QString &path)
{
    FPath = path;
    edFile->setText(QDir::toNativeSeparators(path));
    Guarded([&] { Store().SaveText(c_secExchange, c_keyImportFolder, QFileInfo(path).absolutePath()); });
    // Signals are blocked so that resetting the combos to "авто" does not start a reload before
    // this method's own one.
    const QSignalBlocker encoding(cbEncoding), delimiter(cbDelimiter);
    cbEncoding->setCurrentIndex(0);
    cbDelimiter->setCurrentIndex(0);
    // Per-name choices belong to the previous file and are dropped.
    FMissingChoices.clear();
    FFormat = ifCsv;
    FQifAmbiguous = false;
    cbQifDates->setCurrentIndex(0);
    try {
        // If detection fails the format stays CSV, and the CSV reader then gives the message.
        FFormat = DetectImportFormat(path);
    } catch (const EExchangeError &) {
        // Read as CSV, which names the reason the file cannot be read.
    }
    Reload(false);
}

void TFImportDialog::FillEncodingAndDelimiter()
{
    // Rebuilding the combos keeps the user's index. Only the first item ("авто") shows what was
    // detected, for example "авто: windows-1251", and only while it is the chosen one.
    const QSignalBlocker encodingBlocker(cbEncoding), delimiterBlocker(cbDelimiter);
    // qMax turns the -1 of a still empty combo at the first call into 0.
    const int encoding = qMax(0, cbEncoding->currentIndex());
    const int delimiter = qMax(0, cbDelimiter->currentIndex());
    cbEncoding->clear();
    cbEncoding->addItem(FSource && encoding == 0 ? QStringLiteral("авто: %1").arg(FSource->Encoding()) : QStringLiteral("авто"),
                        QString());
    for (const char *name : {"UTF-8", "windows-1251", "KOI8-R", "IBM866", "UTF-16LE"})
        cbEncoding->addItem(QLatin1String(name), QLatin1String(name));
    cbEncoding->setCurrentIndex(encoding);
    cbDelimiter->clear();
    cbDelimiter->addItem(FSource && delimiter == 0 ? QStringLiteral("авто: %1").arg(DelimiterTitle(FSource->Delimiter()))
                                                   : QStringLiteral("авто"),
                         0);
    for (char c : {';', ',', '\t'})
        cbDelimiter->addItem(DelimiterTitle(c), int(c));
    cbDelimiter->setCurrentIndex(delimiter);
}

void TFImportDialog::Reload(bool keepRoles)
{
    if (FPath.isEmpty())
        return;
    // The roles are read before `FSource` is reset, because Mapping returns no columns without a
    // source.
    const QVector<TCsvColumn> roles = Mapping().Columns;
    FSource.reset();
    FPreview.clear();
    FImporter.reset();
    FLayoutKey.clear();
    FRememberedNames.clear();
    FStatementRead = false;
    // Controls are shown for the format before reading, so even a read error leaves the right ones
    // visible.
    ShowFormatControls();
    if (FFormat != ifCsv) {
        ReloadStatement();
        return;
    }
    try {
        FSource = TCsvSource::FromFile(FPath, cbEncoding->currentData().toString(), char(cbDelimiter->currentData().toInt()));
        FPreview = FSource->Records(c_previewRecords);
        // A file with no records is reported like an unreadable one.
        if (FPreview.empty())
            throw EExchangeError(QStringLiteral("Файл %1 не содержит строк.").arg(QFileInfo(FPath).fileName()));
    } catch (const EExchangeError &e) {
        // On failure the combos lose their detected values and the preview keeps only its header
        // titles, because ShowMapping builds no rows without a source.
        FSource.reset();
        FPreview.clear();
        FillEncodingAndDelimiter();
        ShowMapping(TCsvMapping());
        lbLayout->clear();
        ShowProblem(QStringLiteral("Файл не прочитан. %1").arg(e.Message()));
        return;
    }
    FillEncodingAndDelimiter();
    // The layout key identifies files with the same columns; it names the settings section for
    // roles, date format, sign, cash type and name mappings.
    FLayoutKey = CsvLayoutKey(*FSource);
    FRememberedNames = ReadNameMap(Store().LoadText(LayoutSection(FLayoutKey), c_keyNames, QString()));
    TCsvMapping mapping = StartMapping();
    // Earlier roles survive only on an encoding change, outside the program's own format, and only
    // when the number of columns is unchanged.
    if (keepRoles && !mapping.OwnFormat && roles.size() == mapping.Columns.size())
        mapping.Columns = roles;
    ShowMapping(mapping);
    // -2 equals neither a column index nor the -1 of "no date column", so the next Analyse always
    // re-detects date formats.
    FDateColumn = -2;
    Analyse();
}

void TFImportDialog::ShowFormatControls()
{
    const bool csv = FFormat == ifCsv;
    // The static_cast relies on the name given by NewPage belonging to a TTitleStrip.
    if (auto *strip = static_cast<TTitleStrip *>(findChild<QWidget *>(QStringLiteral("tsPreviewStrip"))))
        strip->SetHint(csv ? QStringLiteral("Укажите, что в каждом столбце файла; повторы уже записанных операций не "
                                            "загружаются.")
                           : QStringLiteral("Проверьте операции выписки и виды средств для её счетов; повторы уже "
                                            "записанных операций не загружаются."));
    // OFX and QIF carry their own dates and signs, so the CSV controls are hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{FEncodingLabel, cbEncoding, FDelimiterLabel, cbDelimiter,
                                                      FDateFormatLabel, cbDateFormat, chbReverseSign})
        w->setVisible(csv);
    // The QIF date order is offered only after a read found dates that fit both orders.
    const bool qifDates = FFormat == ifQif && FQifAmbiguous;
    FQifDatesLabel->setVisible(qifDates);
    cbQifDates->setVisible(qifDates);
    cbCashType->lineEdit()->setPlaceholderText(csv ? QStringLiteral("выберите или введите")
                                                   : QStringLiteral("по названию счёта в файле"));
}

void TFImportDialog::ReloadStatement()
{
    // While the rollback holds `FUpdating`, the signals of refilled widgets cannot start Analyse.
    // It restores the old value on the early return.
    const QScopedValueRollback<bool> updating(FUpdating, true);
    TStatementLines read;
    try {
        TStatementOptions options;
        // The order from the combo is used only once ambiguity was seen; the first read uses the
        // reader's default.
        if (FQifAmbiguous)
            options.DateOrder = TQifDateOrder(cbQifDates->currentData().toInt());
        read = ReadStatementFile(FPath, FFormat, options);
    } catch (const Exception &e) {
        FOwnFormat = false;
        FColumnCount = 0;
        tblPreview->setRowCount(0);
        tblPreview->setColumnCount(0);
        lbLayout->clear();
        ShowProblem(QStringLiteral("Файл не прочитан. %1").arg(e.Message()));
        return;
    }
    // Once seen, ambiguity stays for this file (OpenFile resets it), so the order control stays
    // visible after a choice.
    FQifAmbiguous = FQifAmbiguous || read.AmbiguousDates;
    ShowFormatControls();

    // The operations as read, each account under its own name; refused lines
    // keep their place with the reason in the last column.
    FOwnFormat = false;
    for (const TImportLine &line : read.Lines) {
        TCsvRecord record;
        record.Line = line.Line;
        // Five fields: date, sum signed by kind (incomes positive, expenses and transfers
        // negative), description, type and account.
        record.Fields = {line.Date.toString(QStringLiteral("dd.MM.yyyy")),
                         FormatFloat(QStringLiteral(",0.00"), line.Kind == jkIncomes ? line.Sum : -line.Sum),
                         line.Description, line.TypeName, line.CashTypeName};
        FPreview.push_back(std::move(record));
    }
    // Refused lines become empty records; their reason appears in the state column through
    // FillPreviewStates.
    for (const TRefusedLine &r : read.Refused) {
        TCsvRecord record;
        record.Line = r.Line;
        FPreview.push_back(std::move(record));
    }
    // A stable sort by line number keeps the file order; then only the first c_previewRecords
    // records are kept.
    std::stable_sort(FPreview.begin(), FPreview.end(), [](const TCsvRecord &a, const TCsvRecord &b) { return a.Line < b.Line; });
    if (FPreview.size() > size_t(c_previewRecords))
        FPreview.resize(size_t(c_previewRecords));

    // Five data columns, plus the line-number column in front and the state column at the end.
    FColumnCount = 5;
    tblPreview->setRowCount(0);
    tblPreview->setColumnCount(FColumnCount + 2);
    tblPreview->setRowCount(int(FPreview.size()) + 1);
    tblPreview->setHorizontalHeaderLabels({FFormat == ifOfx ? QStringLiteral("№") : QStringLiteral("Строка"),
                                           QStringLiteral("Дата"), QStringLiteral("Сумма"), QStringLiteral("Описание"),
                                           QStringLiteral("Вид"), QStringLiteral("Счёт в файле"),
                                           QStringLiteral("Что будет")});
    // The row of column roles stays, hidden: the columns are the reader's.
    tblPreview->setRowHidden(0, true);
    for (size_t r = 0; r < FPreview.size(); ++r) {
        const TCsvRecord &record = FPreview[r];
        tblPreview->setItem(int(r) + 1, 0, LineNumberItem(record.Line));
        for (int c = 0; c < FColumnCount; ++c) {
            auto *item = new QTableWidgetItem(c < record.Fields.size() ? record.Fields.at(c) : QString());
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblPreview->setItem(int(r) + 1, c + 1, item);
        }
        tblPreview->setItem(int(r) + 1, FColumnCount + 1, new QTableWidgetItem());
    }
    // Column widths are fitted to contents, then held between 90 and 260 pixels.
    tblPreview->resizeColumnsToContents();
    for (int c = 1; c <= FColumnCount; ++c)
        tblPreview->setColumnWidth(c, qBound(90, tblPreview->columnWidth(c), 260));
    // OFX names no types: the state column tells the one each operation gets.
    tblPreview->setColumnHidden(4, std::all_of(read.Lines.cbegin(), read.Lines.cend(),
                                               [](const TImportLine &line) { return line.TypeName.isEmpty(); }));

    // Accounts named in the file become cash types of their names unless one is chosen.
    FillCashTypes(read.Accounts.isEmpty() ? cbCashType->currentText() : QString(), read.Accounts.isEmpty());
    cbCashType->setEnabled(true);
    const QString kind = FFormat == ifOfx ? QStringLiteral("OFX") : QStringLiteral("QIF");
    lbLayout->setText(read.Accounts.isEmpty()
                          ? QStringLiteral("Выписка %1: операции прочитаны из файла; выберите вид средств для них.").arg(kind)
                          : QStringLiteral("Выписка %1: операции прочитаны из файла. Счета файла (%2) загружаются в виды "
                                           "средств своих названий, если не выбран один вид средств для всех.")
                                .arg(kind, read.Accounts.join(QStringLiteral(", "))));
    FStatementRead = true;
    // Cleared by hand before Analyse, which would return at once while `FUpdating` is set; the
    // rollback acts only at scope end.
    FUpdating = false;
    Analyse();
}

void TFImportDialog::FillCashTypes(QString cash, bool onlyOne)
{
    IQueryPtr q = FDB.CreateQuery();
    // Every cash type name in the database fills the list.
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    QStringList names;
    for (TDataSet *data = q->GetData(); !data->Eof(); data->Next())
        names << data->FieldByName(c_fldName)->AsString();
    const QSignalBlocker cashBlocker(cbCashType);
    cbCashType->clear();
    cbCashType->addItems(names);
    // A single cash type is preselected only when nothing was given and `onlyOne` allows it.
    if (cash.isEmpty() && onlyOne && names.size() == 1)
        cash = names.front();
    // The index is -1 when the name is not listed, and the edit text still shows it, so a typed or
    // remembered new name survives.
    cbCashType->setCurrentIndex(int(names.indexOf(cash)));
    cbCashType->setEditText(cash);
}

TCsvMapping TFImportDialog::StartMapping() const
{
    // A file in the program's own export format needs no saved layout. For any other file, saved
    // roles, date format and sign replace the guessed ones.
    TCsvMapping guess = GuessCsvMapping(*FSource);
    if (guess.OwnFormat)
        return guess;
    ISettingsManager &store = Store();
    const QString section = LayoutSection(FLayoutKey);
    QVector<TCsvColumn> columns;
    // With no saved columns, or text that does not parse, the guess stands.
    if (!CsvColumnsFromText(store.LoadText(section, c_keyColumns, QString()), columns) || columns.isEmpty())
        return guess;
    TCsvMapping saved = guess;
    // Saved roles are padded with ccSkip or cut to the guessed column count, so a layout saved for
    // 6 columns still fits a file read with 7.
    columns.resize(guess.Columns.size(), ccSkip);
    saved.Columns = columns;
    saved.DateFormat = store.LoadText(section, c_keyDateFormat, QString());
    saved.ReverseSign = store.LoadBoolean(section, c_keyReverseSign);
    return saved;
}

void TFImportDialog::ShowMapping(const TCsvMapping &mapping)
{
    const QScopedValueRollback<bool> updating(FUpdating, true);
    // The column count is the widest preview record; in the program's own format it is the first
    // record, which holds the column titles.
    FOwnFormat = mapping.OwnFormat.has_value();
    FColumnCount = 0;
    for (const TCsvRecord &r : FPreview)
        FColumnCount = qMax(FColumnCount, int(r.Fields.size()));
    if (FOwnFormat)
        FColumnCount = int(FPreview.front().Fields.size());

    tblPreview->setRowCount(0);
    tblPreview->setColumnCount(FColumnCount + 2);
    // Without a source the table gets header titles but no rows, and the method returns below.
    tblPreview->setRowCount(FSource ? int(FPreview.size()) + 1 : 0);
    // Undo the hidden roles row and hidden columns that ReloadStatement may have left.
    tblPreview->setRowHidden(0, false);
    for (int c = 0; c < tblPreview->columnCount(); ++c)
        tblPreview->setColumnHidden(c, false);
    QStringList titles{QStringLiteral("Строка")};
    for (int c = 0; c < FColumnCount; ++c)
        titles << QStringLiteral("Столбец %1").arg(c + 1);
    titles << QStringLiteral("Что будет");
    tblPreview->setHorizontalHeaderLabels(titles);
    if (!FSource)
        return;

    auto *rolesTitle = new QTableWidgetItem(QStringLiteral("в столбце:"));
    rolesTitle->setBackground(c_colorRoles);
    tblPreview->setItem(0, 0, rolesTitle);
    for (int c = 0; c < FColumnCount; ++c) {
        auto *combo = new QComboBox(tblPreview);
        combo->setObjectName(QStringLiteral("cbRole%1").arg(c + 1));
        // In the program's own format each combo only shows the file's column title and is
        // disabled; ColumnRole then answers ccSkip.
        if (FOwnFormat) {
            combo->addItem(FPreview.front().Fields.at(c));
            combo->setEnabled(false);
        } else {
            for (int role = ccSkip; role <= ccTags; ++role)
                combo->addItem(CsvColumnTitle(TCsvColumn(role)), role);
            // A column beyond the mapping's roles starts at the first item.
            combo->setCurrentIndex(c < mapping.Columns.size() ? int(mapping.Columns.at(c)) : 0);
            connect(combo, &QComboBox::activated, this, [this] { Analyse(); });
        }
        tblPreview->setCellWidget(0, c + 1, combo);
    }
    auto *statesTitle = new QTableWidgetItem();
    statesTitle->setBackground(c_colorRoles);
    tblPreview->setItem(0, FColumnCount + 1, statesTitle);
    for (size_t r = 0; r < FPreview.size(); ++r) {
        const TCsvRecord &record = FPreview[r];
        tblPreview->setItem(int(r) + 1, 0, LineNumberItem(record.Line));
        for (int c = 0; c < FColumnCount; ++c) {
            QString text = c < record.Fields.size() ? record.Fields.at(c) : QString();
            // An overlong record is marked in its first cell instead of its text.
            if (record.TooLong && c == 0)
                text = QStringLiteral("(строка слишком длинная)");
            // Newlines show as U+21B5 to keep one line per row. Cell text is cut at 200 characters
            // with an ellipsis, and text longer than 30 characters gets a tooltip of up to 1000
            // characters.
            text.replace(QLatin1Char('\n'), QChar(0x21B5));
            auto *item = new QTableWidgetItem(text.size() > 200 ? text.left(200) + QChar(0x2026) : text);
            item->setToolTip(text.size() > 30 ? text.left(1000) : QString());
            tblPreview->setItem(int(r) + 1, c + 1, item);
        }
        tblPreview->setItem(int(r) + 1, FColumnCount + 1, new QTableWidgetItem());
    }
    tblPreview->resizeColumnsToContents();
    for (int c = 1; c <= FColumnCount; ++c)
        tblPreview->setColumnWidth(c, qBound(90, tblPreview->columnWidth(c), 220));

    {
        const QSignalBlocker blocker(chbReverseSign);
        // Blocked so that setting the sign does not fire Analyse with half-built widgets.
        chbReverseSign->setChecked(mapping.ReverseSign);
    }
    chbReverseSign->setEnabled(!FOwnFormat);
    cbDateFormat->setEnabled(!FOwnFormat);
    const QSignalBlocker dateBlocker(cbDateFormat);
    // -1 when the mapping's format is not a known one, which leaves the placeholder showing.
    cbDateFormat->setCurrentIndex(int(KnownDateFormats().indexOf(mapping.DateFormat)));

    // The cash type for the file: the one remembered for the layout, else the
    // only one there is.
    FillCashTypes(Store().LoadText(LayoutSection(FLayoutKey), c_keyCashType, cbCashType->currentText()), true);
    cbCashType->setEnabled(!FOwnFormat);
    if (FOwnFormat)
        lbLayout->setText(QStringLiteral("Файл выгружен из Tallyset (журнал «%1»): столбцы известны, настраивать нечего.")
                              .arg(JournalTitle(*mapping.OwnFormat)));
    else if (Store().LoadText(LayoutSection(FLayoutKey), c_keyColumns, QString()).isEmpty())
        lbLayout->setText(QStringLiteral("Столбцы этого файла угаданы по заголовку и первым строкам; проверьте их. "
                                         "После загрузки выбор запомнится для файлов с такими же столбцами."));
    else
        lbLayout->setText(QStringLiteral("Столбцы настроены, как при прошлой загрузке файла с такими же столбцами."));
}

TCsvColumn TFImportDialog::ColumnRole(int column) const
{
    // Roles sit in row 0, one column right of their data column because of the line-number column.
    auto *combo = qobject_cast<QComboBox *>(tblPreview->cellWidget(0, column + 1));
    return combo && !FOwnFormat ? TCsvColumn(combo->currentData().toInt()) : ccSkip;
}

void TFImportDialog::SetColumnRole(int column, TCsvColumn role)
{
    if (auto *combo = qobject_cast<QComboBox *>(tblPreview->cellWidget(0, column + 1))) {
        // Used to set a role from outside the combos; the preview is analysed again at once.
        combo->setCurrentIndex(combo->findData(int(role)));
        Analyse();
    }
}

TCsvMapping TFImportDialog::Mapping() const
{
    TCsvMapping mapping;
    if (!FSource)
        return mapping;
    if (FOwnFormat) {
        // The program's own format is recognised again from the header record.
        mapping.OwnFormat = OwnFormatOf(FPreview.front().Fields);
        return mapping;
    }
    for (int c = 0; c < FColumnCount; ++c)
        mapping.Columns << ColumnRole(c);
    mapping.DateFormat = cbDateFormat->currentData().toString();
    mapping.ReverseSign = chbReverseSign->isChecked();
    return mapping;
}

void TFImportDialog::FillDateFormats(bool redetect)
{
    // Formats are re-detected only when the date column changed, so a format the user chose is not
    // overwritten on every Analyse.
    if (FOwnFormat || !redetect)
        return;
    // A single fitting format is selected; a choice that no longer fits is cleared; when several
    // fit, the user's choice is kept.
    const QStringList fitting = DetectDateFormats(*FSource, Mapping());
    const QString chosen = cbDateFormat->currentData().toString();
    const QSignalBlocker blocker(cbDateFormat);
    if (fitting.size() == 1)
        cbDateFormat->setCurrentIndex(int(KnownDateFormats().indexOf(fitting.front())));
    else if (!fitting.contains(chosen))
        cbDateFormat->setCurrentIndex(-1);
}

TStatementRead TFImportDialog::ReadStatement() const
{
    // OFX and QIF are reread in full with the current cash type and date order.
    if (FFormat != ifCsv) {
        TStatementOptions options;
        options.CashType = cbCashType->currentText().trimmed();
        if (FQifAmbiguous)
            options.DateOrder = TQifDateOrder(cbQifDates->currentData().toInt());
        TStatementLines lines = ReadStatementFile(FPath, FFormat, options);
        TStatementRead read;
        read.Lines = std::move(lines.Lines);
        read.Refused = std::move(lines.Refused);
        read.Notes = lines.Notes;
        return read;
    }
    // A CSV file is read in full with the current roles, not just the preview records.
    TCsvLines lines = ReadCsvLines(*FSource, Mapping());
    TStatementRead read;
    read.Lines = std::move(lines.Lines);
    read.Refused = std::move(lines.Refused);
    if (lines.HasHeader) {
        // The header is the first record that is not blank.
        FSource->ForEach([&](TCsvRecord &r) {
            read.HeaderLine = r.Line;
            return false;
        });
    }
    return read;
}

void TFImportDialog::Analyse()
{
    // Nothing happens while widgets are being refilled or an import runs, or before a file has
    // been read.
    if (FUpdating || FRunning || (FFormat == ifCsv ? !FSource : !FStatementRead))
        return;
    const QScopedValueRollback<bool> updating(FUpdating, true);
    FImporter.reset();
    FDuplicates.clear();
    FLineStates.clear();
    // -1 when no column has the date role.
    const int dateColumn = int(Mapping().Columns.indexOf(ccDate));
    if (FSource)
        FillDateFormats(dateColumn != FDateColumn);
    FDateColumn = dateColumn;
    TStatementRead read;
    try {
        read = ReadStatement();
    } catch (const EExchangeError &e) {
        // `read` is still empty here: the states clear, the colours reset, and the missing table
        // hides.
        FillPreviewStates(read);
        FillMissing();
        const QStringList fitting = FOwnFormat || !FSource ? QStringList() : DetectDateFormats(*FSource, Mapping());
        // The message depends on the date column: several fitting formats are named for the user
        // to choose; none fitting points at the column; in any other case the reader's message is
        // shown.
        if (dateColumn >= 0 && cbDateFormat->currentIndex() < 0 && fitting.size() > 1) {
            QStringList shown;
            for (const QString &f : fitting)
                shown << DateFormatTitle(f);
            ShowProblem(QStringLiteral("Даты файла читаются в нескольких форматах (%1); выберите формат даты.")
                            .arg(shown.join(QStringLiteral(", "))));
        }
        else if (dateColumn >= 0 && cbDateFormat->currentIndex() < 0)
            ShowProblem(QStringLiteral("Даты столбца %1 не читаются ни в одном из известных форматов; выберите формат даты "
                                       "или другой столбец.")
                            .arg(dateColumn + 1));
        else
            ShowProblem(e.Message());
        return;
    }
    const QString headerState = QStringLiteral("заголовок");
    if (read.HeaderLine > 0)
        FLineStates.insert(read.HeaderLine, headerState);
    try {
        // A new importer is built on every Analyse from the current choices; the old one was
        // dropped above.
        FImporter = std::make_unique<TImporter>(FDB);
        FImporter->SetLines(std::move(read.Lines), std::move(read.Refused), cbCashType->currentText().trimmed());
        FImporter->SetNotes(read.Notes);
        // Each missing name gets its mapping from a choice made in this dialog, else from a
        // remembered one.
        for (TMissingName &missing : FImporter->MissingNames())
            missing.MapToID = MissingChoice(missing);
        // One flag per line, in the same order as Lines().
        FDuplicates = FImporter->FindDuplicates();
    } catch (const Exception &e) {
        FImporter.reset();
        ShowProblem(e.Message());
        return;
    }
    FillPreviewStates(read);
    FillMissing();

    // Lines per kind, indexed by TJournalKind, with duplicates counted apart. For example, 10
    // lines with 2 duplicates give toWrite 8, or 10 when duplicates are allowed.
    int kinds[3] = {0, 0, 0};
    int duplicates = 0;
    const std::vector<TImportLine> &lines = FImporter->Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (FDuplicates[i])
            ++duplicates;
        else
            ++kinds[lines[i].Kind];
    }
    const bool allow = chbAllowDuplicates->isChecked();
    const int toWrite = kinds[0] + kinds[1] + kinds[2] + (allow ? duplicates : 0);
    QString info = QStringLiteral("Будет загружено операций: %1 (доходов %2, расходов %3")
                       .arg(toWrite)
                       .arg(kinds[jkIncomes])
                       .arg(kinds[jkExpenses]);
    if (kinds[jkTransfers] > 0)
        info += QStringLiteral(", переводов %1").arg(kinds[jkTransfers]);
    info += QLatin1Char(')');
    if (duplicates > 0)
        info += allow ? QStringLiteral(", в том числе повторов уже записанных: %1").arg(duplicates)
                      : QStringLiteral("; повторы уже записанных пропускаются: %1").arg(duplicates);
    if (!FImporter->Refused().isEmpty()) {
        info += QStringLiteral("; строк с ошибками (не загружаются): %1 — ").arg(FImporter->Refused().size());
        QStringList first;
        // The first three refused lines are named, then an ellipsis stands for the rest.
        for (const TRefusedLine &r : FImporter->Refused().mid(0, 3))
            first << QStringLiteral("строка %1: %2").arg(r.Line).arg(r.Reason);
        info += first.join(QStringLiteral("; "));
        if (FImporter->Refused().size() > 3)
            info += QStringLiteral("; …");
    }
    info += QLatin1Char('.');
    if (!read.Notes.isEmpty())
        info += QLatin1Char(' ') + read.Notes.join(QLatin1Char(' '));
    // Lines refused while no cash type is chosen most likely need one, so the hint is put first.
    if (cbCashType->isEnabled() && cbCashType->currentText().trimmed().isEmpty() && !FImporter->Refused().isEmpty())
        info = QStringLiteral("Выберите вид средств для файла: в его строках он не указан. ") + info;
    // An empty `FProblem` is what enables "Загрузить" here and in SetRunning and Import.
    FProblem = toWrite > 0 ? QString() : QStringLiteral("В файле нет операций для загрузки.");
    // Nothing to write only because everything is stored already is no error.
    lbInfo->setStyleSheet(FProblem.isEmpty() || duplicates > 0 ? QString() : QStringLiteral("color: #a12a1a;"));
    lbInfo->setText(info);
    btImport->setEnabled(FProblem.isEmpty());
}

void TFImportDialog::FillPreviewStates(const TStatementRead &read)
{
    // The state column follows the line-number column and the data columns.
    const int stateColumn = FColumnCount + 1;
    if (FImporter) {
        const std::vector<TImportLine> &lines = FImporter->Lines();
        const bool allow = chbAllowDuplicates->isChecked();
        for (size_t i = 0; i < lines.size(); ++i) {
            const TImportLine &line = lines[i];
            QString state = KindText(line.Kind) + QStringLiteral(" ") + FormatFloat(QStringLiteral(",0.00"), line.Sum);
            // Allowed duplicates read, for example, "повтор, доход 100,00"; otherwise the line is
            // marked as skipped.
            if (FDuplicates[i])
                state = allow ? QStringLiteral("повтор, ") + state : QStringLiteral("повтор — пропуск");
            FLineStates.insert(line.Line, state);
        }
        for (const TRefusedLine &r : FImporter->Refused())
            FLineStates.insert(r.Line, QStringLiteral("ошибка: ") + r.Reason);
    } else
        for (const TRefusedLine &r : read.Refused)
            FLineStates.insert(r.Line, QStringLiteral("ошибка: ") + r.Reason);

    // Row 0 holds the roles, so row r shows `FPreview[r - 1]`. States are keyed by file line, so a
    // line without one keeps no colour and an empty state.
    for (int row = 1; row < tblPreview->rowCount(); ++row) {
        const int line = FPreview[size_t(row - 1)].Line;
        const QString state = FLineStates.value(line);
        QColor background;
        if (state.startsWith(QStringLiteral("повтор")))
            background = c_colorDuplicate;
        else if (state.startsWith(QStringLiteral("ошибка")))
            background = c_colorRefused;
        else if (state == QStringLiteral("заголовок"))
            background = c_colorHeader;
        for (int c = 0; c < tblPreview->columnCount(); ++c)
            if (QTableWidgetItem *item = tblPreview->item(row, c)) {
                // The colour follows the state's prefix; an empty brush clears the colour of a
                // line whose state changed.
                item->setBackground(background.isValid() ? QBrush(background) : QBrush());
                if (c == stateColumn) {
                    item->setText(state);
                    item->setToolTip(state);
                }
            }
    }
    tblPreview->resizeColumnToContents(stateColumn);
    // The state column is capped at 320 pixels, and the last section stretches to the table's
    // edge.
    tblPreview->setColumnWidth(stateColumn, qMin(tblPreview->columnWidth(stateColumn), 320));
    tblPreview->horizontalHeader()->setStretchLastSection(true);
}

void TFImportDialog::FillMissing()
{
    tblMissing->setRowCount(0);
    // The section shows only when an importer exists and found names missing from the lists.
    const bool any = FImporter && !FImporter->MissingNames().empty();
    lbMissing->setVisible(any);
    tblMissing->setVisible(any);
    if (!any)
        return;
    const std::vector<TMissingName> &missing = FImporter->MissingNames();
    tblMissing->setRowCount(int(missing.size()));
    for (int row = 0; row < int(missing.size()); ++row) {
        const TMissingName &m = missing[size_t(row)];
        tblMissing->setItem(row, 0, new QTableWidgetItem(ImportListName(m.List)));
        tblMissing->setItem(row, 1, new QTableWidgetItem(m.Name));
        auto *lines = new QTableWidgetItem(QString::number(m.Lines));
        lines->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tblMissing->setItem(row, 2, lines);
        auto *combo = new QComboBox(tblMissing);
        combo->setObjectName(QStringLiteral("cbMissing%1").arg(row + 1));
        // Data 0 means "add to the list"; every other item carries the id of an existing entry.
        combo->addItem(QStringLiteral("добавить в справочник"), 0);
        for (const auto &[name, id] : FImporter->ListEntries(m.List))
            combo->addItem(QStringLiteral("заменить на «%1»").arg(name), id);
        // An id that is not found falls back to "add".
        combo->setCurrentIndex(qMax(0, combo->findData(m.MapToID)));
        // The row is captured; MissingChoiceChanged checks it again, because the importer may have
        // been rebuilt since.
        connect(combo, &QComboBox::activated, this, [this, row] { MissingChoiceChanged(row); });
        tblMissing->setCellWidget(row, 3, combo);
    }
    tblMissing->setColumnWidth(0, 170);
    tblMissing->setColumnWidth(1, 260);
    tblMissing->setColumnWidth(2, 60);
}

int TFImportDialog::MissingChoice(const TMissingName &missing) const
{
    const QString key = MissingKey(missing.List, missing.Name);
    // A choice made in this dialog wins. Next comes the remembered entry name, compared trimmed
    // and case-folded. Otherwise 0 means add.
    if (FMissingChoices.contains(key))
        return FMissingChoices.value(key);
    const QString remembered = FRememberedNames.value(key).trimmed().toCaseFolded();
    if (!remembered.isEmpty())
        for (const auto &[name, id] : FImporter->ListEntries(missing.List))
            if (name.trimmed().toCaseFolded() == remembered)
                return id;
    return 0;
}

void TFImportDialog::MissingChoiceChanged(int row)
{
    if (!FImporter || row >= int(FImporter->MissingNames().size()))
        return;
    const TMissingName &m = FImporter->MissingNames()[size_t(row)];
    auto *combo = qobject_cast<QComboBox *>(tblMissing->cellWidget(row, 3));
    // Stored by key, so the choice survives the importer that Analyse rebuilds.
    FMissingChoices.insert(MissingKey(m.List, m.Name), combo ? combo->currentData().toInt() : 0);
    // A mapped cash type changes which stored records the lines repeat.
    Analyse();
}

void TFImportDialog::ShowProblem(const QString &text)
{
    FProblem = text;
    lbInfo->setStyleSheet(QStringLiteral("color: #a12a1a;"));
    lbInfo->setText(text);
    btImport->setEnabled(false);
    // With an importer, the missing table stays visible while the problem is shown.
    if (!FImporter) {
        lbMissing->hide();
        tblMissing->hide();
    }
}

void TFImportDialog::SaveLayout()
{
    // Only CSV reading sets a layout key, so OFX and QIF save nothing here.
    if (FLayoutKey.isEmpty())
        return;
    // Names mapped onto entries are mapped so again; names added need nothing.
    for (const TMissingName &missing : FImporter->MissingNames()) {
        const QString key = MissingKey(missing.List, missing.Name);
        // Removed first, so a name switched back to "add" forgets its old mapping; it is written
        // again only when its id matches an entry.
        FRememberedNames.remove(key);
        for (const auto &[name, id] : FImporter->ListEntries(missing.List))
            if (missing.MapToID > 0 && id == missing.MapToID)
                FRememberedNames.insert(key, name);
    }
    const TCsvMapping mapping = Mapping();
    const QString section = LayoutSection(FLayoutKey);
    Guarded([&] {
        ISettingsManager &store = Store();
        store.SaveText(section, c_keyNames, NameMapText(FRememberedNames));
        // For the program's own format only the name mappings are kept; its columns are fixed.
        if (FOwnFormat)
            return;
        store.SaveText(section, c_keyColumns, mapping.ColumnsText());
        store.SaveText(section, c_keyDateFormat, mapping.DateFormat);
        store.SaveBoolean(section, c_keyReverseSign, mapping.ReverseSign);
        store.SaveText(section, c_keyCashType, cbCashType->currentText().trimmed());
    });
}

void TFImportDialog::SetRunning(bool running)
{
    FRunning = running;
    // Every start and end of an import clears a cancel left over from before.
    FCancelRequested = false;
    for (QWidget *w : std::initializer_list<QWidget *>{btBrowse, cbEncoding, cbDelimiter, cbQifDates, chbAllowDuplicates,
                                                      tblPreview, tblMissing})
        w->setEnabled(!running);
    for (QWidget *w : std::initializer_list<QWidget *>{cbDateFormat, cbCashType, chbReverseSign})
        w->setEnabled(!running && !FOwnFormat);
    btImport->setEnabled(!running && FProblem.isEmpty());
    pbProgress->setVisible(running);
}

void TFImportDialog::Import()
{
    if (!FImporter || !FProblem.isEmpty() || FRunning)
        return;
    const bool allow = chbAllowDuplicates->isChecked();
    const int total = int(FImporter->Lines().size());
    TImportProgress progress;
    // Only imports above c_importProgressLines lines get progress. processEvents lets a Cancel
    // reach reject, which sets `FCancelRequested`, and the callback then answers false.
    if (total > c_importProgressLines) {
        pbProgress->setRange(0, total);
        pbProgress->setValue(0);
        progress = [this](int done, int all) {
            pbProgress->setMaximum(all);
            pbProgress->setValue(done);
            QApplication::processEvents();
            return !FCancelRequested;
        };
    }
    // Controls are locked only when progress is shown; a short import runs under the wait cursor
    // alone.
    SetRunning(total > c_importProgressLines);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FSummary = FImporter->Run(allow, false, progress);
    } catch (const EImportCancelled &e) {
        QApplication::restoreOverrideCursor();
        SetRunning(false);
        Analyse();
        lbInfo->setStyleSheet(QStringLiteral("color: #a12a1a;"));
        lbInfo->setText(e.Message());
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        SetRunning(false);
        TApplication::HandleException();
        Analyse();
        return;
    }
    QApplication::restoreOverrideCursor();
    SetRunning(false);
    // The layout is remembered only after a successful import.
    SaveLayout();
    lbSummaryTitle->setText(QStringLiteral("Загрузка файла %1 завершена.").arg(QFileInfo(FPath).fileName()));
    ShowSummary(*FSummary);
    pgPages->setCurrentIndex(1);
    btClose->setFocus();
    // The caller's hook runs after the summary page is shown; a failure in it goes through
    // Guarded.
    if (OnImported)
        Guarded(OnImported);
}

void TFImportDialog::ShowSummary(const TImportSummary &summary)
{
    lbImported->setText(QStringLiteral("%1 (доходов %2, расходов %3%4)")
                            .arg(summary.ImportedTotal())
                            .arg(summary.Imported[jkIncomes])
                            .arg(summary.Imported[jkExpenses])
                            .arg(summary.Imported[jkTransfers] > 0
                                     ? QStringLiteral(", переводов %1").arg(summary.Imported[jkTransfers])
                                     : QString()));
    // Three cases: none, loaded, or skipped, with the count.
    lbDuplicates->setText(summary.Duplicates == 0       ? QStringLiteral("нет")
                          : summary.DuplicatesImported ? QStringLiteral("%1, загружены").arg(summary.Duplicates)
                                                       : QStringLiteral("%1, пропущены").arg(summary.Duplicates));
    lbRefused->setText(QString::number(summary.Refused.size()));
    lbAdded->setText(QString::number(summary.Added.size()));
    QStringList details;
    if (!summary.Refused.isEmpty()) {
        details << QStringLiteral("Строки с ошибками:");
        for (const TRefusedLine &r : summary.Refused)
            details << QStringLiteral("    строка %1: %2").arg(r.Line).arg(r.Reason);
        details << QString();
    }
    if (!summary.Added.isEmpty()) {
        details << QStringLiteral("Добавлено в справочники:");
        for (const QString &added : summary.Added)
            details << QStringLiteral("    ") + added;
        details << QString();
    }
    if (!summary.Notes.isEmpty()) {
        details << QStringLiteral("О файле:");
        for (const QString &note : summary.Notes)
            details << QStringLiteral("    ") + note;
    }
    // Trailing blank lines that separated sections are dropped, so an empty report falls to the
    // message below.
    while (!details.isEmpty() && details.back().isEmpty())
        details.removeLast();
    if (details.isEmpty())
        details << QStringLiteral("Ошибок в файле нет, справочники не пополнялись.");
    mmSummary->setPlainText(details.join(QLatin1Char('\n')));
}

void TFImportDialog::reject()
{
    // During an import, Cancel, Esc and the close button only ask the progress callback to stop.
    if (FRunning) {
        FCancelRequested = true;
        return;
    }
    QDialog::reject();
}

void ImportStatement(IDBConnection &db, QWidget *parent, const std::function<void()> &onImported)
{
    // The dialog is built before the file is asked for; if the user cancels the file dialog, the
    // dialog is never shown.
    TFImportDialog dialog(db, parent);
    dialog.OnImported = onImported;
    const QString path = AskStatementFile(parent, QString());
    if (path.isEmpty())
        return;
    dialog.OpenFile(path);
    dialog.exec();
}
