/*
 * Loads label sheet formats from a binary catalogue and offers those of one category in a dialog.
 * CatalogueFileName finds the file, ReadCatalogue checks its size and reads it whole, and
 * ParseCatalogue cuts it into records; FillLabels then writes them to the grid, with all values
 * but the name in hidden columns. The constructor fills the grid once the controls exist, and a
 * change of category fills it again. EncodeFormat writes the same byte offsets that ParseCatalogue
 * reads, so the two have to change together.
 */
#include "queryeditor/nrwLabel.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "platform/os/Keys.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "viewer/npqUtil.h"

namespace {

// One name, one category, six lengths and two counts: 1 + 1 + 6 + 2 = 10. FillLabels writes
// columns 0 to 9.
constexpr int GridColumns = 10;

// Goes through an integer and memcpy, so it works at unaligned offsets such as 37 and on machines
// of either byte order. The caller guarantees four bytes at Offset.
float FloatAt(const char* Record, int Offset) {
    quint32 Bits = qFromLittleEndian<quint32>(Record + Offset);
    float Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
}

void PutFloat(char* Record, int Offset, float Value) {
    quint32 Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    qToLittleEndian<quint32>(Bits, Record + Offset);
}

// Index must be 0 to 4. The caption's place in the combo box is also the category number compared
// with the records, so reordering the captions would show the wrong formats under them.
const QString& CategoryCaption(int Index) {
    static const QString Captions[] = {
        QStringLiteral("Padrão de Avery"), QStringLiteral("Avery Mini"), QStringLiteral("Avery A4"),
        QStringLiteral("Avery A4 Mini"), QStringLiteral("Avery Continuous")};
    return Captions[Index];
}

}  // namespace

std::vector<nrwLabel::TLabelFormat> nrwLabel::ParseCatalogue(const QByteArray& Data, Integer Category) {
    std::vector<TLabelFormat> Formats;
    // The condition stops before an incomplete record: 130 bytes give records at 0 and 63, and the
    // four bytes from 126 on are not read.
    for (qsizetype At = 0; At + RecordSize <= Data.size(); At += RecordSize) {
        const char* Record = Data.constData() + At;
        // A plain char can be signed; the cast keeps category bytes above 127 from turning
        // negative before the comparison.
        if (static_cast<Byte>(Record[0]) != Category) {
            continue;
        }
        TLabelFormat F;
        F.Category = static_cast<Byte>(Record[0]);
        // The name area runs from byte 2 to byte 36. Limiting the stored length to 35 keeps the
        // decoding out of the floats that start at 37.
        const int Length = std::min<int>(static_cast<Byte>(Record[1]), NameSize);
        F.Name = rtl::codepage::Decode(QByteArray(Record + 2, Length));
        F.MarginTop = FloatAt(Record, 37);
        F.MarginLeft = FloatAt(Record, 41);
        F.LabelHeight = FloatAt(Record, 45);
        F.LabelWidth = FloatAt(Record, 49);
        F.GutterAcross = FloatAt(Record, 53);
        F.GutterDown = FloatAt(Record, 57);
        F.NumberAcross = static_cast<Byte>(Record[61]);
        F.NumberDown = static_cast<Byte>(Record[62]);
        const float Lengths[] = {F.MarginTop,  F.MarginLeft,   F.LabelHeight,
                                 F.LabelWidth, F.GutterAcross, F.GutterDown};
        // One NaN or infinity drops the whole record. Zero and negative lengths are finite and
        // pass.
        if (std::all_of(std::begin(Lengths), std::end(Lengths), [](float V) { return std::isfinite(V); })) {
            Formats.push_back(std::move(F));
        }
    }
    return Formats;
}

std::vector<nrwLabel::TLabelFormat> nrwLabel::ReadCatalogue(const QString& FileName, Integer Category) {
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        throw EInOutError(QStringLiteral("Erro de entrada/saída ao abrir %1: %2").arg(FileName, File.errorString()));
    }
    // Checked before reading, so an oversized file is not loaded into memory.
    if (File.size() > MaxCatalogueSize) {
        throw EnpqError(QStringLiteral("Erro: Arquivo de etiquetas inválido: %1").arg(FileName));
    }
    // Asks for one byte more than allowed, so a file that grew after the size check is still
    // caught by the second test below.
    const QByteArray Data = File.read(MaxCatalogueSize + 1);
    // A failed read can also return an empty array; the error state tells it apart from an empty
    // file.
    if (File.error() != QFileDevice::NoError) {
        throw EInOutError(QStringLiteral("Erro de entrada/saída ao ler %1: %2").arg(FileName, File.errorString()));
    }
    if (Data.size() > MaxCatalogueSize) {
        throw EnpqError(QStringLiteral("Erro: Arquivo de etiquetas inválido: %1").arg(FileName));
    }
    return ParseCatalogue(Data, Category);
}

QByteArray nrwLabel::EncodeFormat(const TLabelFormat& Format) {
    // The zero fill gives the unused part of a short name a fixed content.
    QByteArray Record(RecordSize, '\0');
    char* R = Record.data();
    R[0] = static_cast<char>(Format.Category);
    // The cut comes after encoding because the limit counts bytes. The length then fits its single
    // byte, and the copy ends before offset 37.
    const QByteArray Name = rtl::codepage::Encode(Format.Name).left(NameSize);
    R[1] = static_cast<char>(Name.size());
    std::memcpy(R + 2, Name.constData(), Name.size());
    PutFloat(R, 37, Format.MarginTop);
    PutFloat(R, 41, Format.MarginLeft);
    PutFloat(R, 45, Format.LabelHeight);
    PutFloat(R, 49, Format.LabelWidth);
    PutFloat(R, 53, Format.GutterAcross);
    PutFloat(R, 57, Format.GutterDown);
    R[61] = static_cast<char>(Format.NumberAcross);
    R[62] = static_cast<char>(Format.NumberDown);
    return Record;
}

QString nrwLabel::CatalogueFileName() {
    const QString Name = QStringLiteral("nrwLabel.slf");
    const QString Beside = npqUtil::FindSystemFile(Name);
    // A result equal to the bare name is taken as not found beside the program, and the help
    // folder is tried instead.
    return Beside != Name ? Beside : npqUtil::FindHelpFile(Name);
}

QString nrwLabel::FormatLength(double Value) {
    // For example 1.0 gives "1", and 0.15625 is cut to three decimals.
    return rtl::FormatFloat(QStringLiteral("0.###"), Value);
}

TARNEX_IMPLEMENT_CLASS(TfrmnrwLabel) {}

TfrmnrwLabel::TfrmnrwLabel(TComponent* AOwner) : TForm(AOwner) {
    using npqFormParts::NewButton;
    SetName(QStringLiteral("frmnrwLabel"));
    SetCaption(QStringLiteral("Escolha Formato de Etiqueta"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control, so F1 also works while the grid or the combo
    // box has the focus.
    SetKeyPreview(true);
    SetClientWidth(352);
    SetClientHeight(300);
    OnKeyDown = MakeEvent(this, &TfrmnrwLabel::FormKeyDown);

    panMain = new TPanel(this);
    panMain->SetName(QStringLiteral("panMain"));
    panMain->SetParent(this);
    panMain->SetBounds(0, 0, 352, 260);
    panMain->SetCaption(QString());
    labCategory = new TLabel(this);
    labCategory->SetName(QStringLiteral("labCategory"));
    labCategory->SetParent(panMain);
    labCategory->SetBounds(8, 12, 60, 13);
    labCategory->SetCaption(QStringLiteral("&Categoria"));
    cmbCategory = new TComboBox(this);
    cmbCategory->SetName(QStringLiteral("cmbCategory"));
    cmbCategory->SetParent(panMain);
    cmbCategory->SetBounds(72, 8, 272, 21);
    cmbCategory->SetStyle(csDropDownList);
    for (int I = 0; I < 5; ++I) {
        cmbCategory->Items()->Add(CategoryCaption(I));
    }
    // FillLabels takes the category from this index, so it has to be set before the first fill.
    // OnChange is not connected yet.
    cmbCategory->SetItemIndex(0);
    labCategory->SetFocusControl(cmbCategory);

    grdLabels = new TStringGrid(this);
    grdLabels->SetName(QStringLiteral("grdLabels"));
    grdLabels->SetParent(panMain);
    grdLabels->SetBounds(8, 36, 336, 216);
    grdLabels->SetColCount(GridColumns);
    grdLabels->SetRowCount(1);
    grdLabels->SetFixedCols(0);
    grdLabels->SetFixedRows(0);
    grdLabels->SetDefaultRowHeight(17);
    grdLabels->SetOptions(grdLabels->Options() + TGridOptions{goRowSelect});
    grdLabels->SetColWidths(0, 312);
    for (int C = 1; C < GridColumns; ++C) {
        // The negative width hides the column, while its values stay readable through the cells.
        grdLabels->SetColWidths(C, -1);
    }
    // Scrolling brings the focus back to the name column.
    for (QScrollBar* Bar : {grdLabels->TableView()->verticalScrollBar(),
                            grdLabels->TableView()->horizontalScrollBar()}) {
        QObject::connect(Bar, &QScrollBar::valueChanged, grdLabels->TableView(), [this] {
            if (grdLabels->Col() != 0) {
                grdLabels->SetCol(0);
            }
        });
    }

    cmdOK = NewButton(this, "cmdOK", QStringLiteral("&OK"), 104, 268);
    cmdOK->SetDefault(true);
    cmdOK->SetModalResult(mrOk);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 185, 268);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
    cmdHelp = NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 266, 268);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnrwLabel::cmdHelpClick);
    cmbCategory->OnChange = MakeEvent(this, &TfrmnrwLabel::cmbCategoryChange);

    // Comes last because it needs both the selected category and the finished grid.
    FillLabels();
}

TfrmnrwLabel::~TfrmnrwLabel() {
    // The controls are destroyed later, with the base class. Clearing the handlers first keeps a
    // late event from calling into a form whose own part is already gone.
    OnKeyDown.Clear();
    cmbCategory->OnChange.Clear();
    cmdHelp->OnClick.Clear();
}

void TfrmnrwLabel::FillLabels() {
    const QString FileName = nrwLabel::CatalogueFileName();
    if (!QFileInfo::exists(FileName)) {
        npqUtil::ShowMessageDlg(
            QStringLiteral("Erro: Não foi possível encontrar o formato da etiqueta %1 ").arg(FileName), mtError,
            TMsgDlgButtons{mbOK});
        return;
    }
    // The formats are read completely before the grid is touched, so an exception leaves the old
    // rows in place.
    std::vector<nrwLabel::TLabelFormat> Formats;
    try {
        Formats = nrwLabel::ReadCatalogue(FileName, cmbCategory->ItemIndex());
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    // Shrinking drops the cells of the other rows. A grid keeps at least one row: an empty
    // category shows one blank row.
    grdLabels->SetRowCount(1);
    // Row 0 survives the shrinking, so its old cells have to be cleared by hand.
    grdLabels->Rows(0)->Clear();
    grdLabels->SetRowCount(static_cast<Integer>(Formats.size()));
    for (std::size_t I = 0; I < Formats.size(); ++I) {
        const nrwLabel::TLabelFormat& F = Formats[I];
        const auto Row = static_cast<Integer>(I);
        grdLabels->SetCells(0, Row, F.Name);
        grdLabels->SetCells(1, Row, QString::number(F.Category));
        const float Lengths[] = {F.MarginTop,  F.MarginLeft,   F.LabelHeight,
                                 F.LabelWidth, F.GutterAcross, F.GutterDown};
        for (int C = 0; C < 6; ++C) {
            // The six lengths land in columns 2 to 7, in the order of the record.
            grdLabels->SetCells(2 + C, Row, nrwLabel::FormatLength(Lengths[C]));
        }
        grdLabels->SetCells(8, Row, QString::number(F.NumberAcross));
        grdLabels->SetCells(9, Row, QString::number(F.NumberDown));
    }
    grdLabels->SetRow(0);
}

void TfrmnrwLabel::cmbCategoryChange(TObject*) {
    FillLabels();
}

void TfrmnrwLabel::cmdHelpClick(TObject*) {
    // Without a model set by the caller, the help button and F1 do nothing.
    if (DataModel != nullptr) {
        DataModel->ShowHelp(npqHelpReport, 43);
    }
}

void TfrmnrwLabel::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // A zero key marks the key press as handled, so the focused control does not act on it as
        // well.
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
