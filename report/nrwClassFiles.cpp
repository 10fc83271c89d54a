// Report definition files: the report text (".nrw") from a file, its lines, a stream or a string;
// the print-mode parameter read with it; the keyword lists of the legacy formats.
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <memory>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "query/npqClass/npqFiles.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqQuery.h"
#include "report/nrwClass.h"
#include "viewer/nrwDBChart.h"

namespace {

[[noreturn]] void RaiseTooLarge() {
    throw EnpqError(QStringLiteral("Erro: A definição passa de %1 bytes").arg(npqDefinitionMaxBytes));
}

// The lines as the text form's bytes, within the size a definition may have.
QByteArray LinesText(const TStrings& Lines) {
    QString Text;
    for (Integer I = 0; I < Lines.Count(); ++I) {
        Text += Lines.Strings(I);
        Text += QStringLiteral("\r\n");
        if (Text.size() > npqDefinitionMaxBytes) {
            RaiseTooLarge();
        }
    }
    return npqFiles::TextFormBytes(Text);
}

}  // namespace

bool TnrwReport::DefinitionClassAllowed(TClass Class) const {
    return TnpqPowerQuery::DefinitionClassAllowed(Class) ||
           nrwClass::ReportClassNames().contains(Class->ClassName()) ||
           Class->InheritsFrom(TChartSeries::StaticClass());
}

namespace {

int IndentOf(const QByteArray& Line) {
    int N = 0;
    while (N < Line.size() && Line[N] == ' ') {
        ++N;
    }
    return N;
}

// The class a trimmed "object [Name: ]Class" line names; empty for other lines.
QByteArray HeaderClass(const QByteArray& Trimmed) {
    if (!Trimmed.startsWith("object ")) {
        return {};
    }
    const QByteArray Rest = Trimmed.mid(7);
    const qsizetype Colon = Rest.indexOf(':');
    return (Colon < 0 ? Rest : Rest.mid(Colon + 1)).trimmed();
}

// Whether Class has the dotted property path (sub-objects followed by their declared class; a
// path through a class declared elsewhere is given the benefit of the doubt).
bool PathKnown(TClass Class, const QString& Path) {
    const QStringList Parts = Path.split(u'.');
    for (qsizetype I = 0; I < Parts.size(); ++I) {
        const TPropInfo* Prop = Class->FindProperty(Parts[I]);
        if (Prop == nullptr) {
            return false;
        }
        if (I + 1 == Parts.size()) {
            return true;
        }
        if (Prop->Kind != tkClass || Prop->IsReference) {
            return false;
        }
        if (Prop->IsStrings) {
            return I + 2 == Parts.size() && Parts[I + 1].compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0;
        }
        if (Prop->PropClass == nullptr) {
            return true;
        }
        Class = Prop->PropClass;
    }
    return true;
}

// The body [From, To) of an object of Class whose header is indented by Indent: its entries are
// indented by Indent + 2, their continuations deeper. Properties Class lacks and children that are
// no chart series are left out.
void KeepKnownChartParts(const QList<QByteArray>& Lines, qsizetype From, qsizetype To, int Indent, TClass Class,
                         QList<QByteArray>& Out) {
    qsizetype I = From;
    while (I < To) {
        const QByteArray Trimmed = Lines[I].trimmed();
        if (IndentOf(Lines[I]) != Indent + 2) {
            Out << Lines[I++];
            continue;
        }
        qsizetype Next = I + 1;
        while (Next < To && IndentOf(Lines[Next]) > Indent + 2) {
            ++Next;
        }
        const QByteArray ChildClass = HeaderClass(Trimmed);
        if (!ChildClass.isEmpty()) {
            if (Next >= To || Lines[Next].trimmed() != "end") {
                Out << Lines[I++];  // not well formed: left to the reader
                continue;
            }
            const TClass Child = rtl::GetClass(QString::fromLatin1(ChildClass));
            if (Child != nullptr && Child->InheritsFrom(TChartSeries::StaticClass())) {
                Out << Lines[I];
                KeepKnownChartParts(Lines, I + 1, Next, Indent + 2, Child, Out);
                Out << Lines[Next];
            }
            I = Next + 1;
            continue;
        }
        // "Name = value", or "Name =" before a long string on the next lines.
        const qsizetype Equal = Trimmed.endsWith(" =") ? Trimmed.size() - 2 : Trimmed.indexOf(" = ");
        if (Equal > 0 && !PathKnown(Class, QString::fromLatin1(Trimmed.left(Equal)))) {
            I = Next;
            continue;
        }
        while (I < Next) {
            Out << Lines[I++];
        }
    }
}

// Definitions made with the original chart kit carry its own properties and series classes
// inside a chart: there they are left out, so the chart keeps what it knows. Everywhere else
// the text stays as it is.
QByteArray KeepKnownChartParts(const QByteArray& Text) {
    if (!Text.contains("TnrwDBChart")) {
        return Text;
    }
    const QList<QByteArray> Lines = Text.split('\n');
    QList<QByteArray> Out;
    Out.reserve(Lines.size());
    qsizetype I = 0;
    while (I < Lines.size()) {
        const int Indent = IndentOf(Lines[I]);
        qsizetype End = -1;
        if (HeaderClass(Lines[I].trimmed()) == "TnrwDBChart") {
            for (qsizetype K = I + 1; K < Lines.size(); ++K) {
                if (IndentOf(Lines[K]) <= Indent) {
                    End = Lines[K].trimmed() == "end" && IndentOf(Lines[K]) == Indent ? K : -1;
                    break;
                }
            }
        }
        if (End < 0) {
            Out << Lines[I++];
            continue;
        }
        Out << Lines[I];
        KeepKnownChartParts(Lines, I + 1, End, Indent, TnrwDBChart::StaticClass(), Out);
        Out << Lines[End];
        I = End + 1;
    }
    return Out.join('\n');
}

// Reads one component of class Root (or a descendant) from the text form, every class it names
// passing the report's allow-list; nothing but blanks may follow the root's "end".
template <class T>
std::unique_ptr<T> ReadDefinitionText(const QByteArray& Text, const std::function<bool(TClass)>& Allow) {
    const QByteArray Kept = KeepKnownChartParts(Text);
    TBytesStream Input(Kept);
    TBytesStream Binary;
    rtl::ObjectTextToBinary(Input, Binary);
    if (!Kept.mid(static_cast<qsizetype>(Input.Position())).trimmed().isEmpty()) {
        throw EnpqError(QStringLiteral("Erro: Texto após o fim da definição"));
    }
    TReadOptions Options;
    Options.RootClass = T::StaticClass();
    Options.AllowClass = Allow;
    TReader Reader(Binary.Bytes());
    Reader.SetOptions(Options);
    return std::unique_ptr<T>(static_cast<T*>(Reader.ReadRootComponent()));
}


}  // namespace

bool TnrwReport::LoadFromFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    const QFileInfo Info(sFileName);
    if (!Info.isFile()) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: O arquivo %s não existe"), {sFileName}, mtError,
                                   TMsgDlgButtons{mbOK});
        return false;
    }
    try {
        if (Info.size() > npqDefinitionMaxBytes) {
            RaiseTooLarge();
        }
        FileItems.LoadFromFile(sFileName);
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtInformation, TMsgDlgButtons{mbOK});
        return false;
    }
    const bool Result = OpenFileItems(sFileName, false);
    ReportName = Info.completeBaseName();
    FTamanhoOriginal = Page()->PageHeight();
    VerificarQuantidadeItensComboboxReport();
    return Result;
}

bool TnrwReport::OpenFileItems(const QString& sFileName, bool _ASohLayout) {
    if (!_ASohLayout) {
        TnpqQuery* First = GetQueries(0);
        First->ClearValues();
        First->ClearJoins();
        First->ClearTables();
    }
    ClearSections(false);
    ClearObjects();
    if (FileItems.Count() == 0) {
        return false;
    }
    const QString First = FileItems.Strings(0);
    if (First.trimmed().isEmpty()) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: A primeira linha do relatório é em branco"), mtError,
                                TMsgDlgButtons{mbOK});
        return false;
    }
    const bool IsReportText = First.contains(QLatin1String("TnrwReport"));
    if (!IsReportText && !First.contains(QLatin1String("TnpqPowerQuery"))) {
        if (!_ASohLayout) {
            return OpenLegacyItems(sFileName);
        }
        // The file's tables, joins and values are read (and checked) as usual, into a selection
        // of their own that is dropped afterwards.
        FLegacyScratch = std::make_unique<TnpqPowerQuery>();
        FLegacyScratch->SetDataModel(DataModel());
        const auto Drop = qScopeGuard([this] { FLegacyScratch.reset(); });
        return OpenLegacyItems(sFileName);
    }

    // Which of these a report text names near its top.
    static const std::array<QLatin1String, 5> Marks{QLatin1String("PixelsPerInch"),
                                                    QLatin1String("Page.MarginTop"),
                                                    QLatin1String("Page.MarginBottom"),
                                                    QLatin1String("Page.MarginLeft"),
                                                    QLatin1String("Page.MarginRight")};
    // Only the property a line sets counts, not a name or a text that holds one of them. The
    // search starts at the root's first property: the writer may put a margin there.
    std::array<bool, 5> Found{};
    if (IsReportText) {
        const Integer Last = std::min<Integer>(50, FileItems.Count());
        for (Integer I = 1; I < Last; ++I) {
            const QString Path = npqUtil::DefinitionPropertyPath(FileItems.Strings(I));
            for (size_t M = 0; M < Marks.size(); ++M) {
                Found[M] = Found[M] || Path == Marks[M];
            }
        }
    }

    const auto Allow = [this](TClass Class) { return DefinitionClassAllowed(Class); };
    const bool Result = npqFiles::Shown(mtError, [&] {
        const QByteArray Text = LinesText(FileItems);
        if (IsReportText) {
            const std::unique_ptr<TnrwReport> Read = ReadDefinitionText<TnrwReport>(Text, Allow);
            if (_ASohLayout) {
                AssignLayout(Read.get());
            } else {
                Assign(Read.get());
            }
            FPixelsPerInch = Read->FPixelsPerInch;
        } else {
            const std::unique_ptr<TnpqPowerQuery> Read = ReadDefinitionText<TnpqPowerQuery>(Text, Allow);
            Assign(Read.get());
        }
    });

    TnpqPage* P = Page();
    if (Found[0]) {
        if (!Found[1]) {
            P->SetMarginTop(0);
        }
        if (!Found[2]) {
            P->SetMarginBottom(0);
        }
        if (!Found[3]) {
            P->SetMarginLeft(0);
        }
        if (!Found[4]) {
            P->SetMarginRight(0);
        }
    } else {
        constexpr double Unset = 1e-18;
        if (P->MarginTop() == Unset) {
            P->SetMarginTop(0);
        }
        if (P->MarginBottom() == Unset) {
            P->SetMarginBottom(0);
        }
        if (P->MarginLeft() == Unset) {
            P->SetMarginLeft(0);
        }
        if (P->MarginRight() == Unset) {
            P->SetMarginRight(0);
        }
    }
    if (TnrwReportEvents* Events = ReportEvents()) {
        Events->PrepareZebra();
    }

    if (_ASohLayout) {
        CompileSections();
        CompileStrings(true);
    } else {
        for (Integer I = 1; I < GetQueryCount(); ++I) {
            GetQueries(I)->GetDataQuery();
        }
    }
    return Result;
}

bool TnrwReport::OpenFromStream(TStream& _AStream) {
    const auto Allow = [this](TClass Class) { return DefinitionClassAllowed(Class); };
    const bool Result = npqFiles::Shown(mtError, [&] {
        if (_AStream.Size() > npqDefinitionMaxBytes) {
            RaiseTooLarge();
        }
        const std::unique_ptr<TnrwReport> Read = ReadDefinitionText<TnrwReport>(npqFiles::ReadAll(_AStream), Allow);
        Assign(Read.get());
        if (PostType.Contains(npqpstReport)) {
            FPixelsPerInch = Read->FPixelsPerInch;
        }
    });
    for (Integer I = 1; I < GetQueryCount(); ++I) {
        GetQueries(I)->GetDataQuery();
    }
    return Result;
}

bool TnrwReport::OpenFromString(const QString& _AString) {
    TBytesStream Stream(npqFiles::TextFormBytes(_AString));
    return OpenFromStream(Stream);
}

void TnrwReport::LoadReportForParam(TnpqParamItem* _AParam) {
    npqNames::AttachStreamed(_AParam, [&] {
        if (_AParam == FReportForParam.get()) {
            return;
        }
        // The report hears when the new one is freed elsewhere (by a reader whose read failed).
        const std::unique_ptr<TnpqParamItem> Old(FReportForParam.release());
        FReportForParam.reset(_AParam);
        FreeNotification(_AParam);
        RemoveFreeNotification(Old.get());
    });
}

namespace nrwClass {

namespace {

std::unique_ptr<TStringList> ReadKeywords(const QString& Resource) {
    auto List = std::make_unique<TStringList>();
    QString Unused;
    npqUtil::GetResourceText(Unused, Resource, 0, List.get());
    return List;
}

}  // namespace

const TStringList& ObjectKeywords() {
    static const std::unique_ptr<TStringList> List = ReadKeywords(QStringLiteral("TnrwObjects"));
    return *List;
}

const TStringList& PropertyKeywords() {
    static const std::unique_ptr<TStringList> List = ReadKeywords(QStringLiteral("TnrwProperties"));
    return *List;
}

}  // namespace nrwClass
