// Legacy report files in the block format: "BEGIN <object>", "  Key = Value" lines and
// "END <object>", read from FileItems into the first selection, the page, the sections and the
// items.
#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>
#include <utility>

#include "platform/classes/StringList.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqQuery.h"
#include "report/nrwClassLegacy.h"

namespace {

using nrwLegacy::CheckRange;
using nrwLegacy::ToOrdinal;

// Positions of the object keywords.
enum TBlockKind : Integer {
    // The values must match the order of nrwClass::ObjectKeywords(): Read stores the index of the
    // keyword it finds as the block's Kind, and Apply switches on it. An index not named here,
    // such as 17, ends in Apply's default case and the block is passed over.
    BlockTitle = 7,
    BlockImage = 8,
    BlockJoin = 9,
    BlockLabel = 10,
    BlockLine = 11,
    BlockPage = 12,
    BlockFilter = 13,
    BlockReport = 14,
    BlockSection = 15,
    BlockShape = 16,
    BlockTable = 18,
    BlockSubTitle = 19,
    BlockFooter = 20,
    BlockRecord = 21,
    BlockMemo = 22,
};

// Counts property lines, not distinct keys. Memo lines and the Caption lines of a label are taken
// before the count and have no limit here.
constexpr Integer MaxProperties = 25;

// The set is built from the keyword list on the first call and kept, so Take can test each line
// with one hash lookup. Later calls give the same set.
const QSet<QString>& PropertyWords() {
    static const QSet<QString> Words = [] {
        QSet<QString> Set;
        const TStringList& List = nrwClass::PropertyKeywords();
        for (Integer I = 0; I < List.Count(); ++I) {
            Set.insert(List.Strings(I));
        }
        return Set;
    }();
    return Words;
}

// One block as read: its recognised properties (the last value of each) and its memo lines.
class TBlock {
public:
    TBlock(Integer Kind, const QString& Word, Integer Line) : Kind(Kind), Word(Word), Line(Line) {}

    const Integer Kind;
    const QString Word;
    const Integer Line;  // of its BEGIN line, from 1
    // One entry for each Memo line, in file order; the Caption lines of a label are gathered in
    // the first entry instead. Item uses it for labels and memos only.
    QStringList Memo;

    // One property line.
    void Take(const QString& Text);

    // A text the block must have a line for (its value may be empty).
    QString Text(const QString& Key) const;
    // Not set: True; otherwise an integer, non-zero True.
    bool Flag(const QString& Key) const;
    // Not set or not a number: 0.
    Integer Int(const QString& Key) const;
    // A property that is not set arrives as an empty text and gives 0; one that is set but is not
    // a number raises, unlike Int.
    double Decimal(const QString& Key) const { return nrwLegacy::ToDecimal(Value(Key)); }
    // There is no default colour: an unset property is passed on as an empty text, which is
    // neither a name nor an integer, so it raises.
    TColor Color(const QString& Key) const { return nrwLegacy::ToColor(Value(Key)); }
    // The file version: in the locale's decimal notation, "." or "," accepted; else 0.
    double Version(const QString& Key) const;

private:
    // A missing key and a key with nothing after "=" both come out empty here. Where the
    // difference matters, Text looks in FValues itself.
    QString Value(const QString& Key) const { return FValues.value(Key); }
    bool IsSet(const QString& Key) const { return !Value(Key).isEmpty(); }

    QHash<QString, QString> FValues;
    // Property lines accepted so far, repeats included, so it can be greater than the size of
    // FValues.
    Integer FCount = 0;
};

// Splits at the first "=", so a value may hold further ones. "  Top = 12" has it at index 6: the
// key is the four characters from index 2, "Top ", less its closing space, and the value " 12"
// loses its leading space.
void TBlock::Take(const QString& Text) {
    QString Key;
    QString Value;
    const qsizetype Equal = Text.indexOf(u'=');
    if (Equal < 0) {
        // Without "=" the whole line is the key, indentation included, and the value is empty.
        Key = Text;
    } else {
        // The first two characters are the indentation and are dropped unread. With "=" at index 2
        // or before there is no room for a key, so it is empty.
        Key = Equal > 2 ? Text.mid(2, Equal - 2) : QString();
        if (Key.endsWith(u' ')) {
            Key.chop(1);
        }
        Value = Text.mid(Equal + 1);
        // Only one space belongs to the separator; further ones are part of the value, which keeps
        // indented memo lines and captions as written.
        if (Value.startsWith(u' ')) {
            Value.remove(0, 1);
        }
    }
    if (Key == QLatin1String("Memo")) {
        Memo.append(Value);
    } else if (Kind == BlockLabel && Key == QLatin1String("Caption")) {
        // A label's caption of several lines comes as repeated Caption lines: "Nome" then
        // "Cliente" gives "Nome\r\nCliente" in the first entry. In other blocks Caption is an
        // ordinary property, where the last line wins.
        if (Memo.isEmpty()) {
            Memo.append(Value);
        } else {
            Memo[0] += QStringLiteral("\r\n") + Value;
        }
    } else if (PropertyWords().contains(Key)) {
        // The count goes up before the test, so the 25th property line is accepted and the 26th
        // raises. Lines with an unknown key never get here and are dropped without a message.
        if (++FCount > MaxProperties) {
            throw EnpqError(QStringLiteral("Erro: O bloco %1 da linha %2 tem mais de %3 propriedades")
                                .arg(Word)
                                .arg(Line)
                                .arg(MaxProperties));
        }
        FValues.insert(Key, Value);
    }
}

// Looks the key up directly, so that a line with an empty value passes and only a missing line
// raises. The message names the key, the block and the line of its BEGIN.
QString TBlock::Text(const QString& Key) const {
    const auto Found = FValues.constFind(Key);
    if (Found == FValues.cend()) {
        throw EnpqError(
            QStringLiteral("Erro: Falta a propriedade %1 no bloco %2 da linha %3").arg(Key, Word).arg(Line));
    }
    return *Found;
}

// The default is True, so a block without a FontBold line gives a bold font. "0" is False, "-1" is
// True, and a text that is not an integer raises.
bool TBlock::Flag(const QString& Key) const {
    return !IsSet(Key) || nrwLegacy::ToInteger(Value(Key)) != 0;
}

// Does not raise, unlike ToInteger. Callers that pass the result to ToOrdinal therefore get the
// enumeration's first member for a missing or unreadable value, and an error only for a number
// outside the enumeration.
Integer TBlock::Int(const QString& Key) const {
    Integer Result = 0;
    return rtl::TryStrToInt(Value(Key), Result) ? Result : 0;
}

// The separator is changed to the locale's before the conversion, so "3.5" and "3,5" read alike. A
// missing version gives 0, which Apply accepts and Section treats like other versions that are not
// 3.5.
double TBlock::Version(const QString& Key) const {
    double Result = 0;
    return IsSet(Key) && rtl::TryStrToFloat(npqUtil::NormalizeDecimalSeparator(Value(Key)), Result) ? Result : 0;
}

// One reading of FileItems.
class TBlockReader {
public:
    explicit TBlockReader(TnrwReport& Report) : R(Report) {}

    // True when the lines were read to their end; False for a refused file version.
    bool Read(const TStrings& Lines);

private:
    // False when the file's version is refused.
    bool Apply(const TBlock& B);
    void Report(const TBlock& B);
    void PageSettings(const TBlock& B);
    void Font(const TBlock& B, TFont* Font) const;
    void Table(const TBlock& B);
    void Join(const TBlock& B);
    void Filter(const TBlock& B);
    void Section(const TBlock& B);
    void Item(const TBlock& B);
    nrwLegacy::TPenSettings Pen(const TBlock& B) const;
    // Needs Design, so a REPORT block must come before the first block with a position or size;
    // until then Design is 0 and the scaling raises. The key also serves as the name in the error
    // message.
    Integer Scaled(const TBlock& B, const QString& Key) const { return nrwLegacy::Scaled(B.Int(Key), Design, Key); }
    // Field names of the file are the data model's unless the REPORT block says otherwise.
    TnpqModel* NamingModel() const { return DataModelNames ? nullptr : R.DataModel(); }

    TnrwReport& R;
    // The resolution the file was designed at, from PixelsPerInch of the REPORT block.
    Integer Design = 0;
    double Version = 3.5;
    QString Revision = QStringLiteral("N");
    // True when the names in the file are to be used as they stand; NamingModel then gives null
    // and no name is translated.
    bool DataModelNames = false;
    // True until one section has taken the top margin into its height.
    bool FirstSection = true;
    // Type and Mode hold a kind that was read. They outlive the block, because a section with an
    // unknown code takes the kind of the section before it.
    bool HasKind = false;
    TnpqSectionType Type = npqReport;
    TnpqSectionMode Mode = npqHeader;
};

// Reading starts at the second line; the first is not looked at here. Each block is gathered whole
// and applied before the next one is read, so blocks applied before an error or a refused version
// stay in the report.
bool TBlockReader::Read(const TStrings& Lines) {
    const TStringList& Objects = nrwClass::ObjectKeywords();
    const Integer Last = Lines.Count() - 1;
    Integer I = 1;
    while (I <= Last) {
        const QString& Begin = Lines.Strings(I);
        Integer Kind = -1;
        for (Integer K = 0; K < Objects.Count() && Kind < 0; ++K) {
            // The length test makes the keyword the whole rest of the line: "BEGIN LABEL" has 11
            // characters, 6 for "BEGIN " and 5 for the word. Without it a longer word that merely
            // ends in a keyword would match too.
            if (Begin.size() == 6 + Objects.Strings(K).size() && Begin.startsWith(QLatin1String("BEGIN ")) &&
                Begin.endsWith(Objects.Strings(K))) {
                Kind = K;
            }
        }
        // Between blocks nothing else is allowed, so even a blank line there raises.
        if (Kind < 0) {
            throw EnpqError(QStringLiteral("Erro: A linha %1 não começa um bloco: \"%2\"")
                                .arg(I + 1)
                                .arg(Begin.left(nrwLegacy::QuotedLength)));
        }
        TBlock B(Kind, Objects.Strings(Kind), I + 1);
        const QString End = QLatin1String("END ") + B.Word;
        bool Ended = false;
        // The index moves on before the line is read, so the last line is included. On leaving
        // with Ended set, it rests on the END line.
        while (I < Last) {
            const QString& Line = Lines.Strings(++I);
            // Only the exact END line with this block's own word closes it; any other line,
            // including another BEGIN, goes to Take as a property line.
            if (Line == End) {
                Ended = true;
                break;
            }
            B.Take(Line);
        }
        // A last block without its END line is left out.
        if (!Ended) {
            // This leaves the outer loop, not the method, so the reading still counts as complete
            // with the blocks before this one applied.
            break;
        }
        if (!Apply(B)) {
            return false;
        }
        ++I;
    }
    rtl::Application().ProcessMessages();
    return true;
}

// Sends a block to the method that reads it. Only a REPORT block can give False, and its message
// has been shown by then; other failures leave as exceptions.
bool TBlockReader::Apply(const TBlock& B) {
    TnpqPage* P = R.Page();
    switch (B.Kind) {
        case BlockReport:
            Report(B);
            // Tested after Report has stored the new version. Exactly 3.5 passes, and the blocks
            // after a refused REPORT are not applied.
            if (Version > 3.5) {
                rtl::ShowMessage(QStringLiteral("Error: Cannot open a version ") + rtl::FormatFloat(QStringLiteral("#.00"), Version) +
                                 QStringLiteral(" report file format."));
                return false;
            }
            break;
        case BlockPage:
            PageSettings(B);
            break;
        case BlockTitle:
            // The caption is read first: if its line is missing, this raises before the font is
            // touched.
            P->SetTitleCaption(B.Text(QStringLiteral("Caption")));
            Font(B, P->TitleFont());
            break;
        case BlockSubTitle:
            P->SetHeaderCaption(B.Text(QStringLiteral("Caption")));
            Font(B, P->HeaderFont());
            break;
        case BlockFooter:
            P->SetFooterCaption(B.Text(QStringLiteral("Caption")));
            Font(B, P->FooterFont());
            break;
        case BlockRecord:
            Font(B, P->RecordFont());
            break;
        case BlockTable:
            Table(B);
            break;
        case BlockJoin:
            Join(B);
            break;
        case BlockFilter:
            Filter(B);
            break;
        case BlockSection:
            Section(B);
            break;
        case BlockLabel:
        case BlockMemo:
        case BlockLine:
        case BlockShape:
        case BlockImage:
            Item(B);
            break;
        default:
            // Barcodes, databases, date and number formats, fields, fonts, globals: not read.
            break;
    }
    return true;
}

// The resolution is stored unchecked; a missing or zero one raises at the first scaled value. Only
// the first letter of the revision is kept, and an empty one sorts before every letter in the
// comparisons here and in Section.
void TBlockReader::Report(const TBlock& B) {
    Design = B.Int(QStringLiteral("PixelsPerInch"));
    Version = B.Version(QStringLiteral("FileVersion"));
    Revision = B.Text(QStringLiteral("ProductRevision")).left(1);
    // Files before 3.5 M do not have their DataModel line read, so DataModelNames keeps its value
    // and names go through the report's data model, if it has one.
    if (Version >= 3.5 && Revision >= QLatin1String("M")) {
        DataModelNames = B.Flag(QStringLiteral("DataModel"));
    }
}

// The ordinals, the flag and the label counts are converted before the first setter, so an error
// in them leaves the page as it was. The lengths are converted as they are set, so a bad one
// leaves the earlier ones changed.
void TBlockReader::PageSettings(const TBlock& B) {
    TnpqPage* P = R.Page();
    const auto PageSize = ToOrdinal<TnpqPageSize>(B.Int(QStringLiteral("PaperType")), QStringLiteral("PaperType"));
    const auto Orientation =
        ToOrdinal<TnpqPageOrientation>(B.Int(QStringLiteral("PaperOrientation")), QStringLiteral("PaperOrientation"));
    const bool Active = B.Flag(QStringLiteral("LabelsActive"));
    // The range check comes before the cast because a Byte would wrap: 256 would become 0 labels.
    const auto Count = [&](const QString& Key) { return static_cast<Byte>(CheckRange(B.Int(Key), 0, 255, Key)); };
    const Byte Across = Count(QStringLiteral("LabelsAcross"));
    const Byte Down = Count(QStringLiteral("LabelsDown"));
    P->SetPageSize(PageSize);
    P->SetPageHeight(B.Decimal(QStringLiteral("PaperHeight")));
    P->SetPageWidth(B.Decimal(QStringLiteral("PaperWidth")));
    P->SetPageOrientation(Orientation);
    P->SetMarginTop(B.Decimal(QStringLiteral("MarginTop")));
    P->SetMarginBottom(B.Decimal(QStringLiteral("MarginBottom")));
    P->SetMarginLeft(B.Decimal(QStringLiteral("MarginLeft")));
    P->SetMarginRight(B.Decimal(QStringLiteral("MarginRight")));
    TnpqLabels* L = R.Labels();
    L->Active = Active;
    L->NumberAcross = Across;
    L->NumberDown = Down;
    L->GutterAcross = B.Decimal(QStringLiteral("LabelsGapHorz"));
    L->GutterDown = B.Decimal(QStringLiteral("LabelsGapVert"));
    L->LabelHeight = B.Decimal(QStringLiteral("LabelsHeight"));
    L->LabelWidth = B.Decimal(QStringLiteral("LabelsWidth"));
}

// All that can raise is read into locals before the font is changed, so an error leaves it as it
// was. FontSize can wait because Int gives 0 instead of raising.
void TBlockReader::Font(const TBlock& B, TFont* Font) const {
    const QString Name = B.Text(QStringLiteral("FontName"));
    const TColor Color = nrwLegacy::ToColor(B.Text(QStringLiteral("FontColor")));
    TFontStyles Style;
    const std::pair<const char*, TFontStyle> Styles[] = {
        {"FontBold", fsBold}, {"FontItalic", fsItalic}, {"FontUnderline", fsUnderline}, {"FontStrikeOut", fsStrikeOut}};
    for (const auto& [Key, S] : Styles) {
        if (B.Flag(QLatin1String(Key))) {
            Style.Include(S);
        }
    }
    Font->SetName(Name);
    Font->SetSize(B.Int(QStringLiteral("FontSize")));
    Font->SetColor(Color);
    Font->SetStyle(Style);
}

void TBlockReader::Table(const TBlock& B) {
    QString Name = B.Text(QStringLiteral("TableName"));
    const QString Alias = B.Text(QStringLiteral("TableAlias"));
    if (TnpqModel* Model = NamingModel()) {
        Name = nrwLegacy::ModelTableName(Model, Name);
    }
    // Scaled before the table is added, so a position out of range raises without leaving a table
    // without its place in the query.
    const Integer Top = Scaled(B, QStringLiteral("Top"));
    const Integer Left = Scaled(B, QStringLiteral("Left"));
    const Integer Height = Scaled(B, QStringLiteral("Height"));
    const Integer Width = Scaled(B, QStringLiteral("Width"));
    TnpqQuery* Query = R.LegacyQuery();
    const Integer Index = Query->AddTable(Name, Alias);
    // A negative index means there is no table to place; the block is skipped and reading goes on.
    if (Index < 0) {
        return;
    }
    TnpqTable* T = Query->Tables(Index);
    T->SetTop(Top);
    T->SetLeft(Left);
    T->SetHeight(Height);
    T->SetWidth(Width);
}

// The alias of the field of that name in the data-model table of that name; Field when either is
// missing.
QString ModelFieldAlias(TnpqModel* Model, const QString& Table, const QString& Field) {
    if (Model == nullptr) {
        return Field;
    }
    Integer T = -1;
    {
        // The inner braces end Quiet right after the lookup, so it covers only this one search. A
        // name that is not found is a normal case here, answered with Field.
        TnpqQuietLookup Quiet(Model->ShowError);
        T = Model->GetTableNameIndex(Table);
    }
    if (T < 0) {
        return Field;
    }
    TnpqTable* ModelTable = Model->Tables(T);
    Integer F = -1;
    {
        TnpqQuietLookup Quiet(ModelTable->ShowError);
        F = ModelTable->GetFieldNameIndex(Field);
    }
    return F < 0 ? Field : ModelTable->Fields(F)->FieldAlias();
}

// Fields are looked up under the table names as the file gives them. JoinType counts only when the
// pair needs a new join; a pair added to an existing one keeps that join's type.
void TBlockReader::Join(const TBlock& B) {
    const QString LeftTable = B.Text(QStringLiteral("LeftTable"));
    const QString RightTable = B.Text(QStringLiteral("RightTable"));
    const QString LeftField = ModelFieldAlias(NamingModel(), LeftTable, B.Text(QStringLiteral("LeftField")));
    const QString RightField = ModelFieldAlias(NamingModel(), RightTable, B.Text(QStringLiteral("RightField")));
    const auto JoinType = ToOrdinal<TnpqJoinType>(B.Int(QStringLiteral("JoinType")), QStringLiteral("JoinType"));
    const auto Oper = ToOrdinal<TnpqJoinOper>(B.Int(QStringLiteral("JoinOperator")), QStringLiteral("JoinOperator"));
    nrwLegacy::AddJoinPair(R.LegacyQuery(), LeftTable, LeftField, Oper, RightTable, RightField, JoinType);
}

void TBlockReader::Filter(const TBlock& B) {
    const QString TableAlias = B.Text(QStringLiteral("TableAlias"));
    const QString Expression = B.Text(QStringLiteral("FieldExpr"));
    const QString Alias = B.Text(QStringLiteral("FieldAlias"));
    const QString Mask = rtl::Trim(B.Text(QStringLiteral("Format")));
    QStringList Rows;
    for (int Row = 1; Row <= 5; ++Row) {
        // All five lines must be present, though each may be empty; a missing one raises before
        // the value is added to the query.
        Rows.append(B.Text(QStringLiteral("FilterValues%1").arg(Row)));
    }
    // Turns the file's Show code into the member at that index: 2 is npqHide, 4 is npqShowCount. A
    // code outside 0..7 becomes npqShow instead of raising, unlike Sort and the other ordinals.
    static constexpr std::array<TnpqShow, 8> Shows{npqShow,      npqShowGroup,   npqHide,    npqShowSum,
                                                   npqShowCount, npqShowAverage, npqShowMin, npqShowMax};
    const Integer ShowCode = B.Int(QStringLiteral("Show"));
    const TnpqShow Show = ShowCode >= 0 && ShowCode < 8 ? Shows[static_cast<std::size_t>(ShowCode)] : npqShow;
    const auto Sort = ToOrdinal<TnpqSort>(B.Int(QStringLiteral("Sort")), QStringLiteral("Sort"));
    const auto DataType = ToOrdinal<TFieldType>(B.Int(QStringLiteral("DataType")), QStringLiteral("DataType"));
    // Checked after scaling, since scaling can push a width past 65535, which the cast to Word
    // would wrap round.
    const auto Width =
        static_cast<Word>(CheckRange(Scaled(B, QStringLiteral("Width")), 0, 65535, QStringLiteral("Width")));
    const auto Alignment = ToOrdinal<TAlignment>(B.Int(QStringLiteral("Alignment")), QStringLiteral("Alignment"));
    TnpqQuery* Query = R.LegacyQuery();
    const Integer Index = Query->AddValue(TableAlias, Expression, Alias);
    if (Index < 0) {
        return;
    }
    TnpqQueryValue* Value = Query->Values(Index);
    Value->SetShow(Show);
    Value->SetSort(Sort);
    Value->SetMask(Mask);
    Value->SetDataType(DataType);
    Value->SetWidth(Width);
    Value->SetAlignment(Alignment);
    for (Integer Row = 1; Row <= 5; ++Row) {
        // Filter rows are numbered from 1 in the report, while Rows starts at 0.
        R.LoadFilterRow(Index, Row, Rows[Row - 1]);
    }
}

void TBlockReader::Section(const TBlock& B) {
    // Held in 64 bits so that adding the margin below cannot overflow before the range check.
    Int64 Height = Scaled(B, QStringLiteral("Height"));
    const QString Group = B.Text(QStringLiteral("Field"));
    const bool NewPage = B.Flag(QStringLiteral("NewPage"));
    const bool NewPageNo = B.Flag(QStringLiteral("NewPageNo"));
    const bool Printed = B.Flag(QStringLiteral("PrintSection"));
    // Only 3.5 up to revision F gives the kind as one Section code; 3.5 G, and also a version
    // below 3.5, takes the separate Type and Mode. The equality is exact because 3.5 has an exact
    // binary form.
    if (Version == 3.5 && Revision <= QLatin1String("F")) {
        // An unknown code leaves Type and Mode untouched, so the section takes the kind of the one
        // before it.
        if (nrwClass::LegacySectionKind(B.Int(QStringLiteral("Section")), Type, Mode)) {
            HasKind = true;
        } else if (!HasKind) {
            // With no earlier kind to take, the section is dropped. FirstSection is still set, so
            // the next section gets the margin.
            return;
        }
    } else {
        Type = ToOrdinal<TnpqSectionType>(B.Int(QStringLiteral("Type")), QStringLiteral("Type"));
        Mode = ToOrdinal<TnpqSectionMode>(B.Int(QStringLiteral("Mode")), QStringLiteral("Mode"));
        HasKind = true;
    }
    if (FirstSection) {
        // The first section also covers the top margin: 0.5 inch on a 96 dpi screen adds 48, so a
        // height of 20 becomes 68. The margin is the page's at this moment, so a PAGE block that
        // comes later does not count.
        Height += nrwLegacy::InchesToScreen(R.Page()->MarginTop());
        FirstSection = false;
    }
    // Checked after the margin is added, because the sum is what must fit a Word.
    const auto Pixels = static_cast<Word>(CheckRange(Height, 0, 65535, QStringLiteral("Height")));
    const Integer Slot = R.AddSection(Type, Mode, Pixels, Group);
    if (Slot < 0) {
        return;
    }
    TnpqSection* S = R.GetSections(Slot);
    S->StartPage = NewPage;
    S->StartNumber = NewPageNo;
    S->IsPrinted = Printed;
}

nrwLegacy::TPenSettings TBlockReader::Pen(const TBlock& B) const {
    nrwLegacy::TPenSettings P;
    P.Color = B.Color(QStringLiteral("PenColor"));
    P.Mode = B.Int(QStringLiteral("PenMode"));
    P.Style = B.Int(QStringLiteral("PenStyle"));
    P.Width = B.Int(QStringLiteral("PenWidth"));
    // Raises here, while the caller has not yet added its item, so a bad mode or style leaves no
    // half-made item behind.
    P.Check();
    return P;
}

// Each case reads and checks its properties before the R.Add call, so a block that raises adds
// nothing to the report.
void TBlockReader::Item(const TBlock& B) {
    const Integer ShapeType = B.Kind == BlockShape ? B.Int(QStringLiteral("Type")) : 0;
    // Other shape types are dropped without a message, before their name or position is asked for.
    if (B.Kind == BlockShape && ShapeType != npqObjectRectangle && ShapeType != npqObjectCircle) {
        return;
    }
    const QString Name = B.Text(QStringLiteral("Name"));
    const Integer X = Scaled(B, QStringLiteral("Left"));
    const Integer Y = Scaled(B, QStringLiteral("Top"));
    const Integer H = Scaled(B, QStringLiteral("Height"));
    const Integer W = Scaled(B, QStringLiteral("Width"));
    switch (B.Kind) {
        case BlockLabel:
        case BlockMemo: {
            // A Caption line with an empty value is enough, since it still makes an entry; only a
            // label with no entry at all raises. The call to first() below relies on this.
            if (B.Kind == BlockLabel && B.Memo.isEmpty()) {
                throw EnpqError(QStringLiteral("Erro: O bloco LABEL da linha %1 não tem Caption").arg(B.Line));
            }
            const auto Alignment =
                ToOrdinal<TnpqAlignment>(B.Int(QStringLiteral("Alignment")), QStringLiteral("Alignment"));
            const TColor Color = B.Color(QStringLiteral("Color"));
            // A local font takes the settings first, because the item that will get them does not
            // exist yet.
            TFont Read;
            Font(B, &Read);
            Integer Index = -1;
            if (B.Kind == BlockLabel) {
                Index = R.AddLabel(Name, B.Memo.first(), true, X, Y, H, W);
            } else {
                // Without Memo lines the memo keeps the one empty line a new memo has.
                TStringList Lines;
                for (const QString& Line : B.Memo.isEmpty() ? QStringList{QString()} : B.Memo) {
                    Lines.Add(Line);
                }
                Index = R.AddMemo(Name, &Lines, true, X, Y, H, W);
            }
            // Labels and memos share this cast, so the object AddMemo makes must also be a
            // TnpqLabel.
            auto* Label = static_cast<TnpqLabel*>(R.GetObjects(Index));
            Label->Alignment = Alignment;
            Label->Color = Color;
            Label->SetFont(&Read);
            break;
        }
        case BlockLine: {
            const nrwLegacy::TPenSettings P = Pen(B);
            P.ApplyTo(static_cast<TnpqShape*>(R.GetObjects(R.AddLine(Name, true, X, Y, H, W)))->Pen());
            break;
        }
        case BlockShape: {
            const TColor BrushColor = B.Color(QStringLiteral("BrushColor"));
            const auto BrushStyle = ToOrdinal<TBrushStyle>(B.Int(QStringLiteral("BrushStyle")), QStringLiteral("BrushStyle"));
            const nrwLegacy::TPenSettings P = Pen(B);
            const Integer Index = ShapeType == npqObjectRectangle ? R.AddRectangle(Name, true, X, Y, H, W)
                                                                  : R.AddCircle(Name, true, X, Y, H, W);
            auto* Shape = static_cast<TnpqShape*>(R.GetObjects(Index));
            // The colour first: setting it makes a clear brush solid.
            Shape->Brush()->SetColor(BrushColor);
            Shape->Brush()->SetStyle(BrushStyle);
            P.ApplyTo(Shape->Pen());
            break;
        }
        default:
            R.AddImage(Name, nrwLegacy::ImageFileName(B.Text(QStringLiteral("FileName"))), true, X, Y, H, W);
            break;
    }
}

}  // namespace

// True only when the lines were read without an error and the version was accepted. With no lines
// it gives False and shows nothing.
bool TnrwReport::OpenBlockItems() {
    if (FileItems.Count() == 0) {
        return false;
    }
    TBlockReader Reader(*this);
    bool Complete = false;
    // Two results are needed: Read is False when something was raised, which the error box has
    // shown; Complete stays False also for a refused version, which raises nothing.
    const bool Read = nrwLegacy::ShownFailure([&] { Complete = Reader.Read(FileItems); });
    // Reached after a failure too, since ShownFailure does not let the error through, so the lines
    // are not left to be read a second time.
    FileItems.Clear();
    return Read && Complete;
}
