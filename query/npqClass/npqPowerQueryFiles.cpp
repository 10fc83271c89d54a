// Definition files: a definition as filtered component text (".npq", ".nrw" for reports).
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <memory>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Textos.h"
#include "forms/nFrmDlgScrollBox_U.h"
#include "platform/classes/Events.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "query/npqClass/npqFiles.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "ui/nScrollBox_U.h"
#include "viewer/npqUtil.h"

namespace {

// TextLines strips these three bytes with mid(3), so the two must change together.
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// The classes a definition text may create (the definition's own class or a descendant too).
const QSet<QString>& DefinitionClasses() {
    static const QSet<QString> Names{
        QStringLiteral("TnpqFilterItem"),     QStringLiteral("TnpqFilterValue"),
        QStringLiteral("TnpqPowerFilter"),    QStringLiteral("TnpqJoin"),
        QStringLiteral("TnpqJoinField"),      QStringLiteral("TnpqDataModelField"),
        QStringLiteral("TnpqDataModelTable"), QStringLiteral("TnpqModel"),
        QStringLiteral("TnpqQuery"),          QStringLiteral("TnpqQueryTable"),
        QStringLiteral("TnpqQueryValue"),     QStringLiteral("TnpqPowerQuery"),
        QStringLiteral("TnpqParamItem"),      QStringLiteral("TnpqPowerParam"),
        QStringLiteral("TnpqOrderByField"),   QStringLiteral("TnpqOrderBySeq"),
        QStringLiteral("TnpqPowerOrderBy")};
    return Names;
}

// Reads the whole stream from its start, wherever its position was. A size equal to
// npqDefinitionMaxBytes is still accepted, and an empty stream gives an empty array.
QByteArray ReadAll(TStream& Stream) {
    Stream.Seek(0, soBeginning);
    const Int64 Size = Stream.Size();
    // The limit is tested before the buffer is allocated, so an oversized stream costs no memory.
    if (Size > npqDefinitionMaxBytes) {
        throw EnpqError(QStringLiteral("Erro: A definição passa de %1 bytes").arg(npqDefinitionMaxBytes));
    }
    QByteArray Data(static_cast<qsizetype>(Size), Qt::Uninitialized);
    if (Size > 0) {
        Stream.ReadBuffer(Data.data(), Size);
    }
    return Data;
}

// The component text's lines (ASCII, or UTF-8 after a byte-order mark).
QStringList TextLines(const QByteArray& Text) {
    const QString Decoded =
        Text.startsWith(Utf8Bom) ? QString::fromUtf8(Text.mid(3)) : QString::fromLatin1(Text);
    QStringList Lines = Decoded.split(QStringLiteral("\r\n"));
    // Text that ends in a line break splits into one empty piece too many: "a\r\nb\r\n" gives "a",
    // "b" and "". Only that last piece is dropped, so blank lines inside the text stay. Empty text
    // gives no lines.
    if (!Lines.isEmpty() && Lines.last().isEmpty()) {
        Lines.removeLast();
    }
    return Lines;
}

// Ends each line with a line break, the last one too, which is the form that TextLines takes
// apart.
QByteArray LinesText(const TStrings& Lines) {
    QString Text;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        Text += Lines.Strings(I);
        Text += QStringLiteral("\r\n");
    }
    return npqFiles::TextFormBytes(Text);
}

// The dotted property path of a "Path = value" line; empty for other lines (object, end, list
// items, string pieces).
// Links, font character sets and the run flags are never stored.
bool DroppedPath(const QString& Path) {
    // The tests look at the last part of the path, so a property is dropped at whatever depth it
    // stands. Charset also needs a parent whose name ends in "Font": "TitleFont.Charset" goes,
    // while a bare "Charset" stays.
    const QStringList Parts = Path.split(u'.');
    const QString& Last = Parts.last();
    if (Last == QLatin1String("DataModel") || Last == QLatin1String("DataQuery") ||
        Last == QLatin1String("Preview") || Last == QLatin1String("DisplayParams")) {
        return true;
    }
    return Last == QLatin1String("Charset") && Parts.size() >= 2 &&
           Parts[Parts.size() - 2].endsWith(QLatin1String("Font"));
}

// The whole path must match, with exact case. A measure missing from this set keeps its
// whole-number form when the text is filtered.
bool IsFloatPath(const QString& Path) {
    static const QSet<QString> Paths{
        QStringLiteral("Page.MarginBottom"),   QStringLiteral("Page.MarginLeft"),
        QStringLiteral("Page.MarginRight"),    QStringLiteral("Page.MarginTop"),
        QStringLiteral("Page.PageHeight"),     QStringLiteral("Page.PageWidth"),
        QStringLiteral("Labels.GutterAcross"), QStringLiteral("Labels.GutterDown"),
        QStringLiteral("Labels.LabelHeight"),  QStringLiteral("Labels.LabelWidth")};
    return Paths.contains(Path);
}

// Accepts an optional minus sign and digits: "12" and "-3" pass, while "1.5", "1E2" and an empty
// text do not. A value that already has a decimal part therefore never gets a second one.
bool IsWholeNumber(const QString& Value) {
    static const QRegularExpression Whole(QStringLiteral(R"(^-?[0-9]+$)"));
    return Whole.match(Value).hasMatch();
}


}  // namespace

// Returns the path before " = ", or an empty string when the line has another shape. ValueStart
// may be null and is left alone when nothing matches. For "  Page.MarginTop = 10" the path is
// "Page.MarginTop" and ValueStart is 19, the index of the "1".
QString npqUtil::DefinitionPropertyPath(const QString& Line, qsizetype* ValueStart) {
    static const QRegularExpression Property(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*) = )"));
    const QRegularExpressionMatch Match = Property.match(Line);
    if (!Match.hasMatch()) {
        return {};
    }
    if (ValueStart != nullptr) {
        *ValueStart = Match.capturedEnd(0);
    }
    return Match.captured(1);
}

// Rewrites the lines in place. The result is built in Kept first, so the index stays valid while
// lines are being left out.
void npqUtil::FilterDefinitionText(TStrings& Lines) {
    QStringList Kept;
    bool InQueries = false;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        QString Line = Lines.Strings(I);
        qsizetype ValueStart = 0;
        const QString Path = npqUtil::DefinitionPropertyPath(Line, &ValueStart);
        if (!Path.isEmpty() && DroppedPath(Path)) {
            continue;
        }
        // Once set, this flag stays set to the end of the text, so the float rule applies only to
        // lines before the first selection object.
        InQueries = InQueries || Line.contains(QLatin1String("object TnpqQuery"));
        // Whole numbers of the page and label measures read back as floats.
        if (!InQueries && IsFloatPath(Path) && IsWholeNumber(Line.mid(ValueStart))) {
            Line += QStringLiteral(".0");
        }
        Kept.append(Line);
    }
    Lines.BeginUpdate();
    Lines.Clear();
    for (const QString& Line : Kept) {
        Lines.Add(Line);
    }
    Lines.EndUpdate();
}

// The listed classes are matched by exact name, so a descendant of one of them is refused unless
// it is listed too. The second test depends on the actual class of this object: a definition of a
// derived class accepts its own class and those below it.
bool TnpqPowerQuery::DefinitionClassAllowed(TClass Class) const {
    return DefinitionClasses().contains(Class->ClassName()) || Class->InheritsFrom(ClassType());
}

// Lets the user choose which parameter values to empty. It changes the live FParams, so the
// cleared values are gone from the running definition as well as from the text written afterwards.
// Cancelling the dialog changes nothing.
void TnpqPowerQuery::VerificaLimparValorParametros() {
    if (!nUtil::EhUsoInterno() || !FPodeLimparParams || FParams == nullptr) {
        return;
    }
    QString Pairs;
    QString Checked;
    Integer Height = 100;
    for (Integer I = 0; I < FParams->Count(); ++I) {
        TnpqParamItem* Item = FParams->Params(I);
        if (Item->IsDeleted || !Item->Visible()) {
            continue;
        }
        // The number is the index in FParams, not the position in the list shown. With the middle
        // one of three parameters hidden, the pairs read "A=0;C=2;", and the chosen numbers can be
        // used directly as indexes later.
        Pairs += Item->Alias() + u'=' + QString::number(I) + u';';
        // The dialog grows with the list: three entries give 100 + 3 * 13 = 139.
        Height += 13;
        // Parameters that are no combo box in either type start out ticked; combo boxes are listed
        // but left unticked.
        if (Item->CtrlType() != ntcComboBox && Item->InfoCtrlType() != ntcComboBox) {
            Checked += QString::number(I) + u';';
        }
    }
    if (Pairs.isEmpty()) {
        return;
    }
    // The list's own set, freed after the dialog that owns its frames.
    TnpqPowerParam Lista;
    Lista.SetDataModel(DataModel());
    const std::unique_ptr<TnFrmDlgScrollBox> Dialog(rtl::CreateForm<TnFrmDlgScrollBox>(nullptr));
    Dialog->SetCaption(QStringLiteral("Limpeza Parâmetros"));
    Dialog->SetWidth(550);
    Dialog->SetHeight(Height);
    Dialog->OnCloseQuery = MakeEvent(Dialog.get(), &TnFrmDlgScrollBox::DoCloseQuery);
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("pParamsLimpar");
    Def.ParType = npqptFilter;
    Def.Visible = true;
    Def.Required = true;
    Def.ConsultMultSelect = false;
    Def.CtrlType = ntcCheckListBox;
    Def.Caption = QStringLiteral("Parâmetros que devem ser limpos");
    Def.CtrlNameValues = Pairs;
    Def.NaoGravarValorIni = true;
    TnpqParamItem* Escolha = Lista.Params(Lista.AddParam(Def));
    Lista.DisplayParamsMake(Dialog->nScrollBox);
    // The value is set after the controls are made, so the single load that follows is needed to
    // bring the ticks to the screen.
    Escolha->SetValue(Checked);
    Lista.DisplayParamLoadSingle(Escolha);
    if (Dialog->ShowModal() != mrOk) {
        return;
    }
    Lista.DisplayParamsSave(Dialog->nScrollBox, true);
    for (const QString& Index : nUtil::StrToStrArray(Escolha->Value(), QStringLiteral(";"))) {
        bool Ok = false;
        const Integer I = Index.trimmed().toInt(&Ok);
        // The chosen value is a list such as "0;2;". Its empty last piece fails the number
        // conversion and is skipped, and the range test keeps a stray number from reaching Params.
        if (Ok && I >= 0 && I < FParams->Count()) {
            FParams->Params(I)->SetValue(QString());
        }
    }
}

// Streams this object to binary, converts that to text and leaves the filtered lines in FileItems,
// which SaveToFile then writes. The clearing dialog must come first, because streaming takes the
// parameter values as they are at that moment.
bool TnpqPowerQuery::SaveFileItems() {
    VerificaLimparValorParametros();
    return npqFiles::Shown(mtInformation, [&] {
        TMemoryStream Binary;
        rtl::WriteComponent(Binary, this);
        // Writing leaves the position at the end, so the conversion would find nothing to read
        // without this.
        Binary.Seek(0, soBeginning);
        TBytesStream Text;
        rtl::ObjectBinaryToText(Binary, Text);
        FileItems.BeginUpdate();
        FileItems.Clear();
        for (const QString& Line : TextLines(Text.Bytes())) {
            FileItems.Add(Line);
        }
        FileItems.EndUpdate();
        npqUtil::FilterDefinitionText(FileItems);
    });
}

// A blank name returns false before anything is changed. A name with no dot gets the ending for
// its kind: "Vendas" becomes "Vendas.nrw" for a report and "Vendas.npq" otherwise.
bool TnpqPowerQuery::SaveToFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    QString FileName = sFileName;
    if (!FileName.contains(u'.')) {
        FileName += IsReport ? QStringLiteral(".nrw") : QStringLiteral(".npq");
    }
    // A margin that is not a number has no text form.
    if (std::isnan(FPage->MarginTop())) {
        FPage->SetMarginTop(1e-18);
    }
    if (std::isnan(FPage->MarginBottom())) {
        FPage->SetMarginBottom(1e-18);
    }
    if (std::isnan(FPage->MarginLeft())) {
        FPage->SetMarginLeft(1e-18);
    }
    if (std::isnan(FPage->MarginRight())) {
        FPage->SetMarginRight(1e-18);
    }
    // The file is touched only after the text has been built, so a failure here leaves an existing
    // file as it was.
    if (!SaveFileItems()) {
        return false;
    }
    return npqFiles::Shown(mtInformation, [&] {
        ReplaceFileContents(FileName, LinesText(FileItems));
    });
}

// Accepts both forms of a definition, binary and text, and turns text into binary so that one
// reader serves both. Errors are shown in a dialog and give false instead of leaving this method.
bool TnpqPowerQuery::LoadFromStream(TStream& AStream) {
    bool Result = false;
    try {
        QByteArray Binary = ReadAll(AStream);
        // "TPF0" is the signature that opens a binary component stream. Other content is taken as
        // component text.
        if (!Binary.startsWith("TPF0")) {
            TBytesStream Text(Binary);
            TBytesStream Converted;
            rtl::ObjectTextToBinary(Text, Converted);
            // Nothing but blanks may follow the root's "end".
            if (!Binary.mid(static_cast<qsizetype>(Text.Position())).trimmed().isEmpty()) {
                throw EnpqError(QStringLiteral("Erro: Texto após o fim da definição"));
            }
            Binary = Converted.Bytes();
        }
        TReadOptions Options;
        Options.RootClass = TnpqPowerQuery::StaticClass();
        // The options must be set before the root is read, since the class test has to be in place
        // while objects are created.
        Options.AllowClass = [this](TClass Class) { return DefinitionClassAllowed(Class); };
        TReader Reader(Binary);
        Reader.SetOptions(Options);
        const std::unique_ptr<TnpqPowerQuery> Read(static_cast<TnpqPowerQuery*>(Reader.ReadRootComponent()));
        // The definition is read into a separate object first, so an error while reading leaves
        // the contents of this one unassigned.
        Assign(Read.get());
        Result = true;
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
    } catch (const std::exception& E) {
        npqUtil::ShowMessageDlg(rtl::ExceptionMessage(E), mtError, TMsgDlgButtons{mbOK});
    }
    VerificarQuantidadeItensComboboxReport();
    return Result;
}

bool TnpqPowerQuery::LoadFromFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    if (!QFileInfo(sFileName).isFile()) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: O arquivo %s não existe"), {sFileName}, mtError,
                                   TMsgDlgButtons{mbOK});
        return false;
    }
    // Only the last ending is removed: "vendas.2024.npq" gives "vendas.2024".
    const QString Name = QFileInfo(sFileName).completeBaseName();
    ReportName = Name;
    bool Result = false;
    try {
        // Others may read the file meanwhile but not write to it. A failure to open is caught
        // below, as LoadFromStream handles only errors raised inside itself.
        TFileStream File(sFileName, fmOpenRead | fmShareDenyWrite);
        Result = LoadFromStream(File);
        // The copy of the text's definition brings its own (empty) name.
        ReportName = Name;
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
    }
    VerificarQuantidadeItensComboboxReport();
    return Result;
}

bool TnpqPowerQuery::LoadFromString(const QString& AString) {
    // Uses the same conversion to bytes as the save path, so text taken from a saved definition
    // loads in the same form.
    TBytesStream Stream(npqFiles::TextFormBytes(AString));
    const bool Result = LoadFromStream(Stream);
    VerificarQuantidadeItensComboboxReport();
    return Result;
}

// Passes the data model to each selection in turn. The loop does not test IsDeleted, so removed
// selections are included.
void TnpqPowerQuery::VerificarQuantidadeItensComboboxReport() {
    for (TnpqQuery* Query : FQueries) {
        Query->VerificarQuantidadeItensCombobox(FDataModel);
    }
}

void TnpqPowerQuery::CorrigirQuantidadeItensComboboxReport() {
    for (TnpqQuery* Query : FQueries) {
        Query->CorrigirQuantidadeItensCombobox(FDataModel);
    }
}
